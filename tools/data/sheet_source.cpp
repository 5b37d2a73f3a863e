// data/sheets.txt: one sheet a line, checked against its paper.
#include "data/sheet_source.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace rx::data {

namespace {

// Measurements are rounded to hundredths of a millimetre in the source; two
// labels that touch may then seem to overlap by that much.
constexpr double kTolerance = 0.005;
// Also bounds the arithmetic in SheetFault, which multiplies the pitch by the count less one.
constexpr int kMostColumns = 10;
constexpr int kMostRows = 20; // the preview shows a sheet's rows on 20 screen rows

// Allowing only digits and dots shuts out the signs, exponents, hex and "inf" that strtod would
// accept, so a result is never negative. For "1.2.3" strtod stops at the second dot, end falls
// short of the token's end and the token is refused; a lone "." fails the same way. 1000 itself is
// still accepted.
std::optional<double> ParseMillimetres(const std::string& token) {
    if (token.empty() || token.size() > 12) return std::nullopt;
    for (char c : token)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size() || value > 1000.0) return std::nullopt;
    return value;
}

// The length limit is also what bounds the strcpy into s.name in ReadSheets, so the two must
// change together.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kSheetNameLength)) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// Compares without regard to case. The loop stops at the shorter name's end, and the last
// comparison then tells a prefix from a match: "mini-1" against "MINI-10" ends with '\0' against
// '0' and is false.
bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

std::string Mm(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f mm", value);
    return text;
}

// Why the sheet cannot be printed as given, or nothing.
std::string SheetFault(const SheetTemplate& s) {
    // The counts are tested first, so the later sums can rely on at least one column and one row.
    // The first fault found is the one returned.
    if (s.columns < 1 || s.columns > kMostColumns || s.rows < 1 || s.rows > kMostRows)
        return "a sheet has 1 to " + std::to_string(kMostColumns) + " columns and 1 to " +
               std::to_string(kMostRows) + " rows";
    if (s.width <= 0 || s.height <= 0) return "a label needs a width and a height";
    // Corners of radius 5 need a label at least 10 mm wide and 10 mm high; exactly 10 passes.
    if (2 * s.radius > s.width || 2 * s.radius > s.height)
        return "the corner radius " + Mm(s.radius) + " is more than half the label";
    // The pitch runs from one label's left edge to the next one's, so it only matters with two or
    // more columns; a single column may give 0.
    if (s.columns > 1 && s.pitchX + kTolerance < s.width)
        return "labels overlap across: the pitch " + Mm(s.pitchX) + " is less than the width " +
               Mm(s.width);
    if (s.rows > 1 && s.pitchY + kTolerance < s.height)
        return "labels overlap down: the pitch " + Mm(s.pitchY) + " is less than the height " +
               Mm(s.height);
    // n columns span n - 1 pitches plus one full label. With left 4.75, 3 columns, pitch 69.85 and
    // width 66.68, the right edge is 4.75 + 139.70 + 66.68 = 211.13 mm.
    const double right = s.left + (s.columns - 1) * s.pitchX + s.width;
    const double bottom = s.top + (s.rows - 1) * s.pitchY + s.height;
    if (right > SheetPaperWidth(s.paper) + kTolerance)
        return "the last column ends at " + Mm(right) + ", beyond the page's width " +
               Mm(SheetPaperWidth(s.paper));
    if (bottom > SheetPaperHeight(s.paper) + kTolerance)
        return "the last row ends at " + Mm(bottom) + ", beyond the page's height " +
               Mm(SheetPaperHeight(s.paper));
    // The empty string means no fault; ReadSheets tests for exactly that.
    return {};
}

// Makes a C++ string literal: a\b becomes "a\\b". Other characters are copied as they are, which
// relies on ReadSheets admitting only printable ASCII.
std::string Quoted(const char* text) {
    std::string s = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') s += '\\';
        s += *p;
    }
    return s + "\"";
}

} // namespace

void ReadSheets(const std::filesystem::path& path, Diagnostics& diag,
                std::vector<SheetTemplate>& sheets) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    const std::string file = path.filename().string();
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines)) {
        diag.Error(file, 0, "cannot be read");
        return;
    }
    // Runs parallel to sheets: definedAt[i] is the line of sheets[i]. That needs sheets to be
    // empty on entry, as main passes it.
    std::vector<int> definedAt;
    for (const SourceLine& line : lines) {
        std::string_view text = line.text;
        const std::size_t hash = text.find('#');
        // A '#' starts a comment only when no quote comes before it, so a description such as
        // "Label #5" keeps its '#'. Without any quote find gives npos, which is greater than hash,
        // and the line is cut.
        if (hash != std::string_view::npos && text.find('"') > hash) text = text.substr(0, hash);
        if (Trim(text).empty()) continue;
        const std::size_t quote = text.find('"');
        // The search for the closing quote is skipped when there is no opening one, because npos +
        // 1 wraps to 0 and would search from the start again.
        const std::size_t close =
            quote == std::string_view::npos ? quote : text.find('"', quote + 1);
        if (quote == std::string_view::npos || close == std::string_view::npos ||
            !Trim(text.substr(close + 1)).empty()) {
            diag.Error(file, line.number, "expected 11 measures and a quoted description");
            continue;
        }
        const std::vector<std::string> t = Tokens(text.substr(0, quote));
        const std::string description(text.substr(quote + 1, close - quote - 1));
        // Exactly 11 tokens make t[0] to t[10] valid for all the indexing below.
        if (t.size() != 11) {
            diag.Error(file, line.number,
                       "expected name, paper, columns, rows, width, height, radius, left, top, "
                       "pitch-x, pitch-y and a quoted description");
            continue;
        }
        SheetTemplate s{};
        if (!PlainName(t[0])) {
            diag.Error(file, line.number,
                       "sheet name '" + t[0] + "': 1 to " + std::to_string(kSheetNameLength) +
                           " letters, digits and '-'");
            continue;
        }
        std::strcpy(s.name, t[0].c_str());
        if (t[1] == "a4") {
            s.paper = SheetPaper::A4;
        } else if (t[1] == "letter") {
            s.paper = SheetPaper::Letter;
        } else {
            diag.Error(file, line.number, "paper '" + t[1] + "': a4 or letter");
            continue;
        }
        const std::optional<int> columns = ParseInt(t[2]);
        const std::optional<int> rows = ParseInt(t[3]);
        // Filled from t[4] to t[10] in the order width, height, radius, left, top, pitch-x,
        // pitch-y; the assignments further down depend on that order.
        std::array<std::optional<double>, 7> mm;
        bool numbers = columns.has_value() && rows.has_value();
        for (std::size_t i = 0; i < mm.size(); ++i) {
            mm[i] = ParseMillimetres(t[4 + i]);
            numbers = numbers && mm[i].has_value();
        }
        // The optionals are dereferenced below, so every one must hold a value past this point.
        if (!numbers) {
            diag.Error(file, line.number, "columns and rows are whole numbers, measures in mm");
            continue;
        }
        // The flag covers length as well as characters, and so bounds the strcpy that follows.
        // Tabs and the bytes of UTF-8 sequences fall outside ' ' to '~', whether char is signed or
        // not.
        bool ascii = description.size() <= static_cast<std::size_t>(kSheetDescriptionLength);
        for (char c : description) ascii = ascii && c >= ' ' && c <= '~';
        if (!ascii) {
            diag.Error(file, line.number,
                       "the description is plain ASCII of at most " +
                           std::to_string(kSheetDescriptionLength) + " characters");
            continue;
        }
        std::strcpy(s.description, description.c_str());
        s.columns = *columns;
        s.rows = *rows;
        s.width = *mm[0];
        s.height = *mm[1];
        s.radius = *mm[2];
        s.left = *mm[3];
        s.top = *mm[4];
        s.pitchX = *mm[5];
        s.pitchY = *mm[6];
        const std::string fault = SheetFault(s);
        if (!fault.empty()) {
            diag.Error(file, line.number, "sheet " + t[0] + ": " + fault);
            continue;
        }
        // Done after the other checks, so a rejected sheet does not reserve its name and a later
        // line may still use it.
        bool repeated = false;
        for (std::size_t i = 0; i < sheets.size() && !repeated; ++i) {
            if (!SameName(sheets[i].name, s.name)) continue;
            diag.Error(file, line.number,
                       "sheet " + t[0] + " is already defined on line " +
                           std::to_string(definedAt[i]));
            repeated = true;
        }
        // The continue inside the search affects only that inner loop, so the flag is needed to
        // skip the line itself.
        if (repeated) continue;
        sheets.push_back(s);
        definedAt.push_back(line.number);
    }
}

// The text depends on the sheets alone, so unchanged sheets give identical bytes and
// WriteIfChanged leaves the file untouched.
std::string SheetTemplatesSource(const std::vector<SheetTemplate>& sheets) {
    std::string s = "// Generated by rosterix-data from data/sheets.txt: the label sheets.\n"
                    "#include \"common/sheet_template.h\"\n\nnamespace rx {\n\n";
    // C++ has no arrays of length zero, so an empty table still gets one element.
    const std::string size = std::to_string(sheets.empty() ? 1 : sheets.size());
    s += "const SheetTemplate kSheetTemplates[" + size + "] = {\n";
    for (const SheetTemplate& t : sheets) {
        // Within the limits ReadSheets enforces, the longest text is about 90 characters: the
        // paper name, two counts and seven measures up to 1000.00.
        char numbers[256];
        // Measures are written to two decimals, so 12.344 in the source becomes 12.34 here,
        // although SheetFault checked the unrounded value.
        std::snprintf(
            numbers, sizeof numbers, "%s, %d, %d, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f",
            t.paper == SheetPaper::A4 ? "SheetPaper::A4" : "SheetPaper::Letter", t.columns, t.rows,
            t.width, t.height, t.radius, t.left, t.top, t.pitchX, t.pitchY);
        s += "    {" + Quoted(t.name) + ", " + Quoted(t.description) + ", " + numbers + "},\n";
    }
    // Fills the single element of an empty table; the count written next is still 0, so code that
    // goes by the count never reads it.
    if (sheets.empty()) s += "    {\"\", \"\", SheetPaper::Letter, 0, 0, 0, 0, 0, 0, 0, 0, 0},\n";
    s += "};\nconst int kSheetTemplateCount = " + std::to_string(sheets.size()) +
         ";\n\n} // namespace rx\n";
    return s;
}

} // namespace rx::data
