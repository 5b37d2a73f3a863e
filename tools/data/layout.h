// Screen geometry and colour roles shared by the catalogue, help and settings
// sources.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/colour_roles.h"

namespace rx::data {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// First row, first column, last row, last column, inclusive. An empty
// rectangle is stored as first row 1 > last row 0.
struct Rectangle {
    int r1 = 1, c1 = 0, r2 = 0, c2 = 0;

    bool empty() const { return r1 > r2; }
    int rows() const { return empty() ? 0 : r2 - r1 + 1; }
    int columns() const { return c2 - c1 + 1; }
    bool operator==(const Rectangle&) const = default;
    std::array<uint8_t, 4> bytes() const {
        return {static_cast<uint8_t>(r1), static_cast<uint8_t>(c1), static_cast<uint8_t>(r2),
                static_cast<uint8_t>(c2)};
    }
};

// "rows 3-5, columns 10-20" (or "empty").
std::string Describe(const Rectangle& r);

// The colour roles, by number 1..20: the names settings.txt uses for them, in
// the order of ColourRole.
inline constexpr std::array<std::string_view, kRoleCount> kRoleNames = {
    "normal",       "highlight-bar", "title-bar",    "input-area",    "frame",
    "key-cap",      "instruction",   "printer-box",  "menu-digit",    "menu-text",
    "popup-choice", "cursor-cell",   "message-text", "message-frame", "emphasis",
    "warning-text", "warning-frame", "help-text",    "help-heading",  "label",
};

// The character of an attribute layer that names role 1..20: '1'..'9' for 1 to
// 9, 'A'..'K' for 10 to 20.
std::optional<int> RoleFromLayerChar(char32_t c);

} // namespace rx::data
