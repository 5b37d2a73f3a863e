// The configuration editor: colour scheme, printer and memory size on one
// screen, saved into the settings file at the final question.
#pragma once

namespace rx {

// Main-menu choice 6. Esc anywhere leaves without saving and gives back the
// saved colour scheme; a printer accepted in the list stays in effect for the
// run either way.
void ConfigurationEditor();

} // namespace rx
