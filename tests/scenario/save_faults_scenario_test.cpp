// Saves that meet a drive's folder going away and coming back, or a folder
// that cannot be flushed after the new list is in place: the save lands, and
// what the user is told matches what is on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/critical_error.h"
#include "platform/fcb.h"
#include "platform/file_routines.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "startup/command_line.h"
#include "support/free_sectors.h"
#include "support/list_fixture.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using test::Bytes;
using test::ListFileBytes;
using Records = std::vector<std::vector<std::string>>;
namespace fs = std::filesystem;

constexpr const char* kOld = "01-02-03";

Records Numbered(int n, const std::string& tag) {
    Records records;
    for (int k = 1; k <= n; ++k) records.push_back({tag + std::to_string(k), "x"});
    return records;
}

Bytes List(const std::string& name, const Records& records, const char* updated = kOld) {
    return ListFileBytes(name, kOld, updated, {"NAME", "TOWN"}, records);
}

bool AnyScreenShowsBlock(uint8_t block) {
    for (const std::string& screen : HeadlessScreensAtReads())
        if (test::ScreenShowsBlock(screen, block)) return true;
    return false;
}

uint32_t FakeFree(int) {
    return 1000;
}

class SaveFaultsScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        s.Press(Scan::F1); // leave the opening screen
        today = test::HeaderDateToday();
    }
    void TearDown() override {
        SetFileFaultHook(nullptr);
        HeadlessClearFaults();
    }

    test::TestHome home;
    test::FreeSectorStandIn standIn{FakeFree};
    test::Session s;
    std::string today;
};

// The folder of drive B is removed while the save's first file call is made,
// and put back (a new folder, the list as it was in it) before the retry.
struct FolderGone {
    const test::TestHome* home = nullptr;
    Bytes list;
    std::size_t removeAtKeysLeft = 0; // the keys left when the save begins
    bool removed = false, restored = false;
};
FolderGone gone;

FaultKind RemoveThenRestore() {
    const std::size_t left = HeadlessKeysLeft();
    const fs::path folder = gone.home->drive('B');
    if (!gone.removed && left == gone.removeAtKeysLeft) {
        fs::remove_all(folder);
        gone.removed = true;
    } else if (gone.removed && !gone.restored && left < gone.removeAtKeysLeft) {
        fs::create_directory(folder);
        gone.home->write('B', "AA.DOC", gone.list);
        gone.restored = true;
    }
    return FaultKind::None;
}

TEST_F(SaveFaultsScenario, ARetryAfterTheFolderWasPutBackSavesTheList) {
    const Bytes list = List("AA", Numbered(3, "r"));
    home.write('B', "AA.DOC", list);
    s.Type("4\r1\raa\r\r"); // change records of AA
    s.Press(Scan::F6);      // every field
    s.Press(Scan::F10);
    s.Type("new");
    s.Press(Scan::F10);
    const std::size_t saveFrom = s.Mark();
    s.Type("x"); // the not-ready pop-up: the folder is back, try again
    s.Type("6\r7\r2\r");
    gone = FolderGone{&home, list, s.Mark() - saveFrom};
    SetFileFaultHook(RemoveThenRestore);
    s.RunProgram();
    ASSERT_TRUE(gone.removed && gone.restored);
    EXPECT_NE(s.At(saveFrom).find("The disk or the printer is not ready."), std::string::npos)
        << s.At(saveFrom);
    Records want = Numbered(3, "r");
    want[0][0] = "new";
    EXPECT_EQ(home.read('B', "AA.DOC"), List("AA", want, today.c_str()));
    EXPECT_FALSE(AnyScreenShowsBlock(140));
}

// The folder goes away and comes back after the first write made the shadow
// in it: the retry of the close makes the shadow again in the new folder,
// with every byte written before.
const test::TestHome* restoring = nullptr;
CriticalAnswer PutTheFolderBack() {
    fs::create_directory(restoring->drive('B'));
    return CriticalAnswer::Retry;
}

TEST_F(SaveFaultsScenario, AShadowBegunInARemovedFolderIsBegunAgainInTheNewOne) {
    home.write('B', "KEPT.DOC", std::vector<uint8_t>(256, 'o'));
    Fcb fcb;
    bool ok = false;
    OpenNamedFile(fcb, false, ok, "DOC", 'B', "KEPT");
    ASSERT_TRUE(ok);
    fcb.setRecordSize(128);
    fcb.setRandomRecord(1);
    const std::vector<uint8_t> record(128, 'n');
    BlockWrite(fcb, record.data(), 1); // the shadow, in the folder about to go
    fs::remove_all(home.drive('B'));
    restoring = &home;
    InstallCriticalErrorHandler(PutTheFolderBack);
    FileStatus status = FileStatus::Failed;
    FcbClose(fcb, status);
    InstallCriticalErrorHandler();
    EXPECT_EQ(status, FileStatus::Ok);
    std::vector<uint8_t> want(256, 'n');
    std::fill_n(want.begin(), 128, uint8_t{'o'});
    EXPECT_EQ(home.read('B', "KEPT.DOC"), want);
    s.Type("7\r2\r");
    s.RunProgram();
}

// The same, with the close's first attempt failing before the shadow was
// completed (not ready): the shadow begun again holds what was written, and
// the retry completes it from the list with every byte the writes left alone.
TEST_F(SaveFaultsScenario, AShadowMovedBeforeItWasCompletedKeepsTheBytesNotWritten) {
    home.write('B', "KEPT.DOC", std::vector<uint8_t>(384, 'o'));
    Fcb fcb;
    bool ok = false;
    OpenNamedFile(fcb, false, ok, "DOC", 'B', "KEPT");
    ASSERT_TRUE(ok);
    fcb.setRecordSize(128);
    fcb.setRandomRecord(1);
    const std::vector<uint8_t> record(128, 'n');
    BlockWrite(fcb, record.data(), 1); // gathered, not yet in the shadow's file
    fs::remove_all(home.drive('B'));
    restoring = &home;
    InstallCriticalErrorHandler(PutTheFolderBack);
    HeadlessFailFileCall(1, FaultKind::NotReady, false);
    FileStatus status = FileStatus::Failed;
    FcbClose(fcb, status);
    InstallCriticalErrorHandler();
    EXPECT_EQ(status, FileStatus::Ok);
    std::vector<uint8_t> want(384, 'o');
    std::fill_n(want.begin() + 128, 128, uint8_t{'n'});
    EXPECT_EQ(home.read('B', "KEPT.DOC"), want);
    s.Type("7\r2\r");
    s.RunProgram();
}

// Only the flush of the folder after the rename fails, every time it is
// tried: each function says that its work is saved but not confirmed, never
// that nothing changed, and the files are the new ones.
TEST_F(SaveFaultsScenario, ASaveWhoseFolderFlushFailsIsSavedAndSaysSo) {
    const Records three = Numbered(3, "r");
    Records changed = three;
    changed[0][0] = "new";
    Records appended = three;
    for (const auto& r : Numbered(2, "b")) appended.push_back(r);
    const struct Case {
        const char* function;
        std::string keys; // \x01: F6 and F10, every field into the form; \x02: F10
        const char* file;
        Bytes want;
    } cases[] = {
        {"change records", "4\r1\raa\r\r\x01new\x02", "AA.DOC", List("AA", changed, today.c_str())},
        {"append", "5\r2\raa\rbb\r\r", "AA.DOC", List("AA", appended)},
        {"copy", "5\r4\raa\rcc\r\r", "CC.DOC", List("CC", three)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        for (const auto& e : fs::directory_iterator(home.drive('B'))) fs::remove(e.path());
        home.write('B', "AA.DOC", List("AA", three));
        home.write('B', "BB.DOC", List("BB", Numbered(2, "b")));
        HeadlessReset();
        test::Session run;
        run.Press(Scan::F1);
        for (const char k : c.keys) {
            if (k == '\x01') {
                run.Press(Scan::F6);
                run.Press(Scan::F10);
            } else if (k == '\x02') {
                run.Press(Scan::F10);
            } else {
                run.Type(std::string(1, k));
            }
        }
        const std::size_t after = run.Mark();
        run.Type("x");         // the message: any key
        run.Type("6\r7\r2\r"); // back to the main menu, leave
        HeadlessFailFileCall(1, FaultKind::FolderFlush, true);
        run.RunProgram();
        HeadlessClearFaults();
        EXPECT_TRUE(test::ScreenShowsBlock(run.At(after), 216));
        EXPECT_FALSE(AnyScreenShowsBlock(140));
        EXPECT_EQ(test::FirstDifference(home.read('B', c.file), c.want), "same");
    }
}

// The close tries the folder's flush again: one that fails once is confirmed.
TEST_F(SaveFaultsScenario, AFolderFlushThatFailsOnceIsTriedAgain) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "fails every time" : "fails once");
        Fcb fcb;
        MakeFcb(fcb, 'B', "ONCE", "DOC");
        FileStatus status = FileStatus::Failed;
        FcbCreate(fcb, status);
        ASSERT_EQ(status, FileStatus::Ok);
        const std::vector<uint8_t> record(128, 'r');
        BlockWrite(fcb, record.data(), 1);
        HeadlessFailFileCall(1, FaultKind::FolderFlush, persistent);
        FcbClose(fcb, status);
        HeadlessClearFaults();
        EXPECT_EQ(status, FileStatus::Ok);
        EXPECT_EQ(FcbCloseUnconfirmed(), persistent);
        EXPECT_EQ(home.read('B', "ONCE.DOC"), record);
    }
    s.Type("7\r2\r");
    s.RunProgram();
}

TEST_F(SaveFaultsScenario, AnImportWhoseFolderFlushFailsEndsWellWithAWarning) {
    const fs::path csv = home.root() / "club.csv";
    {
        std::FILE* f = std::fopen(csv.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("name,town\nAnn,Leeds\n", f);
        std::fclose(f);
    }
    HeadlessFailFileCall(1, FaultKind::FolderFlush, true);
    const std::string path = csv.string();
    const char* argv[] = {"rosterix", "import", path.c_str()};
    ::testing::internal::CaptureStderr();
    const int code = RunCommandLine(3, argv, [](std::string&) { return true; });
    const std::string said = ::testing::internal::GetCapturedStderr();
    HeadlessClearFaults();
    EXPECT_EQ(code, 0) << said;
    EXPECT_NE(said.find("warning: the list is saved, but the disk could not confirm"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(home.drive('B') / "CLUB.DOC"));
}

} // namespace
} // namespace rx
