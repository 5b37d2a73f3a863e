// rosterix-data <data-dir> <out-dir>: builds ROSTERIX.TXT, ROSTERIX.HLP and
// ROSTERIX.SYS from the readable sources in data/, with the catalogue's word
// sum and the shipped-files source for the program. Any fault in a source
// fails the build with a message naming its file and line.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/catalogue_source.h"
#include "data/help_source.h"
#include "data/outputs.h"
#include "data/settings_source.h"
#include "data/sheet_source.h"

namespace fs = std::filesystem;
using namespace rx::data;

namespace {

// Goes to stderr and changes nothing in diag, so main decides separately, through diag.Failed(),
// whether the run stops.
void Report(const Diagnostics& diag) {
    for (const std::string& m : diag.messages) std::fprintf(stderr, "%s\n", m.c_str());
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, while every later failure exits with 1, so a build
    // script can tell the two apart.
    if (argc != 3) {
        std::fprintf(stderr, "usage: rosterix-data <data-dir> <out-dir>\n");
        return 2;
    }
    const fs::path dataDir = argv[1];
    const fs::path outDir = argv[2];
    Diagnostics diag;

    // Checked before any reading, so a mistyped data directory gives one clear message. The
    // error_code overload keeps a failed lookup from throwing.
    for (const char* sub : {"catalogue", "help"}) {
        std::error_code ec;
        if (!fs::is_directory(dataDir / sub, ec)) {
            std::fprintf(stderr, "rosterix-data: %s is not a directory\n",
                         (dataDir / sub).string().c_str());
            return 1;
        }
    }

    // All four readers run before diag is tested, so one run lists the faults of every source
    // instead of stopping at the first bad file.
    Settings settings;
    ReadSettings(dataDir / "settings.txt", diag, settings);
    std::map<int, Block> blocks;
    ReadCatalogueSources(dataDir / "catalogue", diag, blocks);
    std::map<int, Topic> topics;
    ReadHelpSources(dataDir / "help", diag, topics);
    std::vector<rx::SheetTemplate> sheets;
    ReadSheets(dataDir / "sheets.txt", diag, sheets);
    if (diag.Failed()) {
        Report(diag);
        std::fprintf(stderr, "rosterix-data: %d error(s); nothing written\n", diag.errors);
        return 1;
    }

    // The printer names come from the printer table, so they always agree.
    blocks[kPrinterNamesBlock] = PrinterNamesBlock(settings);
    // Block 93 is overwritten even when a source defines it, but a block 103 from the sources is
    // kept. Both must be in the map before BuildCatalogue lays it out.
    if (!blocks.contains(kNullBlock)) blocks[kNullBlock] = NullBlock();

    BuiltCatalogue catalogue;
    std::vector<uint8_t> help;
    // The bool results are not needed here: both builders report to the same diag, which is tested
    // once after them.
    BuildCatalogue(blocks, diag, catalogue);
    BuildHelpFile(topics, diag, help);
    if (diag.Failed()) {
        Report(diag);
        std::fprintf(stderr, "rosterix-data: %d error(s); nothing written\n", diag.errors);
        return 1;
    }
    const std::vector<uint8_t> sys = BuildSettingsFile(settings);

    // The order matters, because outputs below picks these entries by index. Only ROSTERIX.SYS is
    // not marked as refreshed.
    const std::vector<NamedFile> shipped = {{"ROSTERIX.SYS", sys, false},
                                            {"ROSTERIX.TXT", catalogue.file, true},
                                            {"ROSTERIX.HLP", help, true}};
    std::vector<EarlierVersion> earlier;
    ReadShippedHistory(dataDir / "shipped-history.txt", shipped, diag, earlier);
    if (diag.Failed()) {
        Report(diag);
        std::fprintf(stderr, "rosterix-data: %d error(s); nothing written\n", diag.errors);
        return 1;
    }
    // The word sum comes from the same BuiltCatalogue as the ROSTERIX.TXT bytes, so header and
    // file belong together. Nothing has been written up to this point.
    const std::vector<NamedFile> outputs = {
        shipped[0],
        shipped[1],
        shipped[2],
        {"catalogue_sum.h", Bytes(CatalogueSumHeader(catalogue.wordSum))},
        {"shipped_files.cpp", Bytes(ShippedFilesSource(shipped, earlier))},
        {"sheet_templates.cpp", Bytes(SheetTemplatesSource(sheets))},
    };
    // ec is not examined; a directory that could not be made shows up as a failed write in the
    // loop.
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // Stops at the first failure, and files already written stay in place.
    for (const NamedFile& f : outputs) {
        std::string error;
        if (!WriteIfChanged(outDir / f.name, f.bytes, error)) {
            std::fprintf(stderr, "rosterix-data: %s\n", error.c_str());
            return 1;
        }
    }
    Report(diag); // warnings only
    return 0;
}
