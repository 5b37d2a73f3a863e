// Refusals and list locks: a failed open says why, and a list another copy of
// the program holds is refused until it lets go.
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

// ---- Refusals and list locks ----

// Why an open of a name fails: nothing there, or something there that cannot
// be read as a file.
TEST_F(FilesTest, AFailedOpenSaysWhetherTheNameExists) {
    fs::create_directory(B() / "DIR.DOC");
    WriteFile(B() / "LOCKED.DOC", Bytes{1, 2});
    fs::permissions(B() / "LOCKED.DOC", fs::perms::none);
    ASSERT_EQ(::mkfifo((B() / "PIPE.DOC").c_str(), 0600), 0);
    WriteFile(B() / "PLAIN.DOC", Bytes{1});
    const bool root = ::geteuid() == 0; // root reads any file
    const struct {
        const char* name;
        FileStatus status;
        FileRefusal why;
    } cases[] = {
        {"NONE", FileStatus::Failed, FileRefusal::NotFound},
        {"DIR", FileStatus::Failed, FileRefusal::Unreadable},
        {"PIPE", FileStatus::Failed, FileRefusal::Unreadable},
        {"LOCKED", root ? FileStatus::Ok : FileStatus::Failed,
         root ? FileRefusal::None : FileRefusal::Unreadable},
        {"PLAIN", FileStatus::Ok, FileRefusal::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fcb fcb;
        MakeFcb(fcb, 'B', c.name, "DOC");
        FileStatus status = FileStatus::Ok;
        FcbOpen(fcb, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(LastFileRefusal(), c.why);
        FcbAbandon(fcb);
    }
    fs::permissions(B() / "LOCKED.DOC", fs::perms::owner_all);
}

FileStatus OpenList(const char* name, Fcb& fcb, bool create = false) {
    MakeFcb(fcb, 'B', name, "DOC");
    FileStatus status = FileStatus::Ok;
    if (create)
        FcbCreate(fcb, status);
    else
        FcbOpen(fcb, status);
    return status;
}

TEST_F(FilesTest, AListOpenOrBeingCreatedByAnotherCopyIsRefusedUntilItEnds) {
    const Bytes old = {'o', 'l', 'd'};
    WriteFile(B() / "ADDR.DOC", old);
    const struct {
        const char* what;
        const char* name;
        bool create;
        bool kill; // the other copy crashes instead of ending
    } cases[] = {
        {"open by the other", "ADDR", false, false},
        {"being created by the other", "NEW", true, false},
        {"the other crashes", "ADDR", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::OtherCopy other('B', c.name, c.create);
        ASSERT_TRUE(other.held());
        Fcb fcb;
        for (bool create : {false, true}) {
            EXPECT_EQ(OpenList(c.name, fcb, create), FileStatus::Failed);
            EXPECT_EQ(LastFileRefusal(), FileRefusal::InUse);
        }
        // Nor may it be deleted, or renamed, or another renamed to its name.
        FileStatus status = FileStatus::Ok;
        FcbDelete(fcb, status);
        EXPECT_EQ(status, FileStatus::Failed);
        EXPECT_EQ(LastFileRefusal(), c.create ? FileRefusal::None : FileRefusal::InUse);
        Fcb rename;
        MakeFcb(rename, 'B', "ADDR", "DOC");
        std::copy_n(fcb.b.begin() + 1, 11, rename.b.begin() + 17); // ADDR to the other's name
        if (c.create) {
            FcbRename(rename, status);
            EXPECT_EQ(status, FileStatus::Failed);
            EXPECT_EQ(LastFileRefusal(), FileRefusal::InUse);
        }
        // Other lists are free, and this copy may open one list twice.
        Fcb one, two;
        WriteFile(B() / "OTHER.DOC", old);
        EXPECT_EQ(OpenList("OTHER", one), FileStatus::Ok);
        EXPECT_EQ(OpenList("OTHER", two), FileStatus::Ok);
        FcbAbandon(one);
        FcbAbandon(two);

        if (c.kill)
            other.Kill();
        else
            other.End(c.create ? 'c' : 'x');
        ASSERT_EQ(OpenList(c.name, fcb), FileStatus::Ok);
        const Bytes mine = {'M', 'I', 'N', 'E'};
        EXPECT_EQ(ReadFile(B() / (std::string(c.name) + ".DOC")), c.create ? mine : old);
        FcbAbandon(fcb);
    }
    // No lock file is left, and none is ever listed.
    for (const auto& entry : fs::directory_iterator(B()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

} // namespace
} // namespace rx
