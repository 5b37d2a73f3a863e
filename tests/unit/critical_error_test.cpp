// Critical errors of the file layer: a drive that is not ready, injected
// faults, guarded transfers, the standard-output prompt and the handler.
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

// ---- Critical errors ----

TEST_F(FilesTest, ADriveThatIsNotReadyGives7FhOrSucceedsOnceCured) {
    // Drive C has no folder yet, which counts as not ready, code 02h. The open is unguarded, so a
    // give-up ends it at once.
    Fcb open = Named('C', "X", "DOC");
    EXPECT_EQ(Open(open), FileStatus::CriticalError);
    EXPECT_EQ(dialogue.calls, 1);
    EXPECT_EQ(dialogue.pendingSeen, std::vector<uint16_t>{0x02});
    EXPECT_EQ(dialogue.guardedSeen, std::vector<uint16_t>{0});
    EXPECT_EQ(CriticalPendingCode, kNoCriticalError);

    // Every status-returning call meets the same dialogue once.
    const std::function<FileStatus()> calls[] = {
        [] {
            Fcb f = Named('C', "X", "DOC");
            return Create(f);
        },
        [] {
            Fcb f = Named('C', "X", "DOC");
            return Delete(f);
        },
        [] {
            Fcb f = Named('C', "X", "DOC");
            // The new name goes in at byte 17 as 11 characters: Y padded with spaces to 8, then
            // the extension DOC.
            const std::string_view to = "Y       DOC";
            std::copy(to.begin(), to.end(), f.b.begin() + 17);
            FileStatus s{};
            FcbRename(f, s);
            return s;
        },
        [] {
            // Even a search that matches every name must report the drive's error, not merely that
            // nothing was found.
            Fcb f = Named('C', "????????", "???");
            SearchEntry e{};
            FileStatus s{};
            FcbSearchFirst(f, e, s);
            return s;
        },
    };
    for (const auto& call : calls) {
        // A fresh script sets the count back to 0, so each call is checked for exactly one
        // dialogue of its own.
        dialogue = DialogueScript{};
        EXPECT_EQ(call(), FileStatus::CriticalError);
        EXPECT_EQ(dialogue.calls, 1);
    }

    dialogue = DialogueScript{};
    dialogue.otherwise = CriticalAnswer::Retry;
    // The folder and the file appear while the dialogue is being answered, so the retry that
    // follows finds both.
    dialogue.onCall = [this] {
        fs::create_directory(home_ / "C");
        WriteFile(home_ / "C" / "X.DOC", Pattern(4, 0));
    };
    Fcb cured = Named('C', "X", "DOC");
    EXPECT_EQ(Open(cured), FileStatus::Ok);
    EXPECT_EQ(dialogue.calls, 1);
    // Drives are numbered from A = 1, so C is 3.
    EXPECT_EQ(cured.b[0], 3);
    EXPECT_EQ(Close(cured), FileStatus::Ok);
}

TEST_F(FilesTest, EachFaultOnACreateActsAsItsError) {
    const struct {
        FaultKind kind;
        FileStatus status;
        int dialogues;
        uint16_t code;
    } cases[] = {
        {FaultKind::NotReady, FileStatus::CriticalError, 1, 0x02},
        {FaultKind::WriteProtected, FileStatus::CriticalError, 1, 0x00},
        {FaultKind::DiskFull, FileStatus::Failed, 0, 0}, // no room in the directory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        dialogue = DialogueScript{};
        HeadlessFailFileCall(1, c.kind, false);
        Fcb fcb = Named('B', "NEW", "DOC");
        EXPECT_EQ(Create(fcb), c.status);
        EXPECT_EQ(dialogue.calls, c.dialogues);
        // Without a dialogue pendingSeen is empty, so its first element may be read only in the
        // cases that expect one.
        if (c.dialogues == 1) {
            EXPECT_EQ(dialogue.pendingSeen[0], c.code);
        }
        // The create failed, so there is no open file to close, and the directory must not keep a
        // trace of the name.
        EXPECT_EQ(Close(fcb), FileStatus::Failed);
        EXPECT_TRUE(DirectoryNames(B()).empty());
    }
}

TEST_F(FilesTest, AGuardedTransferRetriesAGiveUpUntilAbandoned) {
    const Bytes old = Pattern(512, 3);
    WriteFile(B() / "LIST.DOC", old);
    Fcb fcb = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(fcb), FileStatus::Ok);
    fcb.setRecordSize(512);
    // The script's default answer is to give up, but a guarded transfer turns that into a retry.
    // The fault strikes once, so the second attempt reads the block.
    HeadlessFailFileCall(1, FaultKind::NotReady, false);
    // The filler differs from the file's contents, so a read that delivered nothing cannot pass
    // the comparison.
    Bytes buffer(512, 0xEE);
    BlockRead(fcb, buffer.data(), 1);
    EXPECT_EQ(buffer, old);
    EXPECT_EQ(dialogue.calls, 1);
    EXPECT_EQ(dialogue.guardedSeen, std::vector<uint16_t>{1});
    EXPECT_EQ(CriticalGuardedFlag, 0);

    // Give up twice (retried), then abandon: nothing more happens, the close reports it.
    dialogue = DialogueScript{};
    // The fault persists: two give-ups each lead to another attempt, and the third dialogue
    // abandons the write, which makes 3 calls.
    dialogue.answers = {CriticalAnswer::GiveUp, CriticalAnswer::GiveUp, CriticalAnswer::Abandon};
    HeadlessFailFileCall(1, FaultKind::DiskFull, true);
    const Bytes fresh = Pattern(512, 4);
    // Set to 0 so that the check below shows that an abandoned write does not move the position
    // on.
    fcb.setRandomRecord(0);
    BlockWrite(fcb, fresh.data(), 1);
    EXPECT_EQ(dialogue.calls, 3);
    EXPECT_EQ(fcb.randomRecord(), 0u);
    // With the fault gone, only the block's own failed state can stop the second write.
    HeadlessClearFaults();
    BlockWrite(fcb, fresh.data(), 1); // the block has failed: no further transfer
    EXPECT_EQ(dialogue.calls, 3);
    EXPECT_EQ(Close(fcb), FileStatus::CriticalError);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_FALSE(HasShadow(B()));
}

TEST_F(FilesTest, TheStandardOutputPromptNamesTheDriveAndTheProblem) {
    // With no dialogue installed, the handler asks on standard output instead.
    InstallCriticalErrorHandler(nullptr);
    // 27 is Esc, which gives up.
    HeadlessPushKey(27);
    Fcb missing = Named('C', "X", "DOC");
    EXPECT_EQ(Open(missing), FileStatus::CriticalError);
    EXPECT_NE(HeadlessStandardOutput().find(
                  "Drive C: is not ready. Press any key to retry, Esc to cancel."),
              std::string::npos);

    // Any other key retries; with no keyboard left, an unguarded call gives up.
    HeadlessPushKey('r');
    // The fault persists, so r uses up the only key on one retry; the next prompt finds no key and
    // the create gives up.
    HeadlessFailFileCall(1, FaultKind::WriteProtected, true);
    Fcb create = Named('B', "NEW", "DOC");
    EXPECT_EQ(Create(create), FileStatus::CriticalError);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_NE(HeadlessStandardOutput().find("Drive B: is write-protected."), std::string::npos);
    HeadlessClearFaults();

    // With no keyboard a guarded transfer is abandoned rather than retried for ever.
    const Bytes old = Pattern(512, 5);
    WriteFile(B() / "LIST.DOC", old);
    Fcb fcb = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(fcb), FileStatus::Ok);
    HeadlessFailFileCall(1, FaultKind::DiskFull, true);
    // The record size is not set here, so the default of 128 bytes holds and 4 records make up the
    // 512 bytes. The temporary pattern lives until the call returns.
    BlockWrite(fcb, Pattern(512, 6).data(), 4);
    HeadlessClearFaults();
    EXPECT_NE(HeadlessStandardOutput().find("Drive B: cannot be written"), std::string::npos);
    EXPECT_EQ(Close(fcb), FileStatus::CriticalError);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
}

// A pending error is ignored without a dialogue, and code 0 counts as pending, since
// kNoCriticalError is a different value. Otherwise the answer decides. Retry clears the code.
// Giving up leaves 0Bh pending when unguarded, but retries when guarded. Abandon takes effect only
// in a guarded transfer and acts like giving up elsewhere.
TEST(CriticalErrorHandler, FollowsTheSixSteps) {
    const struct {
        uint16_t pending;
        uint16_t guarded;
        CriticalAnswer answer;
        CriticalAction action;
        uint16_t pendingAfter;
        int dialogues;
    } cases[] = {
        {0x02, 0, CriticalAnswer::Retry, CriticalAction::Ignore, 0x02, 0}, // already pending
        {0x00, 1, CriticalAnswer::Retry, CriticalAction::Ignore, 0x00, 0}, // the drive probe
        {kNoCriticalError, 0, CriticalAnswer::Retry, CriticalAction::Retry, kNoCriticalError, 1},
        {kNoCriticalError, 0, CriticalAnswer::GiveUp, CriticalAction::Ignore, 0x0B, 1},
        {kNoCriticalError, 1, CriticalAnswer::GiveUp, CriticalAction::Retry, kNoCriticalError, 1},
        {kNoCriticalError, 1, CriticalAnswer::Abandon, CriticalAction::Abandon, kNoCriticalError,
         1},
        {kNoCriticalError, 0, CriticalAnswer::Abandon, CriticalAction::Ignore, 0x0B, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending << " guarded " << c.guarded
                                        << " answer " << static_cast<int>(c.answer));
        dialogue = DialogueScript{};
        dialogue.otherwise = c.answer;
        InstallCriticalErrorHandler(ScriptedDialogue);
        // The handler reads and changes these two globals, so every case sets both just before the
        // call.
        CriticalPendingCode = c.pending;
        CriticalGuardedFlag = c.guarded;
        EXPECT_EQ(CriticalErrorHandler(CriticalCode::ReadFault), c.action);
        EXPECT_EQ(CriticalPendingCode, c.pendingAfter);
        EXPECT_EQ(dialogue.calls, c.dialogues);
        if (c.dialogues == 1) {
            // The code has to be stored before the dialogue runs, because the dialogue takes the
            // cause from it.
            EXPECT_EQ(dialogue.pendingSeen[0], 0x0B);
        }
    }
    // This test has no fixture to clean up after it. The last case leaves 0Bh pending, which would
    // silence the dialogue in later tests.
    CriticalGuardedFlag = 0;
    ClearCriticalError();
    InstallCriticalErrorHandler(nullptr);
}

} // namespace
} // namespace rx
