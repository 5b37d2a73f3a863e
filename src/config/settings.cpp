// The configuration block and printer definition read from ROSTERIX.SYS.
#include "config/settings.h"

namespace rx {

SystemConfigBlock SystemConfig{};
PrinterDefinitionRecord PrinterDefinition{};
int PrinterCount = 0;

const uint8_t* ColourScheme(int k) {
    if (k < 1 || k > kColourSchemes) k = 1;
    return SystemConfig.colourSchemes[k - 1];
}

} // namespace rx
