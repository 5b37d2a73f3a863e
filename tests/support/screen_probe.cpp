// Rendering catalogue blocks and finding them in recorded screens.
#include "support/screen_probe.h"

#include <algorithm>

#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"

namespace rx::test {

// Borrows the live screen image: it is saved, cleared, decoded into, read and put back. A test can
// therefore call this between its own drawing steps.
BlockRows RenderBlock(uint8_t n) {
    uint8_t* image = ImageCell(0, 0);
    // 4000 bytes are 25 rows of 80 cells, with a character and an attribute for each cell.
    std::vector<uint8_t> saved(image, image + 4000);
    ClearScreen();
    ShowCatalogueText(n);
    Rect t = BlockTextRect(CatalogueBlock(n));
    BlockRows out;
    out.firstRow = t.r1;
    out.firstColumn = t.c1;
    // The rectangle is clipped to the screen; an empty one, with its last row above its first,
    // yields no rows.
    for (int r = std::max<int>(t.r1, 0); r <= std::min<int>(t.r2, 24); ++r) {
        std::string s;
        for (int c = std::max<int>(t.c1, 0); c <= std::min<int>(t.c2, 79); ++c)
            s.push_back(static_cast<char>(ImageCell(r, c)[0]));
        out.rows.push_back(s);
    }
    std::copy(saved.begin(), saved.end(), image);
    return out;
}

bool ScreenShowsBlock(const std::string& screen, uint8_t n) {
    BlockRows b = RenderBlock(n);
    // Without this, a block that has no rows would pass the loop untested and match any screen.
    if (b.rows.empty()) return false;
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        const int row = b.firstRow + static_cast<int>(i);
        const int width = static_cast<int>(b.rows[i].size());
        if (ScreenText(screen, row, b.firstColumn, width) != b.rows[i]) return false;
    }
    return true;
}

} // namespace rx::test
