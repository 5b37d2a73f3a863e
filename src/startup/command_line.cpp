// RunCommandLine: the options and sub-commands of the program.
#include "startup/command_line.h"

#include <string_view>
#include <vector>

#include "exchange/address_book.h"
#include "exchange/list_exchange.h"
#include "exchange/list_query.h"
#include "exchange/spreadsheet.h"
#include "platform/fcb.h"
#include "platform/host_files.h"
#include "rosterix_version.h"
#include "startup/label_command.h"

namespace rx {

namespace {

// Usage prints this text on standard error after a bad command line, and --help prints it on
// standard output ahead of kHelp. It covers the sub-commands that parse their arguments elsewhere
// as well, so a new option of any of them needs a line here too.
constexpr std::string_view kUsage =
    "usage: rosterix [--help | --version | --list-sheets]\n"
    "       rosterix export NAME [--drive X] [--output FILE|DIR]\n"
    "                            [--format csv|tsv|vcard|vdir|xlsx|json]\n"
    "                            [--map FIELD=PROP,...] [--map-file FILE]\n"
    "       rosterix import FILE [--name NAME] [--drive X]\n"
    "                            [--format csv|tsv|vcard|vdir] [--replace] [--truncate]\n"
    "                            [--transliterate] [--delimiter D] [--encoding E]\n"
    "                            [--names NAME1,NAME2,...]\n"
    "                            [--map FIELD=PROP,...] [--map-file FILE]\n"
    "       rosterix query TEXT [--list NAME]... [--drive X]\n"
    "       rosterix labels NAME [--drive X] --sheet S [--fields 1,2,3] [--start N]\n"
    "                            [--offset X,Y] [--down] --output FILE.pdf\n"
    "       rosterix labels --alignment --sheet S [--offset X,Y] --output FILE.pdf\n"
    "       rosterix trash [--drive X]\n"
    "       rosterix restore NAME [--drive X] [--as NEW]\n";

// Printed by --help alone, after kUsage and a blank line. The defaults stated here are prose: a
// default changed in the code has to be changed here by hand.
constexpr std::string_view kHelp =
    "Rosterix keeps mailing lists of up to 254 records with 1 to 10 fields.\n"
    "Without arguments it starts the program on the terminal (80 x 25 or larger).\n"
    "\n"
    "  export NAME     write list NAME as CSV (or TSV) to standard output or --output FILE:\n"
    "                  a row of the field names, then one row per record, in UTF-8;\n"
    "                  as vCards, a folder of cards, a workbook or JSON with --format\n"
    "  import FILE     make a new list from a CSV (or TSV) file whose first row names the\n"
    "                  fields, or from vCards; the list is named after the file unless\n"
    "                  --name is given\n"
    "  query TEXT      print e-mail<TAB>name<TAB>list for each record holding TEXT,\n"
    "                  after one heading line (for mail programs' address completion)\n"
    "  labels NAME     write the labels of list NAME as a PDF laid out on a sheet of labels;\n"
    "                  print it at 100 % (actual size), not \"fit to page\"\n"
    "  trash           show the lists in the trash of the drive: a list deleted, or\n"
    "                  replaced by an import, waits there (the last 20 deleted of each\n"
    "                  drive, and the last 3 replaced of each list)\n"
    "  restore NAME    put list NAME back from the trash (--as NEW: under another name)\n"
    "\n"
    "  --drive X       the drive of the list, A to K (default B)\n"
    "  --format F      csv, tsv, vcard (a .vcf file of vCard 3.0), vdir (a folder of\n"
    "                  one UID.vcf per record, for a sync tool), xlsx or json (export)\n"
    "                  (default: by the file name's extension, otherwise csv)\n"
    "  --output FILE   export into FILE (or folder DIR) instead of standard output\n"
    "  --name NAME     the name of the imported list (1 to 8 characters)\n"
    "  --replace       import over an existing list of the same name\n"
    "  --truncate      shorten names and values that are too long instead of refusing them\n"
    "  --transliterate spell characters the list cannot hold with its letters (L for Ł,\n"
    "                  EUR for €) instead of refusing them\n"
    "  --delimiter D   the separator of a CSV file: comma, semicolon or tab (default: the\n"
    "                  one its first row uses most)\n"
    "  --encoding E    the file's encoding: utf-8 (default), windows-1252 or iso-8859-1\n"
    "  --names N1,...  the field names, for a file whose first row is already a record\n"
    "  --sheet S       the sheet of labels (--list-sheets lists them)\n"
    "  --fields LIST   field numbers in the order wanted on each label (default the first five)\n"
    "  --start N       the first free position on the first sheet (default 1)\n"
    "  --offset X,Y    move everything printed by X mm right and Y mm down (-5.0 to 5.0)\n"
    "  --down          fill the sheet down the columns instead of across the rows\n"
    "  --alignment     the page with every label's outline, to check the offset against a sheet\n"
    "  --list-sheets   list the sheets of labels\n"
    "  --map F=P,...   the vCard property of field F (TEL;TYPE=cell, ADR.locality,\n"
    "                  ORG; F= leaves F out); --map-file FILE reads one F=P a line\n"
    "  --list NAME     query only list NAME (again for more; default every list)\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Files live in $ROSTERIX_HOME (default ~/.local/share/rosterix); see rosterix(1).\n";

// Reports a command line that cannot be understood: the problem, then the whole usage text, both
// on standard error so that redirected output stays free of them. Callers return its result
// directly as the exit status.
int Usage(std::string_view problem) {
    WriteToStandardError(std::string("rosterix: ") + std::string(problem) + "\n");
    WriteToStandardError(kUsage);
    return kExitUsage;
}

// Reports work that failed after the arguments were understood. It leaves the usage text out and
// gives a different exit status from Usage, so a script can tell a wrong call from a failed one.
int Fail(std::string_view problem) {
    WriteToStandardError(std::string("rosterix: ") + std::string(problem) + "\n");
    return kExitFailure;
}

// Compares without regard to ASCII case by lowering the characters of s only, so suffix must be
// given in lower case. With "CARDS.VCF" and ".vcf" the comparison starts at index 9 - 4 = 5, and
// 'V' (0x56) becomes 'v' (0x76).
bool EndsWith(std::string_view s, std::string_view suffix) {
    // Must come before the loop: the sizes are unsigned, and a name shorter than the suffix would
    // wrap the index below.
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
        if (c != suffix[i]) return false;
    }
    return true;
}

// What the user can ask for. It is wider than TextFormat, which tells only CSV from TSV; Export
// and Import choose their route by this type.
enum class Format : uint8_t { Csv, Tsv, Vcard, Vdir, Xlsx, Json };

// One accepted value of --format. ParseOptions checks a value against these rows and ChosenFormat
// turns it into a Format.
struct FormatName {
    std::string_view name;
    Format format;
    bool imported; // import reads it too
};
// Searched by name, so the order of the rows is free. Names are matched exactly, in lower case. A
// new format needs a row here and a case in Export, and a line in FormatOfName if an extension
// should select it.
constexpr FormatName kFormats[] = {
    {"csv", Format::Csv, true},   {"tsv", Format::Tsv, true},    {"vcard", Format::Vcard, true},
    {"vdir", Format::Vdir, true}, {"xlsx", Format::Xlsx, false}, {"json", Format::Json, false},
};

// The format a file name's extension names; CSV for any other.
Format FormatOfName(std::string_view path) {
    // An empty path, as when export has no --output, matches none of these tests and so comes out
    // as CSV. A folder of cards has no extension to go by: Vdir is reached through --format alone.
    if (EndsWith(path, ".tsv") || EndsWith(path, ".tab")) return Format::Tsv;
    if (EndsWith(path, ".vcf") || EndsWith(path, ".vcard")) return Format::Vcard;
    if (EndsWith(path, ".xlsx")) return Format::Xlsx;
    if (EndsWith(path, ".json")) return Format::Json;
    return Format::Csv;
}

// The file name without its folders and its last extension.
std::string BaseName(std::string_view path) {
    // The folders go first, so that a dot in a folder name is not taken for the start of an
    // extension: "v1.2/members" gives "members".
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // Only the last extension is cut: "club.2.csv" gives "club.2". The test dot > 0 keeps a name
    // that begins with its only dot, such as ".csv", from becoming empty.
    if (const auto dot = path.rfind('.'); dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    return std::string(path);
}

// The sub-commands that share Options and ParseOptions. The others are handed their raw arguments
// by RunCommandLine and have no value here.
enum class Command : uint8_t { Export, Import, Query };

// The options of a sub-command after its one operand.
struct Options {
    // The list name for export, the file or folder for import, the text to look for in query.
    // ParseOptions refuses a command line that leaves it empty.
    std::string operand;
    // An empty string stands for an option not given. After ParseOptions has succeeded, drive is
    // either empty or exactly one capital letter from A to K, which is why later code reads
    // drive[0] without another check.
    std::string drive, format, output, name;
    bool nameGiven = false; // --name was given, perhaps empty
    bool replace = false, truncate = false, transliterate = false;
    std::string delimiter, encoding, names;
    // These options may be repeated and keep all their values in command-line order. For a
    // repeated option with a single string, the last value wins.
    std::vector<std::string> maps, mapFiles, lists;
};

// Fills o from the arguments after the sub-command and checks what can be checked without opening
// a file. On false, problem holds the text for Usage and o may be partly filled. Options and the
// operand may come in any order.
bool ParseOptions(const std::vector<std::string_view>& args, Command command, Options& o,
                  std::string& problem) {
    const bool isImport = command == Command::Import;
    const bool isQuery = command == Command::Query;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Captures i by reference: OptionValue moves it onto the value, so the loop's own step
        // then goes past both arguments.
        auto value = [&](std::string& into) { return OptionValue(args, i, into, problem); };
        // Appends an empty string first and lets value fill it in place. If the value is missing
        // the empty entry stays behind, but ParseOptions then returns false and the options are
        // not used.
        auto more = [&](std::vector<std::string>& into) { return value(into.emplace_back()); };
        bool ok = true;
        // Each test joins the option's name with the sub-commands that take it. An option used
        // with the wrong one, such as --replace with export, falls through to the unknown option
        // branch. The --map options and --drive belong to all three.
        if (a == "--drive")
            ok = value(o.drive);
        else if (a == "--format" && !isQuery)
            ok = value(o.format);
        else if (a == "--output" && command == Command::Export)
            ok = value(o.output);
        else if (a == "--name" && isImport)
            ok = o.nameGiven = value(o.name);
        else if (a == "--replace" && isImport)
            o.replace = true;
        else if (a == "--truncate" && isImport)
            o.truncate = true;
        else if (a == "--transliterate" && isImport)
            o.transliterate = true;
        else if (a == "--delimiter" && isImport)
            ok = value(o.delimiter);
        else if (a == "--encoding" && isImport)
            ok = value(o.encoding);
        else if (a == "--names" && isImport)
            ok = value(o.names);
        else if (a == "--map")
            ok = more(o.maps);
        else if (a == "--map-file")
            ok = more(o.mapFiles);
        else if (a == "--list" && isQuery)
            ok = more(o.lists);
        else if (a.size() > 1 && a[0] == '-') {
            // Reached for anything longer than one character that starts with a dash. A single "-"
            // is therefore an ordinary operand.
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
        problem = isImport  ? "import needs the FILE to read"
                  : isQuery ? "query needs the TEXT to look for"
                            : "export needs the NAME of a list";
        return false;
    }
    if (!o.drive.empty()) {
        // A letter may be given in either case and with a colon: "c:" has size 2 and ':' second,
        // so it is accepted and stored as "C". For "cd" d is set to 0, which the range test below
        // then refuses, so one message serves both kinds of mistake.
        char d = o.drive[0];
        if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 0x20);
        if (o.drive.size() != 1 && !(o.drive.size() == 2 && o.drive[1] == ':')) d = 0;
        if (d < 'A' || d > 'K') {
            problem = "--drive takes a drive letter from A to K";
            return false;
        }
        o.drive = std::string(1, d);
    }
    if (!o.format.empty()) {
        bool known = false;
        // For import a row counts only if its imported flag is set, so "--format json" is known to
        // export and refused by import.
        for (const FormatName& f : kFormats)
            known = known || (f.name == o.format && (f.imported || !isImport));
        if (!known) {
            problem = isImport ? "--format is csv, tsv, vcard or vdir"
                               : "--format is csv, tsv, vcard, vdir, xlsx or json";
            return false;
        }
    }
    return true;
}

// An explicit --format wins over the extension of path. Without it o.format is empty, equals no
// name in the table, and the extension decides. Export passes the output name as path, import the
// name of the file it reads.
Format ChosenFormat(const Options& o, std::string_view path) {
    for (const FormatName& f : kFormats)
        if (f.name == o.format) return f.format;
    return FormatOfName(path);
}

// Everything but TSV becomes CSV, including the card, workbook and JSON formats. The result
// therefore cannot tell those apart; callers keep the Format itself for that.
TextFormat TextFormatOf(Format format) {
    return format == Format::Tsv ? TextFormat::Tsv : TextFormat::Csv;
}

// The vCard mapping: the defaults, then each --map-file, then each --map.
bool ChosenMapping(const Options& o, std::vector<FieldMapping>& mapping, std::string& problem) {
    // Files are applied before --map values wherever they stand on the command line, and each
    // parse continues on the mapping left by the one before. The order of these loops is thus part
    // of how the options behave.
    mapping = DefaultVcardMapping();
    for (const std::string& file : o.mapFiles) {
        std::string text;
        if (!ReadHostFile(file, text, problem)) return false;
        if (!ParseVcardMapping(text, true, mapping, problem)) {
            // Names the file in front of a parse error, since several --map-file options may be
            // given.
            problem = file + ": " + problem;
            return false;
        }
    }
    for (const std::string& map : o.maps)
        if (!ParseVcardMapping(map, false, mapping, problem)) return false;
    return true;
}

// Text for the output: --output FILE, else standard output.
int Emit(const Options& o, const std::string& text) {
    // Returns the exit status for the whole command, so a failed write is reported here and
    // callers simply pass the result on.
    std::string error;
    if (!o.output.empty()) {
        if (!WriteHostFile(o.output, text, error)) return Fail(error);
    } else if (!WriteToStandardOutput(text)) {
        return Fail("cannot write to standard output");
    }
    return kExitOk;
}

// "1 record", "2 records".
std::string Counted(int n, const std::string& one, const std::string& many = {}) {
    // The plural is one + "s" unless many is given: Counted(0, "card") gives "0 cards", Counted(1,
    // "card") gives "1 card", and Counted(2, "address", "addresses") gives "2 addresses".
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

// Prepares a request for the list formats and one for the card formats, then lets the format pick
// which is used. CSV, TSV, JSON and single-file vCards are built as text in memory and go through
// Emit; a workbook and a card folder are written by their own exporters.
int Export(const Options& o) {
    ExportRequest request;
    request.listName = o.operand;
    if (!o.drive.empty()) request.drive = o.drive[0];
    const Format format = ChosenFormat(o, o.output);
    request.format = TextFormatOf(format);
    CardExportRequest cards;
    // Copied after --drive has been applied to request, so both requests name the same list and
    // drive. Without --drive both carry the default of ExportRequest.
    cards.listName = request.listName;
    cards.drive = request.drive;
    std::string text, error;
    // Runs for every format, so a bad --map or an unreadable --map-file stops a CSV export as
    // well, before anything is written.
    if (!ChosenMapping(o, cards.mapping, error)) return Fail(error);
    switch (format) {
    case Format::Csv:
    case Format::Tsv:
        if (!ExportList(request, text, error)) return Fail(error);
        return Emit(o, text);
    case Format::Vcard:
        if (!ExportVcards(cards, text, error)) return Fail(error);
        return Emit(o, text);
    case Format::Json:
        if (!ExportJson(request, text, error)) return Fail(error);
        return Emit(o, text);
    case Format::Xlsx:
        // A workbook is not offered on standard output: ExportXlsx takes the file's name. The same
        // holds for the folder of ExportVdir below, and both are checked before the exporter is
        // called.
        if (o.output.empty()) return Usage("--format xlsx needs --output FILE.xlsx");
        return ExportXlsx(request, o.output, error) ? kExitOk : Fail(error);
    case Format::Vdir: {
        if (o.output.empty()) return Usage("--format vdir needs --output DIR");
        VdirExportResult result;
        if (!ExportVdir(cards, o.output, result, error)) return Fail(error);
        std::string report = "rosterix: " + o.output + ": " + Counted(result.written, "card") +
                             " written, " + std::to_string(result.unchanged) + " unchanged, " +
                             std::to_string(result.removed) + " removed";
        // Cards counted as foreign are mentioned only when there are some.
        if (result.foreign > 0)
            report += "; " + Counted(result.foreign, "card") +
                      " not in the list yet (import the folder to take them in)";
        // Reports go to standard error, as those of import and restore do, leaving standard output
        // for exported data.
        WriteToStandardError(report + "\n");
        return kExitOk;
    }
    }
    // Every case above returns, so this line is for a value outside the enumeration and gives the
    // function a result on every path.
    return kExitFailure;
}

// Looks for the text in the lists named by --list, or with request.lists left empty when there was
// none. Nothing is printed on standard output until the search has succeeded, so a failure there
// leaves no half-written answer for the calling program.
int Query(const Options& o) {
    QueryRequest request;
    request.text = o.operand;
    request.lists = o.lists;
    if (!o.drive.empty()) request.drive = o.drive[0];
    std::string error;
    if (!ChosenMapping(o, request.mapping, error)) return Fail(error);
    std::vector<QueryMatch> matches;
    std::vector<std::string> skipped;
    if (!QueryLists(request, matches, skipped, error)) return Fail(error);
    // Kept off standard output, where a reader expects one heading line and then nothing but
    // matches.
    for (const std::string& s : skipped) WriteToStandardError("rosterix: skipped: " + s + "\n");
    // The heading is written even with no match, as "0 addresses", so a reader can drop the first
    // line without looking at it.
    std::string out =
        "rosterix: " + Counted(static_cast<int>(matches.size()), "address", "addresses") +
        " for \"" + o.operand + "\"\n";
    for (const QueryMatch& m : matches) out += m.email + "\t" + m.name + "\t" + m.list + "\n";
    if (!WriteToStandardOutput(out)) return Fail("cannot write to standard output");
    // No match counts as failure in the exit status, although the heading has been written and no
    // error is printed.
    return matches.empty() ? kExitFailure : kExitOk;
}

// Checks the options against each other first, then reads the mapping, then the file or folder, so
// a usage mistake is reported before any input is opened. Results and warnings go to standard
// error.
int Import(const Options& o) {
    ImportRequest request;
    std::string_view operand = o.operand;
    while (operand.size() > 1 && operand.back() == '/') operand.remove_suffix(1);
    // Tests nameGiven and not whether name is empty: --name "" passes the empty name on and does
    // not fall back to the file's name. The trailing slashes removed above matter here, as
    // BaseName("cards/") would be empty while "cards" keeps its name.
    request.listName = o.nameGiven ? o.name : BaseName(operand);
    if (!o.drive.empty()) request.drive = o.drive[0];
    const Format format = ChosenFormat(o, o.operand);
    request.format = TextFormatOf(format);
    request.replace = o.replace;
    request.truncate = o.truncate;
    request.transliterate = o.transliterate;
    if (!o.delimiter.empty()) {
        const std::string& d = o.delimiter;
        // '\0' marks a value that is none of the accepted ones and is refused below. With no
        // --delimiter at all this block is skipped and request keeps its own default.
        request.delimiter = d == "," || d == "comma"       ? ','
                            : d == ";" || d == "semicolon" ? ';'
                            : d == "tab" || d == "\t"      ? '\t'
                                                           : '\0';
        if (request.delimiter == '\0') return Usage("--delimiter is comma, semicolon or tab");
    }
    if (!o.encoding.empty() && !TextEncodingNamed(o.encoding, request.encoding))
        return Usage("--encoding is utf-8, windows-1252 or iso-8859-1");
    if (!o.names.empty()) {
        std::string_view rest = o.names;
        // Splits at every comma and keeps empty parts, so positions still match the columns:
        // "Name,,City" gives "Name", "" and "City". The last part is added before the break,
        // because substr with npos takes all that remains.
        for (;;) {
            const std::size_t comma = rest.find(',');
            request.names.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    // Refuses these options for cards instead of ignoring them. It has to test the chosen format
    // and not o.format, since a .vcf extension selects cards without any --format.
    if ((format == Format::Vcard || format == Format::Vdir) &&
        (!o.delimiter.empty() || !o.encoding.empty() || !o.names.empty()))
        return Usage("--delimiter, --encoding and --names are for CSV and TSV; cards name their "
                     "fields and charsets themselves");
    std::vector<FieldMapping> mapping;
    std::string text, error;
    if (!ChosenMapping(o, mapping, error)) return Fail(error);
    ImportResult result;
    std::vector<std::string> skipped;
    bool ok = false;
    if (format == Format::Vdir) {
        // Gets the folder path as typed; it reads many files itself, so text stays empty on this
        // route.
        ok = ImportVdir(request, mapping, o.operand, result, skipped, error);
    } else {
        if (!ReadHostFile(o.operand, text, error)) {
            // The hint depends on the wording of ReadHostFile's message. If that wording changes,
            // the import still fails correctly but the hint about folders is lost.
            if (error.find("not a regular file") != std::string::npos)
                error += " (--format vdir reads a folder of cards)";
            return Fail(error);
        }
        ok = format == Format::Vcard ? ImportVcards(request, mapping, text, result, error)
                                     : ImportList(request, text, result, error);
    }
    // Printed before ok is tested, so files left out are named even when the import as a whole
    // fails. The list is filled by ImportVdir and stays empty on the other routes.
    for (const std::string& s : skipped)
        WriteToStandardError("rosterix: not imported: " + o.operand + "/" + s +
                             " (a conflict copy left by a file-sync tool)\n");
    if (!ok) {
        // A name taken from the file's name can be replaced by one given with --name.
        if (!o.nameGiven && error.find("is not a list name") != std::string::npos)
            error += "; give one with --name";
        // The operand is put in front here and not in the read failure above, which passes on
        // ReadHostFile's message as it is.
        return Fail(o.operand + ": " + error);
    }
    // A result of three records and five fields on drive B reads "rosterix: list CLUB on drive B:
    // 3 records, 5 fields". The name comes from result, not from the request. The counts of
    // shortened and transliterated texts follow only when they are above zero.
    std::string report = "rosterix: list " + result.listName + " on drive " + request.drive + ": " +
                         Counted(result.records, "record") + ", " + Counted(result.fields, "field");
    if (result.shortened > 0)
        report +=
            "; " + Counted(result.shortened, "name or value", "names or values") + " shortened";
    if (result.transliterated > 0)
        report += "; " + Counted(result.transliterated, "name or value", "names or values") +
                  " transliterated";
    WriteToStandardError(report + "\n");
    // The list's close is the last close of a control block the import makes.
    if (FcbCloseUnconfirmed())
        WriteToStandardError("rosterix: warning: the list is saved, but the disk could not "
                             "confirm that it was written safely\n");
    // An unconfirmed write is a warning and does not change the exit status: the list counts as
    // imported.
    return kExitOk;
}

} // namespace

// Takes the argument after args[i] as the option's value and leaves i on it. With {"--drive", "C"}
// and i = 0, into becomes "C" and i becomes 1; the caller's loop step then reaches 2. When the
// option is the last argument, i and into are left alone and problem is set.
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
    // The default is set here, as this command does not use Options.
    char drive = 'B';
    std::string name, newName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Matches only when a value follows; an option at the very end falls to the branch that
        // reports the missing value.
        if ((a == "--drive" || (a == "--as" && restore)) && i + 1 < args.size()) {
            const std::string_view v = args[++i];
            if (a == "--as") {
                newName = v;
                continue;
            }
            // An empty value gives d = 0, which fails the range test and is refused. The size test
            // accepts "c" and "c:" but not "cd".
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
            // Only restore has an operand, and only one. A second name, or any name after trash,
            // goes on to the unexpected argument branch.
            name = a;
        } else {
            return Usage("unexpected argument " + std::string(a));
        }
    }
    if (restore && name.empty()) return Usage("restore needs the NAME of a list in the trash");
    std::string error;
    // Called after all arguments have been checked, so a mistyped command returns without
    // preparing the home folder. It must come before the listing and the restore.
    if (!prepareHome(error)) return Fail(error);
    if (!restore) {
        std::string text;
        if (!TrashListing(drive, text, error)) return Fail(error);
        return WriteToStandardOutput(text) ? kExitOk : kExitFailure;
    }
    // newName stays empty when --as was not given. The initializers follow the order of the fields
    // in RestoreRequest, and the first two are both strings, so swapping those fields would still
    // compile.
    RestoreRequest request{name, newName, drive};
    std::string restored, warning;
    if (!RestoreList(request, restored, warning, error)) return Fail(error);
    // Uses the name RestoreList hands back, which need not be the one typed. A warning is added to
    // the same line and does not make the command fail.
    WriteToStandardError("rosterix: list " + restored + " restored on drive " +
                         std::string(1, drive) + ":" + (warning.empty() ? "" : "; " + warning) +
                         "\n");
    return kExitOk;
}

// Returns the exit status of the sub-command, or kRunProgram when there is none to run. Help,
// version and sheet list are answered without calling prepareHome; the other commands call it
// themselves or have it called below once their arguments are accepted.
int RunCommandLine(int argc, const char* const* argv, bool (*prepareHome)(std::string& error)) {
    // Has to come first, since argv[1] is read next. kRunProgram tells the caller that nothing was
    // asked for on the command line.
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
    if (command != "export" && command != "import" && command != "query")
        return Usage(command[0] == '-' ? "unknown option " + std::string(command)
                                       : "unknown command " + std::string(command));
    const Command which = command == "import"  ? Command::Import
                          : command == "query" ? Command::Query
                                               : Command::Export;
    // The views point into argv and copy nothing; ParseOptions copies what it keeps into the
    // strings of Options.
    std::vector<std::string_view> args(argv + 2, argv + argc);
    Options options;
    std::string problem;
    if (!ParseOptions(args, which, options, problem)) return Usage(problem);
    // Comes between parsing and the commands: options that fail to parse leave the home folder
    // alone, and Import, Query and Export can rely on it being ready.
    if (!prepareHome(problem)) return Fail(problem);
    switch (which) {
    case Command::Import:
        return Import(options);
    case Command::Query:
        return Query(options);
    case Command::Export:
        break;
    }
    return Export(options);
}

} // namespace rx
