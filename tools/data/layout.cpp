// Screen geometry and colour roles.
#include "data/layout.h"

namespace rx::data {

std::string Describe(const Rectangle& r) {
    if (r.empty()) return "empty";
    return "rows " + std::to_string(r.r1) + "-" + std::to_string(r.r2) + ", columns " +
           std::to_string(r.c1) + "-" + std::to_string(r.c2);
}

std::optional<int> RoleFromLayerChar(char32_t c) {
    if (c >= U'1' && c <= U'9') return static_cast<int>(c - U'0');
    // 'C' gives 2 + 10 = 12, the cursor-cell role. '0', lowercase letters and letters past 'K'
    // fall through and give no role.
    if (c >= U'A' && c <= U'K') return static_cast<int>(c - U'A') + 10;
    return std::nullopt;
}

} // namespace rx::data
