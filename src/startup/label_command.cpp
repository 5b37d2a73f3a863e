// rosterix labels and rosterix --list-sheets.
#include "startup/label_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "exchange/list_exchange.h"
#include "platform/cp437.h"
#include "platform/host_files.h"
#include "platform/pdf_sheets.h"
#include "printing/label_sheets.h"
#include "startup/command_line.h"

namespace rx {

namespace {

// Applied in two ways: without --fields the choice stops at this many fields, while a --fields
// list naming more is refused, not cut.
constexpr int kMostLabelFields = 5;

// The options as typed. The limits of start and fields depend on the sheet and the list, so those
// texts are checked later, in RunLabelsCommand. There an empty text stands for an option not
// given.
struct LabelOptions {
    std::string list, drive = "B", sheet, fields, start, offset, output;
    bool down = false, alignment = false;
};

// Hands the status back so that a caller can write the problem and leave in one return statement.
int Refuse(std::string_view problem, int status) {
    WriteToStandardError("rosterix: " + std::string(problem) + "\n");
    return status;
}

bool ParseLabelOptions(const std::vector<std::string_view>& args, LabelOptions& o,
                       std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Captures i by reference: OptionValue moves it on to the value, and the loop's own step
        // then passes it. The -1,2 of "--offset -1,2" is therefore not looked at as an option
        // itself.
        auto value = [&](std::string& into) { return OptionValue(args, i, into, problem); };
        bool ok = true;
        if (a == "--drive")
            ok = value(o.drive);
        else if (a == "--sheet")
            ok = value(o.sheet);
        else if (a == "--fields")
            ok = value(o.fields);
        else if (a == "--start")
            ok = value(o.start);
        else if (a == "--offset")
            ok = value(o.offset);
        else if (a == "--output")
            ok = value(o.output);
        else if (a == "--down")
            o.down = true;
        else if (a == "--alignment")
            o.alignment = true;
        else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + std::string(a);
            return false;
        } else if (o.list.empty()) {
            o.list = a;
        } else {
            problem = "unexpected argument " + std::string(a);
            return false;
        }
        if (!ok) return false;
    }
    // Checks on the options as a whole come after the loop, since arguments may stand in any
    // order. Only the first fault is reported, and a problem still empty here means the options
    // are accepted.
    if (o.sheet.empty())
        problem = "labels needs --sheet (rosterix --list-sheets lists them)";
    else if (o.output.empty())
        problem = "labels needs --output FILE.pdf";
    else if (o.alignment && !o.list.empty())
        problem = "--alignment takes no list";
    else if (!o.alignment && o.list.empty())
        problem = "labels needs the NAME of a list";
    return problem.empty();
}

// A whole number from 1 to most, all of text.
bool ParseCount(const std::string& text, int most, int& value) {
    // At most four characters keeps the value within 9999, so the sum below cannot overflow.
    // Leading zeros count towards the four: 0012 is 12, 00012 is refused.
    if (text.empty() || text.size() > 4) return false;
    // Overwritten even when the answer is false, so a caller must not use it after a refusal.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= most;
}

// "1.5,-2": two millimetre figures within the offset's limits.
bool ParseOffset(const std::string& text, double& x, double& y) {
    // The first comma divides the two figures. In "1,2,3" the second part is "2,3", which the
    // character check refuses.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const auto number = [](const std::string& part, double& into) {
        if (part.empty() || part.size() > 8) return false;
        // Keeps out what strtod would also take, such as leading blanks, exponents, "inf" and
        // "nan".
        for (char c : part)
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
        char* end = nullptr;
        into = std::strtod(part.c_str(), &end);
        // The whole part must have been read: for "1-2" strtod stops after the 1, so end falls
        // short and the figure is refused.
        return end == part.c_str() + part.size() && into >= -kMostSheetOffset &&
               into <= kMostSheetOffset;
    };
    return number(text.substr(0, comma), x) && number(text.substr(comma + 1), y);
}

// "2,1,3": field numbers in the order given.
bool ParseFields(const std::string& text, int fieldCount, std::vector<int>& fields,
                 std::string& problem) {
    std::size_t from = 0;
    // The comparison includes the end of the text so that a trailing comma is noticed: "2,1," has
    // size 4, from becomes 4, and the empty part found there is refused.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string part =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int field = 0;
        if (!ParseCount(part, fieldCount, field)) {
            problem = "--fields takes field numbers from 1 to " + std::to_string(fieldCount) +
                      ", not " + (part.empty() ? "an empty one" : part);
            return false;
        }
        // A repeated number is kept, so "2,2" puts the same field on two lines.
        fields.push_back(field);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (fields.size() > static_cast<std::size_t>(kMostLabelFields)) {
        problem = "a label holds at most " + std::to_string(kMostLabelFields) + " fields";
        return false;
    }
    return true;
}

} // namespace

std::string SheetListText() {
    std::string text;
    for (int i = 0; i < kSheetTemplateCount; ++i) {
        const SheetTemplate& s = kSheetTemplates[i];
        char line[160];
        std::snprintf(line, sizeof line, "%-12s %-6s %2d x %-2d %6.2f x %6.2f mm  %s\n", s.name,
                      s.paper == SheetPaper::A4 ? "A4" : "Letter", s.columns, s.rows, s.width,
                      s.height, s.description);
        text += line;
    }
    return text;
}

// Whatever can be checked without the list (sheet, offset, start) is checked before prepareHome is
// called. The PDF is written only after the list has been read and laid out, so an earlier refusal
// does not reach the output file.
int RunLabelsCommand(const std::vector<std::string_view>& args,
                     bool (*prepareHome)(std::string& error)) {
    LabelOptions o;
    std::string problem;
    if (!ParseLabelOptions(args, o, problem)) return Refuse(problem, kExitUsage);
    SheetChoice choice;
    choice.sheet = FindSheet(o.sheet);
    choice.down = o.down;
    if (choice.sheet == nullptr)
        return Refuse("there is no sheet " + o.sheet + " (rosterix --list-sheets lists them)",
                      kExitFailure);
    if (!o.offset.empty() && !ParseOffset(o.offset, choice.offsetX, choice.offsetY))
        return Refuse("--offset takes X,Y in millimetres, each from -5.0 to 5.0", kExitFailure);
    const int perSheet = LabelsPerSheet(*choice.sheet);
    if (!o.start.empty() && !ParseCount(o.start, perSheet, choice.start))
        return Refuse("--start takes a position from 1 to " + std::to_string(perSheet) +
                          " on sheet " + choice.sheet->name,
                      kExitFailure);
    std::string error;
    // The alignment page is drawn from the sheet choice alone, so it is finished before the home
    // is prepared or a drive looked at.
    if (o.alignment) {
        if (!WriteDrawingPdfFile(o.output, AlignmentPage(choice), error))
            return Refuse(o.output + ": " + error, kExitFailure);
        return kExitOk;
    }
    if (!prepareHome(error)) return Refuse(error, kExitFailure);
    // "b", "B" and "b:" all give drive B; a second character other than a colon, or a third
    // character, is refused.
    char drive = o.drive.empty() ? 'B' : o.drive[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 0x20);
    if (o.drive.size() > 2 || (o.drive.size() == 2 && o.drive[1] != ':') || drive < 'A' ||
        drive > 'K')
        return Refuse("--drive takes a drive letter from A to K", kExitUsage);
    ListContents contents;
    if (!ReadListContents(o.list, drive, contents, error)) return Refuse(error, kExitFailure);
    const int fieldCount = static_cast<int>(contents.names.size());
    std::vector<int> fields;
    if (o.fields.empty()) {
        // A list of three fields gives 1, 2, 3; one of eight gives 1 to 5.
        for (int f = 1; f <= std::min(fieldCount, kMostLabelFields); ++f) fields.push_back(f);
    } else if (!ParseFields(o.fields, fieldCount, fields, problem)) {
        return Refuse(problem, kExitFailure);
    }
    std::vector<SheetLabel> labels;
    for (std::size_t r = 0; r < contents.records.size(); ++r) {
        SheetLabel label;
        label.record = static_cast<int>(r + 1);
        for (int f : fields) {
            const auto& values = contents.records[r];
            // Field numbers count from 1, the values from 0. A record with too few values gets an
            // empty line, which keeps the later fields on their own lines.
            label.lines.push_back(static_cast<std::size_t>(f) <= values.size()
                                      ? values[static_cast<std::size_t>(f - 1)]
                                      : std::string());
        }
        labels.push_back(std::move(label));
    }
    std::vector<SheetMisfit> misfits;
    const PdfDrawing drawing = LayOutSheetLabels(choice, labels, misfits);
    // Tested before the write, so a list without records produces no PDF.
    if (drawing.pages.empty()) return Refuse("the list " + o.list + " has no records", 1);
    if (!WriteDrawingPdfFile(o.output, drawing, error))
        return Refuse(o.output + ": " + error, kExitFailure);
    // Text cut to fit is only a warning: the PDF is already written and the status stays kExitOk.
    for (const SheetMisfit& m : misfits)
        WriteToStandardError("rosterix: warning: too long for its label and cut: " +
                             Cp437ToUtf8(DescribeMisfit(m)) + "\n");
    return kExitOk;
}

} // namespace rx
