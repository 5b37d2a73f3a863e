// The home: where it is, the first home made, shipped files refreshed; and the
// SHA-256 that recognises them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include "platform/program_file_lock.h"
#include "platform/sha256.h"
#include "support/files_fixture.h"
#include "support/other_copy.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using namespace test;

// ---- The home ----

TEST(HomeDirectory, ComesFromTheVariablesInOrder) {
    // ROSTERIX_HOME is taken as it stands, while the other two get a subdirectory added. An empty
    // ROSTERIX_HOME counts as absent, and a relative XDG_DATA_HOME is passed over: "relative" with
    // HOME "/u" gives "/u/.local/share/rosterix".
    const struct {
        const char* rosterixHome;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/r/home", "/x/data", "/u", "/r/home"},
        {nullptr, "/x/data", "/u", "/x/data/rosterix"},
        {"", "/x/data", "/u", "/x/data/rosterix"},
        {nullptr, "relative", "/u", "/u/.local/share/rosterix"},
        {nullptr, nullptr, "/u", "/u/.local/share/rosterix"},
    };
    for (const auto& c : cases) {
        // These objects need names: an unnamed temporary would be destroyed before
        // DefaultHomeDirectory is called.
        const ScopedEnv a("ROSTERIX_HOME", c.rosterixHome);
        const ScopedEnv b("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedEnv d("HOME", c.home);
        EXPECT_EQ(DefaultHomeDirectory(), c.expected);
    }
}

TEST(PrepareHome, MakesTheFirstHomeAndNeverRepairsAnExistingOne) {
    const fs::path root = MakeTempDirectory();
    const fs::path home = root / "deep" / "er" / "home";
    // The home directory is one setting for the whole process, and PrepareHome works on whatever
    // it holds. It is saved here and put back at the end so that later tests find their own home.
    const std::string saved = HomeDirectory();
    SetHomeDirectory(home.string());
    const unsigned char sys[] = {0, 2, 3}, txt[] = {'t', 'x', 't'};
    // The last member marks the files that are refreshed by later versions and listed in the
    // stamp. ROSTERIX.HLP has a null pointer with size zero, so an empty shipped file must still
    // be created.
    const ShippedFile files[] = {{"ROSTERIX.SYS", sys, sizeof sys, false},
                                 {"ROSTERIX.TXT", txt, sizeof txt, true},
                                 {"ROSTERIX.HLP", nullptr, 0, true}};
    // The last two members are the list of digests from earlier versions and its length, empty
    // here.
    const Shipped shipped{files, 3, nullptr, 0};
    std::string error, notice;
    ASSERT_TRUE(PrepareHome(shipped, error, notice)) << error;
    EXPECT_EQ(DirectoryNames(home), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(DirectoryNames(home / "A"),
              (std::vector<std::string>{kShippedStampName, "ROSTERIX.HLP", "ROSTERIX.SYS",
                                        "ROSTERIX.TXT"}));
    EXPECT_EQ(ReadFile(home / "A" / "ROSTERIX.SYS"), Bytes(sys, sys + 3));
    // The stamp is what sha256sum -c reads, and names only the refreshed files.
    const std::string stamp = Sha256Hex(nullptr, 0) + "  ROSTERIX.HLP\n" +
                              Sha256Hex(txt, sizeof txt) + "  ROSTERIX.TXT\n";
    EXPECT_EQ(ReadFile(home / "A" / kShippedStampName), Bytes(stamp.begin(), stamp.end()));
    // No temporary set-up directory may remain beside the finished home.
    EXPECT_EQ(DirectoryNames(home.parent_path()), std::vector<std::string>{"home"});
    EXPECT_EQ(notice, "");

    // On a second start a missing file or drive counts as the user's doing. Even ROSTERIX.TXT,
    // which is a refreshed file, is not brought back.
    fs::remove(home / "A" / "ROSTERIX.TXT");
    fs::remove(home / "B");
    ASSERT_TRUE(PrepareHome(shipped, error, notice)) << error;
    EXPECT_EQ(DirectoryNames(home), std::vector<std::string>{"A"});
    EXPECT_EQ(DirectoryNames(home / "A"),
              (std::vector<std::string>{kShippedStampName, "ROSTERIX.HLP", "ROSTERIX.SYS"}));

    // A folder made for the home before the first run is set up, even after a
    // set-up cut short; a folder holding anything else is left as it is.
    const struct {
        const char* name;
        std::vector<std::string> dirs, files;
        bool setUp;
    } folders[] = {
        {"empty", {}, {}, true},
        {"cut short",
         {"B", ".rosterix-setup-x1", ".rosterix-setup-x1/A"},
         {".rosterix-setup-x1/A/ROSTERIX.SYS"},
         true},
        {"a file of the user's", {}, {"notes.txt"}, false},
        {"a home without drive A", {"B"}, {"B/CLUB.DOC"}, false},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        const fs::path folder = root / "made" / f.name;
        fs::create_directories(folder);
        // Directories come first because the files are written into them.
        for (const std::string& d : f.dirs) fs::create_directories(folder / d);
        for (const std::string& file : f.files) WriteFile(folder / file, Bytes{7});
        const std::vector<std::string> before = DirectoryNames(folder);
        SetHomeDirectory(folder.string());
        ASSERT_TRUE(PrepareHome(shipped, error, notice)) << error;
        if (!f.setUp) {
            // PrepareHome reports success for a folder it leaves alone, so the proof is that the
            // names in it are the same as before.
            EXPECT_EQ(DirectoryNames(folder), before);
            continue;
        }
        // The exact list also shows that the leftover set-up directory is gone. Its ROSTERIX.SYS
        // held the byte 7, so the comparison with sys below shows that the file was made anew and
        // not taken from there.
        EXPECT_EQ(DirectoryNames(folder), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(DirectoryNames(folder / "A"),
                  (std::vector<std::string>{kShippedStampName, "ROSTERIX.HLP", "ROSTERIX.SYS",
                                            "ROSTERIX.TXT"}));
        EXPECT_EQ(ReadFile(folder / "A" / "ROSTERIX.SYS"), Bytes(sys, sys + 3));
    }

    const fs::path notADirectory = root / "file";
    WriteFile(notADirectory, Bytes{1});
    SetHomeDirectory(notADirectory.string());
    // Clearing the text makes sure that the message found below comes from this call.
    error.clear();
    EXPECT_FALSE(PrepareHome(shipped, error, notice));
    EXPECT_NE(error.find("not a directory"), std::string::npos);

    SetHomeDirectory(saved);
    fs::remove_all(root);
}

// A home whose settings hold fewer printers than this version ships gains the
// new ones at the end of its table; its configuration block and its printers
// stay as they are, and a table that is not whole records is left alone.
TEST(PrepareHome, AddsTheNewPrintersAndKeepsTheUserSettings) {
    const fs::path root = MakeTempDirectory();
    const fs::path home = root / "home";
    const fs::path a = home / "A";
    const std::string saved = HomeDirectory();
    SetHomeDirectory(home.string());
    // A settings file is 207 bytes of configuration followed by 74 bytes for each printer: 207 + 5
    // * 74 = 577 bytes for five printers, 651 for six.
    const auto settings = [](char config, int printers, char table) {
        return std::string(207, config) +
               std::string(74 * static_cast<std::size_t>(printers), table);
    };
    const std::string shippedSys = settings('s', 6, 'p');
    // The pointer leads into the caller's string, so shippedSys has to outlive the files table.
    const auto data = [](const std::string& t) {
        return reinterpret_cast<const unsigned char*>(t.data());
    };
    const ShippedFile files[] = {{"ROSTERIX.SYS", data(shippedSys), shippedSys.size(), false},
                                 {"ROSTERIX.TXT", data(shippedSys), 0, true},
                                 {"ROSTERIX.HLP", data(shippedSys), 0, true}};
    std::string error, notice;
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    // The user's letters differ from the shipped ones, so the result shows where each byte came
    // from: 577 bytes of the user's, then one shipped record of 74.
    const std::string mine = settings('u', 5, 'q');
    WriteFile(a / "ROSTERIX.SYS", Bytes(mine.begin(), mine.end()));
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    const Bytes now = ReadFile(a / "ROSTERIX.SYS");
    EXPECT_EQ(std::string(now.begin(), now.end()), mine + std::string(74, 'p'));
    EXPECT_EQ(notice, "Rosterix: printer 6 of this version added to ROSTERIX.SYS in " + a.string() +
                          "; your settings are kept.\n");
    // The table now has all six printers, so nothing is added. The notice still held the previous
    // text, so this also shows that PrepareHome empties it.
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(notice, "");

    // While another copy holds the lock of the settings file (it is saving
    // them), the printers are left to a later start, and its save kept.
    WriteFile(a / "ROSTERIX.SYS", Bytes(mine.begin(), mine.end()));
    // The first pipe tells the parent that the child has the lock, and the second keeps the child
    // alive until the parent has finished checking. Without them PrepareHome could run before the
    // lock is taken or after it is gone.
    int ready[2] = {-1, -1}, end[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t other = ::fork();
    // The child inherits the home directory set above, so it locks the same settings file. It
    // leaves through _exit, which skips the exit handlers and the buffered output copied from the
    // test process.
    if (other == 0) {
        // The answer is sent even when locking fails, so the parent gets an "n" to report instead
        // of waiting for a byte that never comes.
        const char locked = LockProgramFile("SYS") ? 'y' : 'n';
        (void)!::write(ready[1], &locked, 1);
        // This read blocks, and so holds the lock, until the parent writes its byte.
        char byte = 0;
        (void)!::read(end[0], &byte, 1);
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    // A held lock is not an error: the start succeeds, leaves the file at five printers and says
    // nothing.
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(ReadFile(a / "ROSTERIX.SYS"), Bytes(mine.begin(), mine.end()));
    EXPECT_EQ(notice, "");
    (void)!::write(end[1], "x", 1);
    ::waitpid(other, nullptr, 0);
    for (const int fd : {ready[0], ready[1], end[0], end[1]}) ::close(fd);
    // The child has been waited for and its lock went with it, so this start adds the printer that
    // was put off.
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(ReadFile(a / "ROSTERIX.SYS"), Bytes(now.begin(), now.end()));

    // One byte more makes 578, and the 371 bytes behind the configuration are not a multiple of
    // 74. The file must then stay the same byte for byte.
    const std::string damaged = mine + "x";
    WriteFile(a / "ROSTERIX.SYS", Bytes(damaged.begin(), damaged.end()));
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(ReadFile(a / "ROSTERIX.SYS"), Bytes(damaged.begin(), damaged.end()));
    SetHomeDirectory(saved);
    fs::remove_all(root);
}

// A home made by one version, started by the next: the catalogue and help are
// replaced where they are as a version shipped them, and nothing else is.
TEST(PrepareHome, ReplacesOnlyTheShippedFilesThatHoldAnOlderShippedVersion) {
    const fs::path root = MakeTempDirectory();
    const fs::path home = root / "home";
    const fs::path a = home / "A";
    const std::string saved = HomeDirectory();
    SetHomeDirectory(home.string());
    struct Version {
        std::string sys, txt, hlp;
    };
    // The table points into the strings of the given Version, which must therefore outlive it.
    // Each call replaces the vector's contents, so files.data() is fetched again for each start.
    const auto make = [](const Version& v, std::vector<ShippedFile>& files) {
        const auto bytes = [](const std::string& s) {
            return reinterpret_cast<const unsigned char*>(s.data());
        };
        files = {{"ROSTERIX.SYS", bytes(v.sys), v.sys.size(), false},
                 {"ROSTERIX.TXT", bytes(v.txt), v.txt.size(), true},
                 {"ROSTERIX.HLP", bytes(v.hlp), v.hlp.size(), true}};
    };
    const auto text = [](const fs::path& p) {
        const Bytes b = ReadFile(p);
        return std::string(b.begin(), b.end());
    };
    const Version v1{"sys-1", "txt-1", "hlp-1"}, v2{"sys-2", "txt-2", "hlp-2"},
        v3{"sys-3", "txt-3", "hlp-3"};
    std::vector<ShippedFile> files;
    std::string error, notice;

    make(v1, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    // Both files still hold what the first version wrote and stamped, so they may be replaced.
    // ROSTERIX.SYS differs from the new one too, but its flag is false.
    make(v2, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.TXT"), "txt-2");
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "hlp-2");
    EXPECT_EQ(text(a / "ROSTERIX.SYS"), "sys-1"); // the user's settings
    EXPECT_EQ(notice, "Rosterix: ROSTERIX.TXT and ROSTERIX.HLP in " + a.string() +
                          " replaced by this version's.\n");
    // A second start of the same version finds its own files in place and has nothing to report.
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(notice, "");

    // Changed by the user, removed, or a link: kept as they are.
    WriteFile(a / "ROSTERIX.HLP", Bytes{'m', 'i', 'n', 'e'});
    fs::remove(a / "ROSTERIX.TXT");
    make(v3, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "mine");
    EXPECT_FALSE(fs::exists(a / "ROSTERIX.TXT"));
    EXPECT_EQ(notice, "");
    // The target holds "txt-2", just what the previous version shipped, so the content alone would
    // allow a replacement; it is the link that rules it out. The target is checked as well, since
    // writing through the link would change it.
    WriteFile(root / "elsewhere", Bytes{'t', 'x', 't', '-', '2'});
    fs::create_symlink(root / "elsewhere", a / "ROSTERIX.TXT");
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_TRUE(fs::is_symlink(a / "ROSTERIX.TXT"));
    EXPECT_EQ(text(root / "elsewhere"), "txt-2");
    // With the link gone, the write below makes a plain file in the home instead of changing the
    // target.
    fs::remove(a / "ROSTERIX.TXT");

    // A home from before the stamp (or with a damaged one): only a file that
    // an earlier version shipped is replaced.
    WriteFile(a / kShippedStampName, Bytes{'x', '\n'});
    WriteFile(a / "ROSTERIX.TXT", Bytes{'t', 'x', 't', '-', '0'});
    // This text was shipped by the second version above, but with the stamp damaged nothing
    // records that, and the list of earlier digests below names only "txt-0". The file is
    // therefore kept.
    WriteFile(a / "ROSTERIX.HLP", Bytes{'h', 'l', 'p', '-', '2'});
    // The length of 5 leaves out the literal's closing zero byte.
    const std::string old = Sha256Hex(reinterpret_cast<const unsigned char*>("txt-0"), 5);
    // The entry borrows the characters of old, which has to stay alive and unchanged during the
    // call.
    const ShippedVersion earlier[] = {{"ROSTERIX.TXT", old.c_str()}};
    ASSERT_TRUE(PrepareHome({files.data(), 3, earlier, 1}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.TXT"), "txt-3");
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "hlp-2");
    EXPECT_EQ(notice, "Rosterix: ROSTERIX.TXT in " + a.string() + " replaced by this version's.\n");

    SetHomeDirectory(saved);
    fs::remove_all(root);
}

TEST(Sha256, MatchesTheStandardDigestsAcrossBlockBoundaries) {
    // SHA-256 adds one marker byte and an 8-byte length, then fills up to blocks of 64. A message
    // of 55 bytes just fits one block (55 + 1 + 8), 56 needs a second, at 63 the marker takes the
    // last byte, and at 64 the padding has a block to itself. A million bytes are exactly 15625
    // blocks.
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const auto* data = reinterpret_cast<const unsigned char*>(c.message.data());
        EXPECT_EQ(Sha256Hex(data, c.message.size()), c.digest) << c.message.size() << " bytes";
    }
}

} // namespace
} // namespace rx
