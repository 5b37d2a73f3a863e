// The list-name dialogue.
#include "printing/list_name_dialogue.h"

namespace rx {

uint8_t NumberFieldMax = 0;

} // namespace rx
