// Fuzz target: random key scripts fed to the whole program on the headless
// console (libFuzzer), on a home whose drives hold lists (one kept out of
// order, as a list from elsewhere may be), at a memory size the input chooses.
// After every run each list file must still read cleanly: its size matches its
// record count, every record lies in the file and carries the field names of
// the list's first record, and no shadow copy is left beside it.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "platform/home.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "startup/main_program.h"
#include "storage/field_list.h"
#include "storage/list_file.h"
#include "storage/record_transfer.h"

using namespace rx;

namespace {

using Bytes = std::vector<uint8_t>;

// Plays the input as a key script to the whole program and then inspects the list files it leaves
// behind. PrepareDrives rebuilds the lists for each accepted input, the first byte picks the
// memory size, and the other bytes become keys or whole words. All keys are queued before
// MainProgram starts, with a way out of the program at the end. CheckDrives runs after it returns
// and aborts on the first broken rule, which libFuzzer reports as a crash.
std::string home;
// These drives are emptied and refilled for each run. Drive A holds the program's own files and is
// filled once, so what a run changes there stays for the next.
constexpr const char* kDrives[] = {"B", "C"};

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no bytes, which CheckDrives reports as shorter than a
    // header.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        // The names are gathered before any is returned, so PrepareDrives does not delete files
        // while the directory is still being read.
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    return names;
}

Bytes Record(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    Bytes r(RecordPrefix.begin(), RecordPrefix.end());
    // values must be at least as long as names, since both are indexed by i. The field X with
    // value R1F1 becomes C3 X C3 AE R1F1 C3 AE, five mark bytes besides the text.
    for (std::size_t i = 0; i < names.size(); ++i) {
        r.push_back(kFieldMark);
        r.insert(r.end(), names[i].begin(), names[i].end());
        r.push_back(kFieldMark);
        r.push_back(kValueMark);
        r.insert(r.end(), values[i].begin(), values[i].end());
        r.push_back(kFieldMark);
        r.push_back(kValueMark);
    }
    // Pads with zeros to a full file record. It would also cut a longer one, so the fields must
    // fit.
    r.resize(kFileRecordSize, 0);
    return r;
}

// A list of count records whose record k lies at file record slot[k - 1].
Bytes List(const std::string& name, const std::vector<std::string>& fields, int count, int width,
           const std::vector<int>& slot = {}) {
    Bytes f(kHeaderSize, 0);
    // The name field is blanked first and the name laid over it, so a short name ends in blanks.
    for (int i = 0; i < 40; ++i) f[static_cast<std::size_t>(i)] = ' ';
    for (std::size_t i = 0; i < name.size(); ++i) f[i] = static_cast<uint8_t>(name[i]);
    for (int i = 0; i < 8; ++i) f[static_cast<std::size_t>(HeaderOffset::Blanks2 + i)] = ' ';
    f[HeaderOffset::RecordCount] = static_cast<uint8_t>(count);
    f[HeaderOffset::One] = 1;
    // Data records start at file record 2, so the last of 12 lies at 13.
    f[HeaderOffset::LastInUse] = static_cast<uint8_t>(count + 1);
    f[HeaderOffset::SavedFlag] = 1;
    // Two header records and the data: 12 records make 14 * 512 = 7168 bytes. The file must have
    // its full size before the loop, which copies records into place.
    f.resize(std::size_t(count + 2) * kFileRecordSize, 0);
    for (int k = 1; k <= count; ++k) {
        // Without slots, record k lies at k + 1. Given slots must use 2 to count + 1 once each, or
        // records would overwrite one another and leave gaps.
        const int at = slot.empty() ? k + 1 : slot[static_cast<std::size_t>(k - 1)];
        f[static_cast<std::size_t>(HeaderOffset::RecordTable + k - 1)] = static_cast<uint8_t>(at);
        f[static_cast<std::size_t>(HeaderOffset::PresentFlags + k - 1)] = 1;
        std::vector<std::string> values;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string v = "R" + std::to_string(k) + "F" + std::to_string(i + 1);
            // Pads up to width but never cuts: at width 10 record 12, field 3 is R12F3xxxxx, while
            // at width 1 R1F1 keeps its four characters.
            v.resize(std::max<std::size_t>(v.size(), static_cast<std::size_t>(width)), 'x');
            values.push_back(v);
        }
        const Bytes r = Record(fields, values);
        std::copy(r.begin(), r.end(),
                  f.begin() + static_cast<std::ptrdiff_t>(at) * kFileRecordSize);
    }
    return f;
}

void PrepareDrives() {
    for (const char* drive : kDrives) {
        const std::string dir = home + "/" + drive;
        // Removes lists that the previous run made as well as the standard ones, so a script
        // starts from the same drives.
        for (const std::string& n : Names(dir)) ::unlink((dir + "/" + n).c_str());
    }
    WriteFile(home + "/B/ADDR.DOC", List("ADDR", {"NAME", "STREET", "TOWN"}, 12, 10));
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back("FIELD" + std::to_string(i));
    // Ten fields, the most a record takes. Names of 61 bytes, values of 300 and marks of 50 make
    // 411, within the 422 bytes fields may use.
    WriteFile(home + "/B/BIG.DOC", List("BIG", ten, 40, 30));
    // Record 1 lies at file record 4, record 2 at 2, record 3 at 6, so number and place differ for
    // most records.
    WriteFile(home + "/B/ODD.DOC", List("ODD", {"CODE", "CITY"}, 5, 4, {4, 2, 6, 3, 5}));
    WriteFile(home + "/C/ONE.DOC", List("ONE", {"X"}, 1, 1));
}

[[noreturn]] void Broken(const std::string& file, const char* what) {
    std::fprintf(stderr, "list file %s: %s\n", file.c_str(), what);
    std::abort();
}

// The field names of a record, as the program reads them.
std::vector<std::string> RecordNames(const uint8_t* at) {
    // NameLayout rebuilds the target, so nothing of the previous record's names remains. The
    // target is the program's own NameMap, so this must not run while the program still needs it.
    ParseRecord(ConstRecordBytes(at, kFileRecordSize), NameMap, NameLayout, kNameCapacity);
    std::vector<std::string> names;
    // Copies the text, because the next call overwrites the entries the views point into.
    for (int i = 1; i <= NameMap.count; ++i) names.emplace_back(NameMap.entry(i).value.view());
    return names;
}

void CheckDrives() {
    for (const char* drive : kDrives) {
        const std::string dir = home + "/" + drive;
        for (const std::string& n : Names(dir)) {
            // A name that starts with a dot counts as a shadow copy, whatever its extension; other
            // names without .DOC are passed over.
            if (n.front() == '.') Broken(n, "a shadow copy was left");
            if (n.size() < 4 || n.substr(n.size() - 4) != ".DOC") continue;
            const Bytes f = ReadFile(dir + "/" + n);
            // Must come before the header bytes are read, as a shorter file would be indexed past
            // its end.
            if (f.size() < std::size_t{kHeaderSize}) Broken(n, "shorter than a header");
            const int count = f[HeaderOffset::RecordCount];
            if (count < 1 || count > kMaxRecords) Broken(n, "record count out of range");
            // Together with the range check on each table entry this keeps the record reads inside
            // f: the highest place, count + 1, ends at (count + 2) * 512.
            if (f.size() != std::size_t(count + 2) * kFileRecordSize)
                Broken(n, "size does not match the record count");
            std::vector<std::string> names;
            for (int k = 1; k <= count; ++k) {
                const int at = f[static_cast<std::size_t>(HeaderOffset::RecordTable + k - 1)];
                if (at < 2 || at > count + 1) Broken(n, "a record lies outside the file");
                const std::vector<std::string> these =
                    RecordNames(f.data() + std::size_t(at) * 512);
                // Record 1 in list order sets the names, wherever it lies in the file. Later ones
                // must match in number, order and text.
                if (k == 1) {
                    names = these;
                    if (names.empty()) Broken(n, "the first record has no field names");
                } else if (these != names) {
                    Broken(n, "a record does not carry the list's field names");
                }
            }
            for (int k = count + 1; k <= kMaxRecords; ++k)
                if (f[static_cast<std::size_t>(HeaderOffset::RecordTable + k - 1)] != 0)
                    Broken(n, "record table set beyond the count");
        }
    }
}

// In kKeys a key has either a character in ch or, with ch 0, a scan code in ext.
struct Key {
    uint16_t ch, ext;
};
// Repeated rows make a key more likely, as with Enter, Esc and F10. Bytes are mapped by position
// and table length, so adding or moving a row changes what saved inputs play.
constexpr Key kKeys[] = {
    {'0', 0},
    {'1', 0},
    {'2', 0},
    {'3', 0},
    {'4', 0},
    {'5', 0},
    {'6', 0},
    {'7', 0},
    {'8', 0},
    {'9', 0},
    {'A', 0},
    {'B', 0},
    {'C', 0},
    {'D', 0},
    {'E', 0},
    {'G', 0},
    {'I', 0},
    {'N', 0},
    {'O', 0},
    {'R', 0},
    {'Y', 0},
    {'a', 0},
    {'x', 0},
    {' ', 0},
    {'-', 0},
    {Char::Enter, 0},
    {Char::Enter, 0},
    {Char::Enter, 0},
    {Char::Esc, 0},
    {Char::Esc, 0},
    {Char::Backspace, 0},
    {0, Scan::F1},
    {0, Scan::F2},
    {0, Scan::F3},
    {0, Scan::F4},
    {0, Scan::F5},
    {0, Scan::F6},
    {0, Scan::F7},
    {0, Scan::F8},
    {0, Scan::F9},
    {0, Scan::F10},
    {0, Scan::F10},
    {0, Scan::Home},
    {0, Scan::End},
    {0, Scan::Up},
    {0, Scan::Down},
    {0, Scan::Left},
    {0, Scan::Right},
    {0, Scan::PgUp},
    {0, Scan::PgDn},
    {0, Scan::Ins},
    {0, Scan::Del},
    {0, Scan::CtrlEnd},
    {0, Scan::CtrlHome},
    {0, Scan::Alt1},
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
// Whole words, so that scripts reach the lists on the drives.
constexpr std::string_view kWords[] = {"ADDR\r", "BIG\r", "ODD\r", "ONE\r", "NEW\r", "C\r"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

// 150 is listed twice and so gets two of the five remainders. A first byte of 7 gives 7 % 5 = 2,
// which is 160.
constexpr unsigned kMemory[] = {150, 150, 160, 200, kDefaultMachineMemoryKb};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        char pattern[] = "/tmp/rxkeysXXXXXX";
        home = ::mkdtemp(pattern);
        const std::string cmd = "mkdir -p " + home + "/A " + home + "/B " + home + "/C && cp " +
                                ROSTERIX_GEN "/ROSTERIX.* " + home + "/A/";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return true;
    }();
    (void)ready;
    // The first byte is needed for the memory size; the upper bound keeps a script to 599 bytes.
    if (size < 1 || size > 600) return 0;
    PrepareDrives();
    SetHomeDirectory(home);
    SetMachineMemoryKb(kMemory[data[0] % (sizeof kMemory / sizeof kMemory[0])]);
    HeadlessReset();
    HeadlessPushScan(Scan::F1); // leave the opening screen
    for (std::size_t i = 1; i < size; ++i) {
        const uint8_t b = data[i];
        // The top 16 byte values stand for words, the rest for single keys: FB gives 11 % 6 = 5,
        // the word C and Enter, while 100 gives 100 % 55 = 45, the Down key.
        if (b >= 0xF0) {
            HeadlessPushText(kWords[(b - 0xF0) % kWordCount]);
        } else {
            const Key k = kKeys[b % kKeyCount];
            HeadlessPushKey(k.ch, k.ext);
        }
    }
    // Then back out to the main menu and leave the program, a few times over
    // in case a field took some of these keys.
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 12; ++i) HeadlessPushKey(Char::Esc);
        HeadlessPushText("7\r2\r");
    }
    HeadlessSetExhaustedLimit(200);
    MainProgram();
    CheckDrives();
    return 0;
}
