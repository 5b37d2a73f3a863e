// Parsing help topic sources, rendering their markup, and laying out
// ROSTERIX.HLP.
#include "data/help_source.h"

#include <optional>

namespace rx::data {

namespace {

// Renders one line of help text: {text} is a heading or key name (role 19),
// everything else body text (role 18); \{ \} \\ stand for the characters
// themselves. The line is padded with blanks to width.
bool RenderLine(const SourceLine& src, int width, const std::string& file, Diagnostics& diag,
                std::vector<Cell>& cells) {
    // cells is written only at the very end, so a line that fails a check leaves the caller's
    // vector untouched.
    std::string error;
    auto decoded = DecodeUtf8(src.text, error);
    if (!decoded) {
        diag.Error(file, src.number, error);
        return false;
    }
    // chars and roles grow together, one role per visible character; the marks themselves add to
    // neither. '{F1} Help' gives seven characters, the first two in role 19 and the other five in
    // role 18, and with a width of 10 three blanks follow.
    std::u32string chars;
    std::vector<uint8_t> roles;
    bool marked = false;
    for (std::size_t i = 0; i < decoded->size(); ++i) {
        char32_t c = (*decoded)[i];
        // An escape must be tested before the marks, or '\{' would open a heading. The escaped
        // character skips the mark branches and is stored in the current role. A backslash before
        // anything else, or at the end of the line, is an ordinary character.
        if (c == U'\\' && i + 1 < decoded->size() &&
            ((*decoded)[i + 1] == U'{' || (*decoded)[i + 1] == U'}' ||
             (*decoded)[i + 1] == U'\\')) {
            c = (*decoded)[++i];
        } else if (c == U'{') {
            if (marked) {
                diag.Error(file, src.number, "'{' inside a marked text; marks do not nest");
                return false;
            }
            marked = true;
            continue;
        } else if (c == U'}') {
            if (!marked) {
                diag.Error(file, src.number,
                           "'}' without a '{' before it (write \\} for the "
                           "character itself)");
                return false;
            }
            marked = false;
            continue;
        }
        chars.push_back(c);
        roles.push_back(marked ? kRoleHelpHeading : kRoleHelpText);
    }
    if (marked) {
        diag.Error(file, src.number, "a '{' is not closed on its line");
        return false;
    }
    // The length is counted after decoding and without marks or escaping backslashes, so it is the
    // width on screen, not the length of the source line.
    if (static_cast<int>(chars.size()) > width) {
        diag.Error(file, src.number,
                   "line is " + std::to_string(chars.size()) + " characters; the window is " +
                       std::to_string(width) + " wide");
        return false;
    }
    auto bytes = ToCp437(chars, error);
    if (!bytes) {
        diag.Error(file, src.number, error);
        return false;
    }
    // The blanks past the text take the body role, even after a heading. Indexing roles by k
    // relies on ToCp437 giving one byte for each character of chars.
    cells.assign(static_cast<std::size_t>(width), Cell{' ', kRoleHelpText});
    for (std::size_t k = 0; k < bytes->size(); ++k) cells[k] = {(*bytes)[k], roles[k]};
    return true;
}

// Reads one topic in two stages: keyword lines up to 'text', then the page below it. Faults that
// later steps could not work with return at once; the others clear ok and let reading go on, so
// that one run can report several. A topic enters the map only when no fault was found.
void ReadTopicFile(const std::filesystem::path& path, Diagnostics& diag,
                   std::map<int, Topic>& topics) {
    const std::string file = path.string();
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines)) {
        diag.Error(file, 0, "cannot read the file");
        return;
    }
    Topic topic;
    topic.file = file;
    bool windowGiven = false;
    int windowLine = 0;
    std::size_t textStart = lines.size();
    bool hasText = false;
    bool ok = true;
    // The loop stops at 'text', so blank lines, '#' and keywords have their special meaning only
    // above it; below it they are page text.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SourceLine& src = lines[i];
        const std::string_view text = Trim(src.text);
        if (text.empty() || text[0] == '#') continue;
        const std::vector<std::string> t = Tokens(text);
        if (t[0] == "topic") {
            auto n = t.size() == 3 ? ParseInt(t[1]) : std::nullopt;
            if (!n) {
                diag.Error(file, src.number, "write 'topic <number> <short-name>'");
                return;
            }
            if (topic.number >= 0) {
                diag.Error(file, src.number, "a second 'topic' line; write one topic per file");
                return;
            }
            topic.number = *n;
            topic.name = t[2];
            topic.line = src.number;
        } else if (t[0] == "window") {
            int v[4] = {0, 0, 0, 0};
            bool good = t.size() == 5;
            for (int k = 0; good && k < 4; ++k) {
                auto n = ParseInt(t[static_cast<std::size_t>(k) + 1]);
                good = n.has_value();
                if (n) v[k] = *n;
            }
            if (!good) {
                diag.Error(file, src.number,
                           "'window' needs four numbers: first row, first column, last row, "
                           "last column");
                ok = false;
                continue;
            }
            topic.window = {v[0], v[1], v[2], v[3]};
            windowGiven = true;
            windowLine = src.number;
        } else if (t[0] == "text" && t.size() == 1) {
            textStart = i + 1;
            hasText = true;
            break;
        } else {
            diag.Error(file, src.number, "unknown line '" + std::string(text) + "'");
            ok = false;
        }
    }
    if (topic.number < 0) {
        diag.Error(file, 1, "no 'topic <number> <short-name>' line");
        return;
    }
    if (topic.number >= kHelpTopics) {
        diag.Error(file, topic.line,
                   "topic number " + std::to_string(topic.number) + " is out of range (0 to 251)");
        return;
    }
    if (!hasText) {
        diag.Error(file, topic.line, "no 'text' line before the page");
        return;
    }
    // The page: every line after 'text', blank ones included.
    const std::size_t textEnd = lines.size();
    const int lineCount = static_cast<int>(textEnd - textStart);
    if (lineCount == 0) {
        diag.Error(file, topic.line, "topic " + std::to_string(topic.number) + " has no lines");
        return;
    }
    if (lineCount > kHelpMaxLines) {
        // The message points at the first line over the limit; the index exists because lineCount
        // is greater than kHelpMaxLines.
        diag.Error(file, lines[textStart + kHelpMaxLines].number,
                   "topic " + std::to_string(topic.number) + " has " + std::to_string(lineCount) +
                       " lines; a topic may have at most 100");
        ok = false;
    }
    if (!windowGiven) {
        // Without a window the page gets full width and as many of rows 0-22 as it has lines: 5
        // lines give rows 0-4, while 30 lines keep rows 0-22 and leave the page taller than the
        // window.
        topic.window = {0, 0, kHelpLastWindowRow, kScreenColumns - 1};
        if (topic.window.rows() > lineCount) topic.window.r2 = topic.window.r1 + lineCount - 1;
    } else {
        const Rectangle& w = topic.window;
        // This must come before rows() and columns() are used: a reversed column range would give
        // RenderLine a width of zero or less. Hence the return instead of clearing ok.
        if (w.r1 < 0 || w.r1 > w.r2 || w.r2 > kHelpLastWindowRow || w.c1 < 0 || w.c1 > w.c2 ||
            w.c2 >= kScreenColumns) {
            diag.Error(file, windowLine,
                       "the window (" + Describe(w) +
                           ") must lie within rows 0-22 and columns 0-79");
            return;
        }
        if (w.rows() > lineCount) {
            diag.Error(file, windowLine,
                       "the window has " + std::to_string(w.rows()) + " rows but the topic has " +
                           std::to_string(lineCount) +
                           " lines; the viewer would read past the text");
            ok = false;
        }
    }
    // The page shares the window's top-left corner and width and differs only in its last row. A
    // window on rows 3-12 with 40 lines gives a page on rows 3-42.
    topic.page = {topic.window.r1, topic.window.c1, topic.window.r1 + lineCount - 1,
                  topic.window.c2};
    if (topic.page.r2 > 127) {
        diag.Error(file, topic.line,
                   "the page's last row (" + std::to_string(topic.page.r2) +
                       ") does not fit in a signed byte");
        ok = false;
    }
    for (std::size_t i = textStart; i < textEnd; ++i) {
        std::vector<Cell> cells;
        if (RenderLine(lines[i], topic.window.columns(), file, diag, cells))
            topic.lines.push_back(std::move(cells));
        else
            ok = false;
    }
    if (!ok) return;
    const std::size_t size = EncodeTopic(topic).size();
    if (size > static_cast<std::size_t>(kHelpMaxBytes)) {
        diag.Error(file, topic.line,
                   "topic " + std::to_string(topic.number) + " takes " + std::to_string(size) +
                       " bytes; a topic may take at most 4096, its 8-byte header included");
        return;
    }
    // On a duplicate number try_emplace keeps the first topic, and its place is what the message
    // names.
    auto [it, inserted] = topics.try_emplace(topic.number, topic);
    if (!inserted)
        diag.Error(file, topic.line,
                   "topic " + std::to_string(topic.number) + " is already defined at " +
                       it->second.file + ":" + std::to_string(it->second.line));
}

} // namespace

void ReadHelpSources(const std::filesystem::path& dir, Diagnostics& diag,
                     std::map<int, Topic>& topics) {
    for (const auto& path : SourceFiles(dir)) ReadTopicFile(path, diag, topics);
}

// The two rectangles make the 8-byte header. No separator or length goes between the lines: a
// reader finds where one ends by counting cells up to the window's width, as DecodeRow does.
std::vector<uint8_t> EncodeTopic(const Topic& topic) {
    std::vector<uint8_t> out;
    for (uint8_t v : topic.page.bytes()) out.push_back(v);
    for (uint8_t v : topic.window.bytes()) out.push_back(v);
    for (const auto& line : topic.lines) {
        std::vector<uint8_t> encoded = EncodeRow(line);
        out.insert(out.end(), encoded.begin(), encoded.end());
    }
    return out;
}

// Topic t occupies the bytes from table entry t up to entry t + 1, counted from the start of the
// text area, so the table needs one entry more than there are topics. With 100 bytes for topic 0,
// none for topic 1 and 50 for topic 2 the entries are 0, 100, 100, 150.
bool BuildHelpFile(const std::map<int, Topic>& topics, Diagnostics& diag,
                   std::vector<uint8_t>& out) {
    std::vector<uint8_t> text;
    out.assign(kDataHeaderSize, 0);
    auto put = [&](std::size_t at, std::size_t value) {
        out[at] = static_cast<uint8_t>(value & 0xFF);
        out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    for (int t = 0; t < kHelpTopics; ++t) {
        put(OffsetTableEntry(static_cast<std::size_t>(t)), text.size());
        if (auto it = topics.find(t); it != topics.end()) {
            std::vector<uint8_t> encoded = EncodeTopic(it->second);
            text.insert(text.end(), encoded.begin(), encoded.end());
        }
        // Checked before the end offset is written, as put would silently drop the higher bits.
        // Exactly 65535 bytes still pass. On failure out holds a partly filled header and no text.
        if (text.size() > 0xFFFF) {
            diag.Error("ROSTERIX.HLP", 0,
                       "the help text passes 65535 bytes at topic " + std::to_string(t) +
                           "; its offsets are 16-bit");
            return false;
        }
        put(OffsetTableEntry(static_cast<std::size_t>(t) + 1), text.size());
    }
    out.insert(out.end(), text.begin(), text.end());
    return true;
}

} // namespace rx::data
