// Fuzz target: the catalogue, settings and list files as read from disk, in a
// temporary home (libFuzzer). The catalogue word sum is balanced so that the
// structure checks behind it are reached.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "catalogue_sum.h"
#include "lists/open_list.h"
#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/catalogue_text.h"
#include "screen/screen_image.h"
#include "startup/initialise.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"
#include "storage/record_transfer.h"

using namespace rx;

// Takes the first input byte as a choice of file and writes the rest into the temporary home as
// that file, then runs start-up and the code that reads it. The home is made once per process and
// reused, so a file one mode spoils must be put back before another mode relies on it. The console
// and the global field lists are set up again for each input that has at least one byte. Results
// are not compared with anything: a failure shows as a crash or a sanitizer report.
static std::string home;

static void Write(const std::string& path, const uint8_t* d, size_t n) {
    // Opening with "wb" empties the file first, so nothing of a longer earlier input remains; with
    // n = 0 the file is left empty.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (n) std::fwrite(d, 1, n, f);
    std::fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        // A writable array, because mkdtemp puts the final name over the X characters.
        char tmpl[] = "/tmp/rxfuzzXXXXXX";
        home = mkdtemp(tmpl);
        std::string cmd = "mkdir -p " + home + "/A " + home +
                          "/B && cp " ROSTERIX_GEN "/ROSTERIX.* " + home + "/A/";
        if (std::system(cmd.c_str()) != 0) std::abort();
        SetHomeDirectory(home);
        return true;
    }();
    (void)init;
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    data++;
    size--;
    HeadlessReset();
    HeadlessSetExhaustedLimit(1000000);
    InstallCriticalErrorHandler();
    for (FieldList* l : {&NameMap, &ChosenNames}) InitialiseFieldList(*l, kNameCapacity);
    for (FieldList* l : {&LoadBuf, &SaveBuf, &WorkRec, &KeyRec})
        InitialiseFieldList(*l, kValueCapacity);
    if (mode == 0) {
        // A catalogue whose word sum is right: header from the input, then text.
        std::vector<uint8_t> file(512, 0);
        std::vector<uint8_t> text(data, data + size);
        // The sum runs over 16-bit words, so an odd input gets a padding byte. The two zero bytes
        // after it form one more word to hold the correction: 5 input bytes become 8.
        if (text.size() % 2) text.push_back(0);
        text.push_back(0);
        text.push_back(0);
        uint16_t sum = CatalogueWordSum(text.data(), text.size() / 2);
        // The last word was zero while summing, so storing the difference there, low byte first,
        // brings the total to kCatalogueWordSum modulo 65536.
        uint16_t fix = static_cast<uint16_t>(kCatalogueWordSum - sum);
        text[text.size() - 2] = static_cast<uint8_t>(fix);
        text[text.size() - 1] = static_cast<uint8_t>(fix >> 8);
        // The table: offsets taken from the start of the input.
        for (int n = 0; n < 253; ++n) {
            // Scaling by 7 and taking the remainder keeps the offset inside the text: byte 10 with
            // 32 bytes of text gives 70 % 32 = 6. Past the end of the input, n stands in for the
            // byte.
            uint16_t off = static_cast<uint16_t>((2 * n < (int)size ? data[2 * n] : n) * 7 %
                                                 (text.size() ? text.size() : 1));
            // Entry 252 lands on bytes 510 and 511, so the table ends exactly where the 512-byte
            // header does.
            file[6 + 2 * n] = static_cast<uint8_t>(off);
            file[7 + 2 * n] = static_cast<uint8_t>(off >> 8);
        }
        uint16_t L = static_cast<uint16_t>(text.size() - 9);
        file[2] = static_cast<uint8_t>(L);
        file[3] = static_cast<uint8_t>(L >> 8);
        file.insert(file.end(), text.begin(), text.end());
        Write(home + "/A/ROSTERIX.TXT", file.data(), file.size());
        DetectScreen();
        if (InitialiseSystem() && LoadCatalogue()) {
            // All 256 byte values are tried, more than the table's 253 entries, so numbers without
            // an entry are asked for too.
            for (int n = 0; n < 256; ++n) {
                ClearScreen();
                ShowCatalogueText(static_cast<uint8_t>(n));
                ClearBlockArea(static_cast<uint8_t>(n));
                // Queued before the call, so that a wait for a key finds one.
                HeadlessPushKey('x');
                uint16_t k, e;
                ShowMessageWait(static_cast<uint8_t>(n), k, e, AllBytes());
            }
        }
    } else if (mode == 1) {
        Write(home + "/A/ROSTERIX.SYS", data, size);
        DetectScreen();
        InitialiseSystem();
        // Put the good settings back for the other modes.
        std::system(("cp " ROSTERIX_GEN "/ROSTERIX.SYS " + home + "/A/").c_str());
    } else {
        // Mode 0 leaves its own catalogue in the home, and this mode needs one that loads.
        std::system(("cp " ROSTERIX_GEN "/ROSTERIX.TXT " + home + "/A/").c_str());
        DetectScreen();
        if (!InitialiseSystem() || !LoadCatalogue()) return 0;
        Write(home + "/B/FUZZ.DOC", data, size);
        MakeFcb(ListFcb, 'B', "FUZZ", "DOC");
        FileStatus fs;
        FcbOpen(ListFcb, fs);
        if (fs != FileStatus::Ok) return 0;
        ListFcb.setRecordSize(512);
        Status status = Status::CarryOn;
        HeadlessPushKey('x');
        LoadFieldNames(status);
        if (status == Status::Cancelled) {
            FcbAbandon(ListFcb);
            return 0;
        }
        CurrentRecord = 1;
        StartRecordCache();
        const int count = ListHeader.RecordCount();
        // Goes one past the count. With 5 records, 1 to 6 are read, and 3 and 6 are also changed
        // and written back.
        for (int r = 1; r <= count + 1; ++r) {
            CurrentRecord = static_cast<uint16_t>(r);
            ReadRecord(WorkRec);
            if (r % 3 == 0) {
                WorkRec.entry(1).set("changed");
                WriteRecord(WorkRec);
            }
        }
        CloseList();
        FcbAbandon(ListFcb);
    }
    return 0;
}
