// RunCommandLine: the options and sub-commands of the program.
#include "startup/command_line.h"

#include <string_view>
#include <vector>

#include "exchange/list_exchange.h"
#include "platform/host_files.h"
#include "rosterix_version.h"
#include "startup/label_command.h"

namespace rx {

namespace {

constexpr std::string_view kUsage =
    "usage: rosterix [--help | --version | --list-sheets]\n"
    "       rosterix export NAME [--drive X] [--format csv|tsv] [--output FILE]\n"
    "       rosterix import FILE [--name NAME] [--drive X] [--format csv|tsv]\n"
    "                            [--replace] [--truncate]\n"
    "       rosterix labels NAME [--drive X] --sheet S [--fields 1,2,3] [--start N]\n"
    "                            [--offset X,Y] [--down] --output FILE.pdf\n"
    "       rosterix labels --alignment --sheet S [--offset X,Y] --output FILE.pdf\n"
    "       rosterix trash [--drive X]\n"
    "       rosterix restore NAME [--drive X] [--as NEW]\n";

constexpr std::string_view kHelp =
    "Rosterix keeps mailing lists of up to 254 records with 1 to 10 fields.\n"
    "Without arguments it starts the program on the terminal (80 x 25 or larger).\n"
    "\n"
    "  export NAME     write list NAME as CSV (or TSV) to standard output or --output FILE:\n"
    "                  a row of the field names, then one row per record, in UTF-8\n"
    "  import FILE     make a new list from a CSV (or TSV) file whose first row names the\n"
    "                  fields; the list is named after the file unless --name is given\n"
    "  labels NAME     write the labels of list NAME as a PDF laid out on a sheet of labels;\n"
    "                  print it at 100 % (actual size), not \"fit to page\"\n"
    "  trash           show the lists in the trash of the drive: a list deleted, or\n"
    "                  replaced by an import, waits there (the last 20 of each drive)\n"
    "  restore NAME    put list NAME back from the trash (--as NEW: under another name)\n"
    "\n"
    "  --drive X       the drive of the list, A to K (default B)\n"
    "  --format F      csv or tsv (default: tsv for a .tsv file name, otherwise csv)\n"
    "  --output FILE   export into FILE instead of standard output\n"
    "  --name NAME     the name of the imported list (1 to 8 characters)\n"
    "  --replace       import over an existing list of the same name\n"
    "  --truncate      shorten names and values that are too long instead of refusing them\n"
    "  --sheet S       the sheet of labels (--list-sheets lists them)\n"
    "  --fields LIST   field numbers in the order wanted on each label (default the first five)\n"
    "  --start N       the first free position on the first sheet (default 1)\n"
    "  --offset X,Y    move everything printed by X mm right and Y mm down (-5.0 to 5.0)\n"
    "  --down          fill the sheet down the columns instead of across the rows\n"
    "  --alignment     the page with every label's outline, to check the offset against a sheet\n"
    "  --list-sheets   list the sheets of labels\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Files live in $ROSTERIX_HOME (default ~/.local/share/rosterix); see rosterix(1).\n";

int Usage(std::string_view problem) {
    WriteToStandardError(std::string("rosterix: ") + std::string(problem) + "\n");
    WriteToStandardError(kUsage);
    return kExitUsage;
}

int Fail(std::string_view problem) {
    WriteToStandardError(std::string("rosterix: ") + std::string(problem) + "\n");
    return kExitFailure;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        if (c != suffix[i]) return false;
    }
    return true;
}

TextFormat FormatOfName(std::string_view path) {
    return EndsWith(path, ".tsv") || EndsWith(path, ".tab") ? TextFormat::Tsv : TextFormat::Csv;
}

// The file name without its folders and its last extension.
std::string BaseName(std::string_view path) {
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

// The options of a sub-command after its one operand.
struct Options {
    std::string operand;
    std::string drive, format, output, name;
    bool nameGiven = false; // --name was given, perhaps empty
    bool replace = false, truncate = false;
};

bool ParseOptions(const std::vector<std::string_view>& args, bool isImport, Options& o,
                  std::string& problem) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        auto value = [&](std::string& into) { return OptionValue(args, i, into, problem); };
        bool ok = true;
        if (a == "--drive")
            ok = value(o.drive);
        else if (a == "--format")
            ok = value(o.format);
        else if (a == "--output" && !isImport)
            ok = value(o.output);
        else if (a == "--name" && isImport)
            ok = o.nameGiven = value(o.name);
        else if (a == "--replace" && isImport)
            o.replace = true;
        else if (a == "--truncate" && isImport)
            o.truncate = true;
        else if (a.size() > 1 && a[0] == '-') {
            problem = "unknown option " + std::string(a);
            return false;
        } else if (o.operand.empty())
            o.operand = a;
        else {
            problem = "unexpected argument " + std::string(a);
            return false;
        }
        if (!ok) return false;
    }
    if (o.operand.empty()) {
        problem = isImport ? "import needs the FILE to read" : "export needs the NAME of a list";
        return false;
    }
    if (!o.drive.empty()) {
        char d = o.drive[0];
        if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 0x20);
        if (o.drive.size() != 1 && !(o.drive.size() == 2 && o.drive[1] == ':')) d = 0;
        if (d < 'A' || d > 'K') {
            problem = "--drive takes a drive letter from A to K";
            return false;
        }
        o.drive = std::string(1, d);
    }
    if (!o.format.empty() && o.format != "csv" && o.format != "tsv") {
        problem = "--format is csv or tsv";
        return false;
    }
    return true;
}

TextFormat ChosenFormat(const Options& o, std::string_view path) {
    if (o.format == "tsv") return TextFormat::Tsv;
    if (o.format == "csv") return TextFormat::Csv;
    return FormatOfName(path);
}

int Export(const Options& o) {
    ExportRequest request;
    request.listName = o.operand;
    if (!o.drive.empty()) request.drive = o.drive[0];
    request.format = ChosenFormat(o, o.output);
    std::string text, error;
    if (!ExportList(request, text, error)) return Fail(error);
    if (!o.output.empty()) {
        if (!WriteHostFile(o.output, text, error)) return Fail(error);
    } else if (!WriteToStandardOutput(text)) {
        return Fail("cannot write to standard output");
    }
    return kExitOk;
}

// "1 record", "2 records".
std::string Counted(int n, const std::string& one, const std::string& many = {}) {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

int Import(const Options& o) {
    ImportRequest request;
    request.listName = o.nameGiven ? o.name : BaseName(o.operand);
    if (!o.drive.empty()) request.drive = o.drive[0];
    request.format = ChosenFormat(o, o.operand);
    request.replace = o.replace;
    request.truncate = o.truncate;
    std::string text, error;
    if (!ReadHostFile(o.operand, text, error)) return Fail(error);
    ImportResult result;
    if (!ImportList(request, text, result, error)) {
        // A name taken from the file's name can be replaced by one given with --name.
        if (!o.nameGiven && error.find("is not a list name") != std::string::npos)
            error += "; give one with --name";
        return Fail(o.operand + ": " + error);
    }
    std::string report = "rosterix: list " + result.listName + " on drive " + request.drive + ": " +
                         Counted(result.records, "record") + ", " + Counted(result.fields, "field");
    if (result.shortened > 0)
        report +=
            "; " + Counted(result.shortened, "name or value", "names or values") + " shortened";
    WriteToStandardError(report + "\n");
    return kExitOk;
}

} // namespace

bool OptionValue(const std::vector<std::string_view>& args, std::size_t& i, std::string& into,
                 std::string& problem) {
    if (i + 1 >= args.size()) {
        problem = std::string(args[i]) + " needs a value";
        return false;
    }
    into = args[++i];
    return true;
}

// trash [--drive X] and restore NAME [--drive X] [--as NEW].
int TrashCommand(const std::vector<std::string_view>& args, bool restore,
                 bool (*prepareHome)(std::string& error)) {
    char drive = 'B';
    std::string name, newName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if ((a == "--drive" || (a == "--as" && restore)) && i + 1 < args.size()) {
            const std::string_view v = args[++i];
            if (a == "--as") {
                newName = v;
                continue;
            }
            char d = v.empty() ? 0 : v[0];
            if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 0x20);
            if (d < 'A' || d > 'K' || (v.size() != 1 && !(v.size() == 2 && v[1] == ':')))
                return Usage("--drive takes a drive letter from A to K");
            drive = d;
        } else if (a == "--drive" || a == "--as") {
            return Usage(std::string(a) + " needs a value");
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + std::string(a));
        } else if (restore && name.empty()) {
            name = a;
        } else {
            return Usage("unexpected argument " + std::string(a));
        }
    }
    if (restore && name.empty()) return Usage("restore needs the NAME of a list in the trash");
    std::string error;
    if (!prepareHome(error)) return Fail(error);
    if (!restore) {
        std::string text;
        if (!TrashListing(drive, text, error)) return Fail(error);
        return WriteToStandardOutput(text) ? kExitOk : kExitFailure;
    }
    RestoreRequest request{name, newName, drive};
    std::string restored, warning;
    if (!RestoreList(request, restored, warning, error)) return Fail(error);
    WriteToStandardError("rosterix: list " + restored + " restored on drive " +
                         std::string(1, drive) + ":" + (warning.empty() ? "" : "; " + warning) +
                         "\n");
    return kExitOk;
}

int RunCommandLine(int argc, const char* const* argv, bool (*prepareHome)(std::string& error)) {
    if (argc <= 1) return kRunProgram;
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        return WriteToStandardOutput(std::string(kUsage) + "\n" + std::string(kHelp))
                   ? kExitOk
                   : kExitFailure;
    }
    if (command == "--version") {
        return WriteToStandardOutput("rosterix " ROSTERIX_VERSION "\n") ? kExitOk : kExitFailure;
    }
    if (command == "--list-sheets")
        return WriteToStandardOutput(SheetListText()) ? kExitOk : kExitFailure;
    if (command == "labels")
        return RunLabelsCommand(std::vector<std::string_view>(argv + 2, argv + argc), prepareHome);
    if (command == "trash" || command == "restore")
        return TrashCommand(std::vector<std::string_view>(argv + 2, argv + argc),
                            command == "restore", prepareHome);
    if (command != "export" && command != "import")
        return Usage(command[0] == '-' ? "unknown option " + std::string(command)
                                       : "unknown command " + std::string(command));
    const bool isImport = command == "import";
    std::vector<std::string_view> args(argv + 2, argv + argc);
    Options options;
    std::string problem;
    if (!ParseOptions(args, isImport, options, problem)) return Usage(problem);
    if (!prepareHome(problem)) return Fail(problem);
    return isImport ? Import(options) : Export(options);
}

} // namespace rx
