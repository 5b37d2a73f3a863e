// Drive directories through searches: only 8.3 names, sorted, matched by
// wildcards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/files_internal.h"
#include "platform/headless.h"
#include "platform/home.h"
#include "platform/sha256.h"
#include "support/files_fixture.h"
#include "support/other_copy.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using namespace test;

// ---- Searches ----

TEST_F(FilesTest, SearchListsOnlyEightThreeFilesSortedByName) {
    // Three of these can be found. The others have a name over eight characters, an extension over
    // three, a dot with nothing after it or before it, or a blank inside the name.
    for (const char* name : {"CC.DOC", "aa.doc", "BB.DOC", "LONGNAME9.DOC", "X.TOOLONG", "Y.DOCX",
                             "E.", ".HIDDEN", "SP ACE.DOC"})
        WriteFile(B() / name, Pattern(3, 0));
    // Replaces the three-byte file by one whose size needs more than one byte.
    WriteFile(B() / "BB.DOC", Pattern(700, 0));
    fs::create_directory(B() / "DD.DOC"); // a directory is no file

    Fcb fcb = Named('B', "????????", "???");
    SearchEntry entry{};
    // Filled with a non-zero pattern so that the comparison of the whole entry shows that the
    // search sets every byte, the zero ones included.
    entry.fill(0x55);
    FileStatus status = FileStatus::Failed;
    FcbSearchFirst(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    SearchEntry expected{};
    // Byte 0 is the drive number, 2 for B. The name and extension follow in bytes 1 to 11,
    // blank-padded and in capitals although the file is aa.doc.
    expected[0] = 2;
    const std::string fields = "AA      DOC";
    std::copy(fields.begin(), fields.end(), expected.begin() + 1);
    // The size starts at byte 29, low byte first; this file has three bytes.
    expected[29] = 3;
    EXPECT_EQ(entry, expected);
    FcbSearchNext(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    // 700 is 188 + 2 * 256, so byte 29 holds 188 and byte 30 holds 2.
    EXPECT_EQ(entry[29] | (entry[30] << 8), 700); // BB.DOC's size
    FcbSearchNext(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    FcbSearchNext(fcb, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);
    // Asking again after the end must fail again, not start the search over.
    FcbSearchNext(fcb, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);

    EXPECT_EQ(SearchNames('B', "????????", "DOC"),
              (std::vector<std::string>{"AA.DOC", "BB.DOC", "CC.DOC"}));
    // A search for the next name without a first one fails as an ended search does.
    Fcb neverSearched = Named('B', "????????", "???");
    FcbSearchNext(neverSearched, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);
}

TEST_F(FilesTest, WildcardsMatchAnyCharacterAndTheAbsenceOfOne) {
    // The lower-case ab.doc must be found as AB.DOC, and ABC has no extension.
    for (const char* name : {"A.DOC", "AB.TXT", "ABC", "BA.DOC", "ABCDEFGH.DOC", "ab.doc"})
        WriteFile(B() / name, Pattern(1, 0));
    const struct {
        const char* name;
        const char* ext;
        std::vector<std::string> found;
    } cases[] = {
        {"A???????", "???", {"A.DOC", "AB.DOC", "AB.TXT", "ABC", "ABCDEFGH.DOC"}},
        {"A?", "DOC", {"A.DOC", "AB.DOC"}},
        {"??", "", {}},
        {"???", "", {"ABC"}},
        {"ab", "doc", {"AB.DOC"}},
        {"Z???????", "???", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.ext);
        FileStatus first = FileStatus::Ok;
        EXPECT_EQ(SearchNames('B', c.name, c.ext, &first), c.found);
        // The first search itself must report that nothing matches, not leave it to an empty
        // result.
        EXPECT_EQ(first, c.found.empty() ? FileStatus::Failed : FileStatus::Ok);
    }
}

} // namespace
} // namespace rx
