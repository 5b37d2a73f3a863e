// rosterix-preview: renders catalogue blocks, composed in the order given, and
// optionally a help topic, as the screen the program would show: plain text, or
// with the colours of a scheme as ANSI escapes, or as the layer of colour roles.
//
//   rosterix-preview [--data DIR] [--scheme N] [--mono] [--ansi|--roles]
//                    [--topic T] [--opening] BLOCK...
//
// DIR holds the built ROSTERIX.SYS, ROSTERIX.TXT and ROSTERIX.HLP.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/help.h"
#include "config/settings.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"

namespace {

// PC colour n as an ANSI colour number (PC blue is 1, ANSI blue is 4).
int Ansi(int pc) {
    // The two numberings swap the red and blue bits and share the green one, so cyan, PC 3,
    // becomes 6. The mask below drops any higher bits.
    static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return map[pc & 7];
}

int Usage() {
    std::fprintf(stderr, "usage: rosterix-preview [--data DIR] [--scheme N] [--mono] "
                         "[--ansi|--roles] [--topic T] [--opening] BLOCK...\n");
    // Exit status 2 means a bad command line; a failed start returns 1.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace rx;
    std::string data = ROSTERIX_GENERATED_DIR;
    int scheme = 0, topic = -1;
    bool mono = false, ansi = false, roles = false, opening = false;
    std::vector<int> blocks;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the main loop does not take it for a block number. Gives
        // null when the option is the last argument.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--data") {
            const char* v = next();
            if (!v) return Usage();
            data = v;
        } else if (a == "--scheme") {
            const char* v = next();
            if (!v) return Usage();
            scheme = std::atoi(v);
        } else if (a == "--topic") {
            const char* v = next();
            if (!v) return Usage();
            topic = std::atoi(v);
        } else if (a == "--mono") {
            mono = true;
        } else if (a == "--ansi") {
            ansi = true;
        } else if (a == "--roles") {
            roles = true;
        } else if (a == "--opening") {
            opening = true;
        } else if (!a.empty() && a[0] != '-') {
            blocks.push_back(std::atoi(a.c_str()));
        } else {
            return Usage();
        }
    }

    // The final 1 replaces a value already in the environment, so the directory chosen here wins.
    setenv("ROSTERIX_DRIVE_A", data.c_str(), 1);
    SetHomeDirectory(std::filesystem::temp_directory_path().string());
    HeadlessReset();
    // The mode is chosen after the reset and before DetectScreen, so that detection runs with it
    // in place.
    if (mono) HeadlessSetVideoMode(kMonochromeVideoMode);
    DetectScreen();
    if (!InitialiseSystem() || !LoadCatalogue()) {
        // Whatever startup wrote to the headless output goes to stderr, which keeps stdout free
        // for the rendered screen.
        std::fputs(HeadlessStandardOutput().c_str(), stderr);
        return 1;
    }
    // The default 0, or a number out of range, leaves the scheme as startup set it.
    if (scheme >= 1 && scheme <= kColourSchemes) {
        SystemConfig.colourSchemeNumber = static_cast<uint8_t>(scheme);
        ApplyColourScheme(ColourScheme(scheme));
    }

    ClearScreen();
    // Block 99 goes on the screen before the listed blocks, and the opening topic replaces one
    // given with --topic.
    if (opening) {
        ShowCatalogueText(99);
        topic = HelpTopic::Opening;
    }
    for (int n : blocks) ShowCatalogueText(static_cast<uint8_t>(n));
    if (topic >= 0) {
        // The keys are queued before the call, since nothing here can supply them while
        // ShowHelpTopic runs.
        HeadlessPushKey(Char::Esc);
        HeadlessPushKey(Char::Esc);
        ShowHelpTopic({0, 0, 22, 79}, Scan::F1, static_cast<uint8_t>(topic),
                      opening ? PageKeys::PageOnly : PageKeys::All);
    }
    RefreshScreen();

    std::string out;
    for (int r = 0; r < kScreenRows; ++r) {
        // No attribute equals -1, so each row starts with its own colour escape; this is needed
        // because the previous row ended with a reset.
        int last = -1;
        for (int c = 0; c < kScreenColumns; ++c) {
            if (roles) {
                // Roles 1 to 9 print as digits and 10 to 20 as A to K, so role 12 prints as C. One
                // character per cell keeps the columns aligned.
                uint8_t a = ImageCell(r, c)[1];
                out.push_back(a >= 1 && a <= 9     ? static_cast<char>('0' + a)
                              : a >= 10 && a <= 20 ? static_cast<char>('A' + a - 10)
                                                   : '?');
                continue;
            }
            if (ansi) {
                uint8_t attr = HeadlessAttr(r, c);
                // An escape is written only where the attribute changes within the row.
                if (attr != last) {
                    char sgr[48];
                    // Bit 3 is bright, bit 7 blink, the low three bits the foreground and bits 4
                    // to 6 the background. Attribute 0x1E gives 0;1;33;44. The leading 0 clears
                    // bright and blink left over from the cells before.
                    std::snprintf(sgr, sizeof sgr, "\x1b[0;%s%s3%d;4%dm", (attr & 8) ? "1;" : "",
                                  (attr & 0x80) ? "5;" : "", Ansi(attr & 7), Ansi((attr >> 4) & 7));
                    out += sgr;
                    last = attr;
                }
            }
            AppendUtf8(out, kCp437ToUnicode[HeadlessChar(r, c)]);
        }
        // Resetting before the newline keeps the background colour from spilling past the end of
        // the row.
        if (ansi) out += "\x1b[0m";
        out += "\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}
