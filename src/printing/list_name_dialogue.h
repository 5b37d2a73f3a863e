// The list-name dialogue in which every function names the list or lists it
// works on.
#pragma once

#include <cstdint>

namespace rx {

// Largest value of the dialogue's number field; 0 when the form has none.
extern uint8_t NumberFieldMax;

} // namespace rx
