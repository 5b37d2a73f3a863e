// Shadow copies: writes stay in an unlisted shadow until the close commits it,
// an abandon drops it, stale shadows are swept, a fault leaves the old or the
// new content.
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

// ---- Files never left half-written ----

TEST_F(FilesTest, WritesStayInAnUnlistedShadowUntilTheClose) {
    const Bytes old = Pattern(1024, 1), fresh = Pattern(1024, 2);
    WriteFile(B() / "LIST.DOC", old);
    Fcb writer = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(writer), FileStatus::Ok);
    writer.setRecordSize(512);
    BlockWrite(writer, fresh.data(), 2);

    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_TRUE(HasShadow(B()));
    EXPECT_EQ(SearchNames('B', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
    Fcb reader = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(reader), FileStatus::Ok);
    Bytes seen(1024);
    ReadBytesAt(reader, seen.data(), 0, 1024);
    EXPECT_EQ(seen, old);
    ReadBytesAt(writer, seen.data(), 0, 1024); // the writer reads its own writes
    EXPECT_EQ(seen, fresh);
    EXPECT_EQ(Close(reader), FileStatus::Ok);

    ASSERT_EQ(Close(writer), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), fresh);
    EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"LIST.DOC"});
}

TEST_F(FilesTest, ACloseAfterOnlyReadingLeavesTheFileUntouched) {
    const Bytes old = Pattern(600, 4);
    WriteFile(B() / "READ.DOC", old);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(B() / "READ.DOC", stamp);
    Fcb fcb = Named('B', "READ", "DOC");
    ASSERT_EQ(Open(fcb), FileStatus::Ok);
    Bytes buffer(1024);
    BlockRead(fcb, buffer.data(), 8);
    ASSERT_EQ(Close(fcb), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "READ.DOC"), old);
    EXPECT_EQ(fs::last_write_time(B() / "READ.DOC"), stamp);
    EXPECT_FALSE(HasShadow(B()));
}

TEST_F(FilesTest, WritingWhatTheFileHoldsMakesNoShadowAndNoCommit) {
    const Bytes old = Pattern(1536, 5);
    WriteFile(B() / "SAME.DOC", old);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(B() / "SAME.DOC", stamp);
    Fcb fcb = Named('B', "SAME", "DOC");
    ASSERT_EQ(Open(fcb), FileStatus::Ok);
    fcb.setRecordSize(512);
    fcb.setRandomRecord(1);
    BlockWrite(fcb, old.data() + 512, 2);
    EXPECT_FALSE(HasShadow(B()));
    EXPECT_EQ(fcb.randomRecord(), 3u);
    fcb.setRandomRecord(3);
    BlockWrite(fcb, nullptr, 0); // a cut where the file ends
    EXPECT_FALSE(HasShadow(B()));
    ASSERT_EQ(Close(fcb), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "SAME.DOC"), old);
    EXPECT_EQ(fs::last_write_time(B() / "SAME.DOC"), stamp);

    // One byte different, or a write past the end, is a write.
    for (const bool pastTheEnd : {false, true}) {
        SCOPED_TRACE(pastTheEnd ? "past the end" : "one byte");
        Bytes changed(old.begin(), old.begin() + 1024);
        if (!pastTheEnd) changed[700] ^= 1;
        Fcb writer = Named('B', "SAME", "DOC");
        ASSERT_EQ(Open(writer), FileStatus::Ok);
        writer.setRecordSize(512);
        writer.setRandomRecord(pastTheEnd ? 3 : 0);
        BlockWrite(writer, changed.data(), 2);
        EXPECT_TRUE(HasShadow(B()));
        ASSERT_EQ(Close(writer), FileStatus::Ok);
        Bytes expected = old;
        if (pastTheEnd)
            expected.insert(expected.end(), changed.begin(), changed.end());
        else
            expected[700] ^= 1;
        EXPECT_EQ(ReadFile(B() / "SAME.DOC"), expected);
        WriteFile(B() / "SAME.DOC", old);
    }
}

// The shadow holds only what was written; reads see the file under the
// writes, and the close copies in the rest. Each script of writes, cuts and
// reads is checked against the same operations on a plain byte model.
TEST_F(FilesTest, AShadowHoldingOnlyTheWritesReadsAndCommitsAsTheWholeFile) {
    struct Step {
        char op; // 'w' write records, 'c' cut at the record, 'r' read and compare
        uint32_t record;
        uint16_t count;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } scripts[] = {
        {"every record rewritten", {{'w', 0, 4}, {'w', 4, 4}, {'r', 0, 8}}},
        {"a middle record", {{'w', 3, 1}, {'r', 2, 3}, {'r', 0, 8}}},
        {"writes that meet", {{'w', 1, 1}, {'w', 3, 1}, {'w', 2, 1}, {'r', 0, 6}}},
        {"overlapping writes", {{'w', 2, 3}, {'w', 1, 2}, {'w', 4, 2}, {'r', 0, 8}}},
        {"cut short", {{'w', 1, 1}, {'c', 4, 0}, {'r', 0, 8}}},
        {"cut, then written past the cut",
         {{'w', 5, 2}, {'c', 3, 0}, {'w', 6, 1}, {'r', 2, 6}, {'r', 0, 8}}},
        {"grown past the end", {{'w', 7, 3}, {'r', 5, 6}}},
        {"cut to nothing and written again", {{'c', 0, 0}, {'w', 1, 1}, {'r', 0, 4}}},
        // Writes that follow one another are gathered before they reach the shadow.
        {"gathered writes read in their middle",
         {{'w', 1, 2}, {'w', 3, 2}, {'r', 2, 2}, {'w', 5, 1}, {'r', 0, 8}}},
        {"gathered writes cut inside", {{'w', 2, 2}, {'w', 4, 2}, {'c', 3, 0}, {'r', 0, 8}}},
        {"gathered writes cut at their end and gone on with",
         {{'w', 2, 2}, {'c', 4, 0}, {'w', 4, 1}, {'r', 0, 8}}},
        {"written again inside gathered writes",
         {{'w', 1, 3}, {'w', 4, 2}, {'w', 2, 1}, {'r', 1, 5}, {'r', 0, 8}}},
        {"gathered writes inside a range written before",
         {{'w', 0, 2}, {'w', 4, 4}, {'w', 2, 1}, {'w', 3, 1}, {'r', 1, 6}, {'r', 0, 8}}},
    };
    constexpr std::size_t kRecord = 128;
    const Bytes old = Pattern(6 * kRecord + 40, 6); // a partial last record
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        WriteFile(B() / "PART.DOC", old);
        Bytes model = old;
        Fcb fcb = Named('B', "PART", "DOC");
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        fcb.setRecordSize(kRecord);
        uint8_t fill = 0x40;
        for (const Step& step : script.steps) {
            const std::size_t at = step.record * kRecord;
            fcb.setRandomRecord(step.record);
            if (step.op == 'w') {
                Bytes data(step.count * kRecord, ++fill);
                BlockWrite(fcb, data.data(), step.count);
                if (model.size() < at + data.size()) model.resize(at + data.size(), 0);
                std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(at));
            } else if (step.op == 'c') {
                BlockWrite(fcb, nullptr, 0);
                model.resize(at, 0);
            } else {
                Bytes seen(step.count * kRecord, 0xEE);
                BlockRead(fcb, seen.data(), step.count);
                // Records past the end are not delivered; a partial one ends in zeros.
                const std::size_t end = std::min(model.size(), at + seen.size());
                const std::size_t delivered =
                    end > at ? (end - at + kRecord - 1) / kRecord * kRecord : 0;
                Bytes expected(model.begin() + static_cast<long>(std::min(at, model.size())),
                               model.begin() + static_cast<long>(end));
                expected.resize(delivered, 0);
                expected.resize(seen.size(), 0xEE);
                EXPECT_EQ(seen, expected) << "read at record " << step.record;
            }
        }
        EXPECT_EQ(fcb.fileSize(), model.size());
        ASSERT_EQ(Close(fcb), FileStatus::Ok);
        EXPECT_EQ(ReadFile(B() / "PART.DOC"), model);
        EXPECT_FALSE(HasShadow(B()));
    }
}

// A create tells what its name carried: nothing, a file (in any spelling),
// or something else.
TEST_F(FilesTest, ACreateTellsWhatItsNameCarried) {
    WriteFile(B() / "KEEP.DOC", Pattern(512, 6));
    WriteFile(B() / "lower.doc", Pattern(512, 6));
    fs::create_directory(B() / "FOLDER.DOC");
    const struct {
        const char* name;
        CreatedOver over;
    } cases[] = {{"FRESH", CreatedOver::Nothing},
                 {"KEEP", CreatedOver::File},
                 {"LOWER", CreatedOver::File},
                 {"FOLDER", CreatedOver::Other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fcb fcb = Named('B', c.name, "DOC");
        ASSERT_EQ(Create(fcb), FileStatus::Ok);
        EXPECT_EQ(FcbCreatedOver(fcb), c.over);
        FcbAbandon(fcb);
    }
}

TEST_F(FilesTest, AbandonAndCreateKeepTheOriginalUntilACommit) {
    const Bytes old = Pattern(512, 6), fresh = Pattern(512, 7);
    // Create over an existing file, write, abandon: the old file stays.
    WriteFile(B() / "KEEP.DOC", old);
    Fcb over = Named('B', "KEEP", "DOC");
    ASSERT_EQ(Create(over), FileStatus::Ok);
    over.setRecordSize(512);
    BlockWrite(over, fresh.data(), 1);
    FcbAbandon(over);
    EXPECT_EQ(ReadFile(B() / "KEEP.DOC"), old);
    EXPECT_EQ(Close(over), FileStatus::Failed); // no longer open
    // Open, write, abandon: the same.
    Fcb opened = Named('B', "KEEP", "DOC");
    ASSERT_EQ(Open(opened), FileStatus::Ok);
    BlockWrite(opened, fresh.data(), 4);
    FcbAbandon(opened);
    EXPECT_EQ(ReadFile(B() / "KEEP.DOC"), old);
    // A new name that is abandoned never appears.
    Fcb fresh1 = Named('B', "FRESH", "DOC");
    ASSERT_EQ(Create(fresh1), FileStatus::Ok);
    BlockWrite(fresh1, fresh.data(), 4);
    FcbAbandon(fresh1);
    // A create closed without writes commits the truncation.
    Fcb empty = Named('B', "keep", "doc");
    ASSERT_EQ(Create(empty), FileStatus::Ok);
    ASSERT_EQ(Close(empty), FileStatus::Ok);
    EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"KEEP.DOC"});
    EXPECT_TRUE(ReadFile(B() / "KEEP.DOC").empty());
}

TEST_F(FilesTest, StaleShadowsAreRemovedWhenTheDriveIsFirstUsed) {
    const Bytes old = Pattern(100, 1);
    WriteFile(B() / "LIST.DOC", old);
    WriteFile(B() / ".LIST.DOC.4242-3.rx-shadow", Pattern(50, 2));
    WriteFile(B() / ".keep", Pattern(5, 3));
    EXPECT_EQ(SearchNames('B', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
    EXPECT_EQ(DirectoryNames(B()), (std::vector<std::string>{".keep", "LIST.DOC"}));
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
}

TEST_F(FilesTest, ASweepLeavesAShadowThatIsStillInUse) {
    const Bytes old = Pattern(512, 1), fresh = Pattern(512, 2);
    WriteFile(B() / "LIST.DOC", old);
    Fcb writer = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(writer), FileStatus::Ok);
    writer.setRecordSize(512);
    BlockWrite(writer, fresh.data(), 1);
    // Drive C is the same directory under another path: its first use sweeps it.
    const ScopedEnv sameDirectory("ROSTERIX_DRIVE_C", (B() / ".").c_str());
    EXPECT_EQ(SearchNames('C', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
    EXPECT_TRUE(HasShadow(B()));
    ASSERT_EQ(Close(writer), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), fresh);
}

// Writes new content over LIST.DOC as the program's lists are written: open (or
// create), header and records in separate transfers, a truncation, close.
FileStatus WriteNewContent(const Bytes& content, bool viaCreate) {
    Fcb fcb = Named('B', "LIST", "DOC");
    const FileStatus opened = viaCreate ? Create(fcb) : Open(fcb);
    if (opened != FileStatus::Ok) return opened;
    fcb.setRecordSize(512);
    fcb.setRandomRecord(0);
    BlockWrite(fcb, content.data(), 2);
    BlockWrite(fcb, content.data() + 1024, 1);
    BlockWrite(fcb, nullptr, 0);
    return Close(fcb);
}

TEST_F(FilesTest, FaultLoopLeavesTheOldOrTheNewContent) {
    const Bytes old = Pattern(2048, 1), fresh = Pattern(1536, 2);
    const struct {
        FaultKind kind;
        bool persistent;
        bool viaCreate;
    } cases[] = {
        {FaultKind::NotReady, true, false},       {FaultKind::WriteProtected, true, false},
        {FaultKind::DiskFull, true, false},       {FaultKind::NotReady, true, true},
        {FaultKind::WriteProtected, true, true},  {FaultKind::DiskFull, true, true},
        {FaultKind::NotReady, false, false},      {FaultKind::DiskFull, false, false},
        {FaultKind::WriteProtected, false, true},
    };
    for (const auto& c : cases) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message()
                         << "fault " << static_cast<int>(c.kind)
                         << (c.persistent ? " persistent" : " once")
                         << (c.viaCreate ? " create" : " open") << " at call " << n);
            ASSERT_LT(n, 50);
            ClearB();
            WriteFile(B() / "LIST.DOC", old);
            dialogue = DialogueScript{};
            // A persistent fault is given up (abandoned in a transfer); one that
            // happens once is retried.
            dialogue.otherwise = c.persistent ? CriticalAnswer::GiveUp : CriticalAnswer::Retry;
            dialogue.abandonWhenGuarded = c.persistent;
            HeadlessFailFileCall(n, c.kind, c.persistent);
            const int before = HeadlessFileCalls();
            const FileStatus status = WriteNewContent(fresh, c.viaCreate);
            const bool hit = HeadlessFileCalls() - before >= n;
            HeadlessClearFaults();

            const Bytes now = ReadFile(B() / "LIST.DOC");
            EXPECT_TRUE(now == old || now == fresh);
            EXPECT_EQ(status == FileStatus::Ok, now == fresh);
            // Once a persistent fault is met, the write cannot complete; a fault
            // that happens once is cured by the retry.
            EXPECT_EQ(now == old, c.persistent && hit);
            EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"LIST.DOC"});
            EXPECT_EQ(SearchNames('B', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
            EXPECT_EQ(CriticalGuardedFlag, 0);
            if (!hit) break;
        }
    }
}

} // namespace
} // namespace rx
