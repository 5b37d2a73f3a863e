// Parsing and checking catalogue block sources, and laying out ROSTERIX.TXT.
#include "data/catalogue_source.h"

#include <optional>

namespace rx::data {

namespace {

// A row of the rows or attributes layer as written: the cells between the two
// bars, and the line it came from.
struct LayerRow {
    int line = 0;
    std::u32string cells;
};

// A block while its file is being read.
struct Draft {
    Block block;
    // A default Rectangle is also what 'empty' parses to, so these flags are what tells a missing
    // 'clear' or 'text' line from an empty rectangle.
    bool hasClear = false, hasText = false, popup = false;
    bool broken = false; // its 'block' line was wrong: read on, but keep nothing
    // Applied to the cells only in FinishBlock, so a 'default' line works the same before or after
    // the rows.
    int defaultRole = kRoleNormal;
    // 0 means the layer's heading has not been met. FinishBlock uses this to tell a block without
    // attributes from one whose attribute layer is empty.
    int rowsLine = 0, attributesLine = 0;
    std::vector<LayerRow> rows, attributes;
};

std::string BlockName(const Block& b) {
    return "block " + std::to_string(b.number);
}

// "empty" or four numbers. Reports its own errors.
std::optional<Rectangle> ParseRectangle(const std::vector<std::string>& t, const std::string& file,
                                        int line, Diagnostics& diag) {
    if (t.size() == 2 && t[1] == "empty") return Rectangle{};
    // The keyword is a token as well, so four numbers make five tokens, as in 'clear 2 10 4 29'.
    if (t.size() != 5) {
        diag.Error(file, line,
                   "'" + t[0] +
                       "' needs four numbers (first row, first column, last row, last "
                       "column) or 'empty'");
        return std::nullopt;
    }
    int v[4];
    for (int i = 0; i < 4; ++i) {
        auto n = ParseInt(t[static_cast<std::size_t>(i) + 1]);
        if (!n) {
            diag.Error(file, line, "'" + t[static_cast<std::size_t>(i) + 1] + "' is not a number");
            return std::nullopt;
        }
        v[i] = *n;
    }
    Rectangle r{v[0], v[1], v[2], v[3]};
    // Both ends are inclusive, so equal values are fine: 'text 4 0 4 0' is a single cell.
    if (r.r1 > r.r2 || r.c1 > r.c2) {
        diag.Error(file, line,
                   "the " + t[0] +
                       " rectangle's first row and column must not lie after its last; write "
                       "'empty' for an empty rectangle");
        return std::nullopt;
    }
    return r;
}

// An empty rectangle passes whatever its coordinates. For others it is enough to test the first
// row and column against 0 and the last against the screen size, since ParseRectangle has refused
// reversed ones.
bool OnScreen(const Rectangle& r) {
    return r.empty() || (r.r1 >= 0 && r.r2 < kScreenRows && r.c1 >= 0 && r.c2 < kScreenColumns);
}

// Reads the cells between the bars of a layer row.
std::optional<std::u32string> LayerCells(const SourceLine& src, const std::string& file,
                                         Diagnostics& diag) {
    std::string error;
    // Decoding comes first so that widths are counted in characters, not in UTF-8 bytes.
    auto decoded = DecodeUtf8(src.text, error);
    if (!decoded) {
        diag.Error(file, src.number, error);
        return std::nullopt;
    }
    // The caller has seen the opening bar. A lone '|' would otherwise count as both bars, hence
    // the minimum of two.
    if (decoded->size() < 2 || decoded->back() != U'|') {
        diag.Error(file, src.number, "a row must end with '|' just after its last cell");
        return std::nullopt;
    }
    // Only the outer bars are cut, so a '|' among the cells stays: '|A|B|' gives the three cells
    // 'A|B', and '||' gives a row of no cells.
    return decoded->substr(1, decoded->size() - 2);
}

// Runs when the next 'block' line or the end of the file closes a draft. The checks go in stages,
// each relying on the one before, and a block enters the map only if all of them pass.
void FinishBlock(Draft& d, Diagnostics& diag, std::map<int, Block>& blocks) {
    Block& b = d.block;
    const std::string& file = b.file;
    bool ok = true;
    if (d.broken) return;
    // BuildCatalogue uses the number as an index into its offset table, so a number outside the
    // range must not reach the map.
    if (b.number < 0 || b.number >= kCatalogueBlocks) {
        diag.Error(file, b.line,
                   "block number " + std::to_string(b.number) + " is out of range (0 to 252)");
        return;
    }
    // main assigns this block from the settings, which would silently replace one written in a
    // source.
    if (b.number == kPrinterNamesBlock) {
        diag.Error(file, b.line,
                   "block 93 is made from the printer names in settings.txt; do not write it");
        return;
    }
    // The comma joins the report and ok = false into one statement, so both depend on the if
    // without braces. The checks below use the same form.
    if (!d.hasClear)
        diag.Error(file, b.line, BlockName(b) + " has no 'clear' rectangle"), ok = false;
    if (!d.hasText) diag.Error(file, b.line, BlockName(b) + " has no 'text' rectangle"), ok = false;
    if (!ok) return;
    if (!OnScreen(b.clear))
        diag.Error(file, b.line,
                   BlockName(b) + ": the clear rectangle (" + Describe(b.clear) +
                       ") lies off the screen (rows 0-24, columns 0-79)"),
            ok = false;
    if (!OnScreen(b.text))
        diag.Error(file, b.line,
                   BlockName(b) + ": the text rectangle (" + Describe(b.text) +
                       ") lies off the screen (rows 0-24, columns 0-79)"),
            ok = false;
    if (d.popup && (b.text.empty() || !(b.text == b.clear)))
        diag.Error(file, b.line,
                   BlockName(b) +
                       " is a pop-up: its text rectangle must equal its clear rectangle (text " +
                       Describe(b.text) + ", clear " + Describe(b.clear) + ")"),
            ok = false;
    if (b.number == kNullBlock && (!b.text.empty() || !b.clear.empty()))
        diag.Error(file, b.line, "block 103 is the null block: both its rectangles must be empty"),
            ok = false;

    // With the text rectangle 2 10 4 29 the block needs 3 rows of 20 cells each.
    const int wantRows = b.text.rows();
    const int wantColumns = b.text.empty() ? 0 : b.text.columns();
    if (static_cast<int>(d.rows.size()) != wantRows) {
        // Without a 'rows' heading there is no layer line to point at, so the message names the
        // 'block' line.
        diag.Error(file, d.rowsLine ? d.rowsLine : b.line,
                   BlockName(b) + " has " + std::to_string(d.rows.size()) +
                       " rows; its text rectangle (" + Describe(b.text) + ") needs " +
                       std::to_string(wantRows));
        ok = false;
    }
    for (const LayerRow& r : d.rows) {
        if (static_cast<int>(r.cells.size()) != wantColumns) {
            diag.Error(file, r.line,
                       "row is " + std::to_string(r.cells.size()) +
                           " cells wide; it must end exactly at the text rectangle's last "
                           "column (columns " +
                           std::to_string(b.text.c1) + "-" + std::to_string(b.text.c2) + ", " +
                           std::to_string(wantColumns) + " cells)");
            ok = false;
        }
    }
    // The attribute layer is optional, but once its heading is there it must match the text row
    // for row and cell for cell.
    if (d.attributesLine != 0) {
        if (d.attributes.size() != d.rows.size()) {
            diag.Error(file, d.attributesLine,
                       "the attribute layer has " + std::to_string(d.attributes.size()) +
                           " rows; it must have one for each of the " +
                           std::to_string(d.rows.size()) + " rows of text");
            ok = false;
        }
        for (const LayerRow& r : d.attributes) {
            if (static_cast<int>(r.cells.size()) != wantColumns) {
                diag.Error(file, r.line,
                           "attribute row is " + std::to_string(r.cells.size()) +
                               " cells wide; it must match the text (" +
                               std::to_string(wantColumns) + " cells)");
                ok = false;
            }
        }
    }
    // The loop below indexes the attribute layer with the text's row and cell numbers and no
    // bounds check, so it must not run unless the sizes matched.
    if (!ok) return;

    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        std::string error;
        auto chars = ToCp437(d.rows[i].cells, error);
        if (!chars) {
            diag.Error(file, d.rows[i].line, error);
            ok = false;
            // Going on to the next row lets one run report every row with a character that cannot
            // be converted.
            continue;
        }
        std::vector<Cell> cells(chars->size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            cells[k].ch = (*chars)[k];
            cells[k].attr = static_cast<uint8_t>(d.defaultRole);
            if (d.attributesLine == 0) continue;
            const char32_t c = d.attributes[i].cells[k];
            // The cell already holds the default role, so '.' has nothing to change.
            if (c == U'.') continue;
            auto role = RoleFromLayerChar(c);
            if (!role) {
                // Only printable ASCII survives the cast to char; a space, a control code or a
                // wider character is shown by its code point instead.
                const std::string shown = c > U' ' && c < 0x7F
                                              ? "'" + std::string(1, static_cast<char>(c)) + "'"
                                              : CodePointName(c);
                diag.Error(file, d.attributes[i].line,
                           "attribute " + shown + " at position " + std::to_string(k + 1) +
                               " names no colour role: roles 1..20 are written 1-9 and A-K, '.' "
                               "is the default");
                ok = false;
                // One report per attribute row is enough. The half-filled row is still added
                // below, but ok is now false and the block is dropped.
                break;
            }
            cells[k].attr = static_cast<uint8_t>(*role);
        }
        b.rows.push_back(std::move(cells));
    }
    if (!ok) return;

    // try_emplace leaves an existing entry alone, so the first definition stays and the message
    // can point to it. The map spans all source files, so duplicates in different files are found
    // too.
    auto [it, inserted] = blocks.try_emplace(b.number, b);
    if (!inserted)
        diag.Error(file, b.line,
                   "block " + std::to_string(b.number) + " is already defined at " +
                       it->second.file + ":" + std::to_string(it->second.line));
}

void ReadBlockFile(const std::filesystem::path& path, Diagnostics& diag,
                   std::map<int, Block>& blocks) {
    const std::string file = path.string();
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines)) {
        diag.Error(file, 0, "cannot read the file");
        return;
    }
    // Empty until the first 'block' line, and local to this file, so a block cannot continue from
    // one file into the next.
    std::optional<Draft> draft;
    enum class Section { None, Rows, Attributes } section = Section::None;

    for (const SourceLine& src : lines) {
        // Layer rows are tested on the raw line, before trimming, so the opening bar must be in
        // the first column and spaces among the cells are kept.
        if (section != Section::None && !src.text.empty() && src.text[0] == '|') {
            auto cells = LayerCells(src, file, diag);
            // A malformed row is not stored, so the block may get a second message from
            // FinishBlock about its row count.
            if (!cells) continue;
            (section == Section::Rows ? draft->rows : draft->attributes)
                .push_back({src.number, *cells});
            continue;
        }
        // Any line without a bar in the first column closes the layer, even a blank one or a
        // comment. A row that follows it is reported as lying outside a layer.
        section = Section::None;
        const std::string_view text = Trim(src.text);
        if (text.empty() || text[0] == '#') continue;
        const std::vector<std::string> t = Tokens(text);
        const std::string& key = t[0];
        if (key == "block") {
            // The finished block must be handed over before emplace below destroys it; the new
            // draft then starts with all flags clear.
            if (draft) FinishBlock(*draft, diag, blocks);
            draft.emplace();
            draft->block.file = file;
            draft->block.line = src.number;
            // Exactly three tokens are wanted, so a name containing a space is refused. A number
            // out of range passes here and is caught in FinishBlock.
            auto n = t.size() == 3 ? ParseInt(t[1]) : std::nullopt;
            if (!n) {
                diag.Error(file, src.number, "write 'block <number> <short-name>'");
                // The draft is kept so that the lines of this block are still checked, and not
                // each reported as standing before the first 'block' line.
                draft->broken = true;
                continue;
            }
            draft->block.number = *n;
            draft->block.name = t[2];
            continue;
        }
        if (!draft) {
            diag.Error(file, src.number, "'" + key + "' before the first 'block' line");
            continue;
        }
        if (key == "clear" || key == "text") {
            auto r = ParseRectangle(t, file, src.number, diag);
            if (!r) continue;
            if (key == "clear") {
                draft->block.clear = *r;
                draft->hasClear = true;
            } else {
                draft->block.text = *r;
                draft->hasText = true;
            }
        } else if (key == "popup" && t.size() == 1) {
            // 'popup', 'rows' and 'attributes' count only when alone on their line; with more
            // words they fall through to the unknown-line error.
            draft->popup = true;
        } else if (key == "default") {
            auto role = t.size() == 2 ? ParseInt(t[1]) : std::nullopt;
            if (!role || *role < 1 || *role > kRoleCount) {
                diag.Error(file, src.number, "'default' needs a colour role from 1 to 20");
                continue;
            }
            draft->defaultRole = *role;
        } else if (key == "rows" && t.size() == 1) {
            if (draft->rowsLine != 0) diag.Error(file, src.number, "a second 'rows' layer");
            draft->rowsLine = src.number;
            section = Section::Rows;
        } else if (key == "attributes" && t.size() == 1) {
            if (draft->attributesLine != 0)
                diag.Error(file, src.number, "a second 'attributes' layer");
            draft->attributesLine = src.number;
            section = Section::Attributes;
        } else if (text[0] == '|') {
            diag.Error(file, src.number, "a row outside a 'rows' or 'attributes' layer");
        } else {
            diag.Error(file, src.number, "unknown line '" + std::string(text) + "'");
        }
    }
    // No further 'block' line follows the last block, so it is finished here.
    if (draft) FinishBlock(*draft, diag, blocks);
}

// Stores the low byte first: 0x1234 becomes 34 12. Higher bits are dropped, so the caller has to
// keep values within 16 bits and both bytes inside the vector.
void PutWord(std::vector<uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

void ReadCatalogueSources(const std::filesystem::path& dir, Diagnostics& diag,
                          std::map<int, Block>& blocks) {
    for (const auto& path : SourceFiles(dir)) ReadBlockFile(path, diag, blocks);
}

// The rectangles keep their default, which is empty, and there are no rows, so the result meets
// the rule FinishBlock sets for block 103.
Block NullBlock() {
    Block b;
    b.number = kNullBlock;
    b.name = "null";
    b.file = "(built in)";
    return b;
}

// Lays the blocks out in number order, each as its clear rectangle, its text rectangle and its
// encoded rows, then wraps the text in the file with its offset table. On false an error has been
// added to diag.
bool BuildCatalogue(const std::map<int, Block>& blocks, Diagnostics& diag, BuiltCatalogue& out) {
    std::vector<uint8_t> text;
    std::vector<std::size_t> offset(kCatalogueBlocks, 0);
    bool anyUnused = false;
    for (int n = 0; n < kCatalogueBlocks; ++n) {
        auto it = blocks.find(n);
        if (it == blocks.end()) {
            anyUnused = true;
            continue;
        }
        const Block& b = it->second;
        // Offsets count from the start of the text, not of the file, where the text begins only
        // after kDataHeaderSize bytes.
        offset[static_cast<std::size_t>(n)] = text.size();
        for (uint8_t v : b.clear.bytes()) text.push_back(v);
        for (uint8_t v : b.text.bytes()) text.push_back(v);
        for (const auto& row : b.rows) {
            std::vector<uint8_t> encoded = EncodeRow(row);
            text.insert(text.end(), encoded.begin(), encoded.end());
        }
    }
    // One empty block for every number without a block of its own; block 103
    // is never among them, so emptying it in memory cannot touch another.
    if (anyUnused) {
        const std::size_t shared = text.size();
        for (uint8_t v : Rectangle{}.bytes()) text.push_back(v);
        for (uint8_t v : Rectangle{}.bytes()) text.push_back(v);
        for (int n = 0; n < kCatalogueBlocks; ++n)
            if (!blocks.contains(n)) offset[static_cast<std::size_t>(n)] = shared;
    }
    // The word sum below reads bytes in pairs, so with an odd length the last byte would be left
    // out.
    if (text.size() % 2 != 0) text.push_back(0); // S is kept even

    const std::size_t S = text.size();
    // S is even here, so 65534 is the largest length that passes. PutWord would cut larger offsets
    // without notice.
    if (S > 0xFFFF) {
        diag.Error("ROSTERIX.TXT", 0,
                   "the catalogue text is " + std::to_string(S) +
                       " bytes; its offsets are 16-bit, so it must stay below 65536");
        return false;
    }
    // Goes up to the next multiple of 512 and adds a whole 512 when S is already one: 1000 gives
    // 1024, 1024 gives 1536. At least one zero byte therefore follows the text.
    const std::size_t A = S - (S % 512) + 512;
    out.file.assign(kDataHeaderSize + A, 0);
    PutWord(out.file, kCatalogueLengthAt, S - 9);
    for (int n = 0; n < kCatalogueBlocks; ++n)
        PutWord(out.file, OffsetTableEntry(static_cast<std::size_t>(n)),
                offset[static_cast<std::size_t>(n)]);
    std::copy(text.begin(), text.end(), out.file.begin() + kDataHeaderSize);

    // Adds the text as low-byte-first words modulo 65536: the bytes 01 02 03 04 give 0x0201 +
    // 0x0403 = 0x0604. The header and the zero padding are not included.
    uint16_t sum = 0;
    for (std::size_t i = 0; i < S / 2; ++i)
        sum = static_cast<uint16_t>(sum + (text[2 * i] | (text[2 * i + 1] << 8)));
    out.wordSum = sum;
    out.textLength = S;

    // Decode every block back and compare, so an encoder fault fails the build.
    for (const auto& [n, b] : blocks) {
        // Set once per block and carried from row to row, since the encoded rows were appended
        // with nothing between them. Starting at kBlockRowsAt skips the two rectangles.
        std::size_t pos = offset[static_cast<std::size_t>(n)] + kBlockRowsAt;
        std::vector<Cell> cells;
        for (const auto& row : b.rows) {
            if (!DecodeRow(text, pos, row.size(), cells) || cells != row) {
                diag.Error(b.file, b.line,
                           "internal: block " + std::to_string(n) +
                               " does not decode to its source");
                return false;
            }
        }
    }
    return true;
}

} // namespace rx::data
