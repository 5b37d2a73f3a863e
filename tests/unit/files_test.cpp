// The control-block calls over real directories in a temporary home: create,
// write and read, delete and rename, the handles kept in control blocks.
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

// ---- Create, write, read ----

TEST_F(FilesTest, CreateWriteCloseAndReadBackWithRecordSize512) {
    // Two records of 512 bytes.
    const Bytes records = Pattern(1024, 9);
    Fcb fcb = Named('B', "newlist", "doc");
    ASSERT_EQ(Create(fcb), FileStatus::Ok);
    // Create sets a record size of 128, so 512 has to be set afterwards and before the first
    // transfer. Left at 128, the two records written would be only 256 bytes.
    EXPECT_EQ(fcb.recordSize(), 128);
    EXPECT_EQ(fcb.fileSize(), 0u);
    fcb.setRecordSize(512);
    fcb.setRandomRecord(0);
    // Writing starts at the random record and moves it on by the number of records, from 0 to 2;
    // the file size in the block grows with it to 2 x 512.
    BlockWrite(fcb, records.data(), 2);
    EXPECT_EQ(fcb.randomRecord(), 2u);
    EXPECT_EQ(fcb.fileSize(), 1024u);
    // The name appears only when the close commits the file.
    EXPECT_FALSE(fs::exists(B() / "NEWLIST.DOC"));
    ASSERT_EQ(Close(fcb), FileStatus::Ok);
    EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"NEWLIST.DOC"});
    EXPECT_EQ(ReadFile(B() / "NEWLIST.DOC"), records);

    Fcb again = Named('B', "NEWLIST", "DOC");
    ASSERT_EQ(Open(again), FileStatus::Ok);
    EXPECT_EQ(again.fileSize(), 1024u);
    // The record size is not kept with the file: it must be set again after each open.
    again.setRecordSize(512);
    // Record 1 starts at byte 1 x 512, so the second half of the file is expected.
    again.setRandomRecord(1);
    Bytes second(512);
    BlockRead(again, second.data(), 1);
    EXPECT_EQ(second, Bytes(records.begin() + 512, records.end()));
    EXPECT_EQ(again.randomRecord(), 2u);
    EXPECT_EQ(Close(again), FileStatus::Ok);
}

TEST_F(FilesTest, BlockReadDeliversWholeRecordsUpToTheEndOfTheFile) {
    const Bytes file = Pattern(300, 5);
    WriteFile(B() / "DATA.DOC", file);
    // The 300 bytes are 128 + 128 + 44 at record size 128: the third record is filled up with 84
    // zeros, and the fourth is not delivered. From record 2 only the 44 bytes from 256 on are
    // left. At 512 one record takes all 300 bytes and 512 - 300 = 212 zeros.
    const struct {
        uint16_t recordSize;
        uint32_t first;
        uint16_t count;
        std::size_t fileFrom, bytes; // delivered file bytes
        std::size_t zeros;           // padding of a partial last record
        uint32_t next;               // random record afterwards
    } cases[] = {
        {128, 0, 4, 0, 300, 84, 3},  // two whole records, one partial, one not delivered
        {128, 3, 1, 0, 0, 0, 3},     // wholly past the end: nothing
        {0, 2, 2, 256, 44, 84, 3},   // record size 0 counts as 128
        {100, 1, 2, 100, 200, 0, 3}, // ends exactly on a record
        {512, 0, 1, 0, 300, 212, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "record size " << c.recordSize << " from " << c.first);
        Fcb fcb = Named('B', "DATA", "DOC");
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        fcb.setRecordSize(c.recordSize);
        fcb.setRandomRecord(c.first);
        const std::size_t size = c.recordSize == 0 ? 128 : c.recordSize;
        // 0xEE marks bytes the read has not touched, so records that are not delivered must leave
        // their part of the buffer as it was.
        Bytes buffer(size * c.count, 0xEE);
        BlockRead(fcb, buffer.data(), c.count);
        Bytes expected(buffer.size(), 0xEE);
        std::copy_n(file.begin() + static_cast<long>(c.fileFrom), c.bytes, expected.begin());
        std::fill_n(expected.begin() + static_cast<long>(c.bytes), c.zeros, 0);
        EXPECT_EQ(buffer, expected);
        EXPECT_EQ(fcb.randomRecord(), c.next);
        EXPECT_EQ(Close(fcb), FileStatus::Ok);
    }
}

TEST_F(FilesTest, BlockWriteOfNoRecordsSetsTheFileSize) {
    const Bytes old = Pattern(1024, 3);
    // The new size is the random record times 512: record 1 cuts the 1024 bytes to 512, record 3
    // extends them to 1536, and record 0 empties the file.
    const struct {
        uint32_t record;
        std::size_t size;
    } cases[] = {{1, 512}, {3, 1536}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        WriteFile(B() / "SIZE.DOC", old);
        Fcb fcb = Named('B', "SIZE", "DOC");
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        fcb.setRecordSize(512);
        fcb.setRandomRecord(c.record);
        // No data is read for a count of zero, so there is no buffer to pass.
        BlockWrite(fcb, nullptr, 0);
        EXPECT_EQ(fcb.randomRecord(), c.record);
        EXPECT_EQ(fcb.fileSize(), c.size);
        ASSERT_EQ(Close(fcb), FileStatus::Ok);
        Bytes expected = old;
        // Shrinking keeps the front of the old bytes; growing adds zeros, which the file must show
        // as well.
        expected.resize(c.size, 0);
        EXPECT_EQ(ReadFile(B() / "SIZE.DOC"), expected);
    }
}

// ---- Delete and rename ----

TEST_F(FilesTest, DeleteRemovesEveryMatchAndFailsWhenNoneIsLeft) {
    for (const char* name : {"A1.DOC", "a2.doc", "A10.DOC", "B1.DOC", "A3.TXT"})
        WriteFile(B() / name, Pattern(1, 0));
    // A question mark stands for one character: A1 and a2 match whatever their case, while A10 is
    // too long and A3 has another extension.
    Fcb fcb = Named('B', "A?", "DOC");
    EXPECT_EQ(Delete(fcb), FileStatus::Ok);
    EXPECT_EQ(DirectoryNames(B()), (std::vector<std::string>{"A10.DOC", "A3.TXT", "B1.DOC"}));
    Fcb again = Named('B', "A?", "DOC");
    EXPECT_EQ(Delete(again), FileStatus::Failed);
    Fcb exact = Named('B', "b1", "doc");
    EXPECT_EQ(Delete(exact), FileStatus::Ok);
    EXPECT_EQ(DirectoryNames(B()), (std::vector<std::string>{"A10.DOC", "A3.TXT"}));
}

TEST_F(FilesTest, RenameRefusesATakenNameAndKeepsOldCharactersForWildcards) {
    const struct {
        std::vector<std::string> before;
        const char* from;
        const char* to; // new name field (8) and extension field (3)
        FileStatus status;
        std::vector<std::string> after;
    } cases[] = {
        {{"OLD.DOC", "TAKEN.DOC"},
         "OLD     DOC",
         "TAKEN   DOC",
         FileStatus::Failed,
         {"OLD.DOC", "TAKEN.DOC"}},
        {{"OLD.DOC", "taken.doc"},
         "OLD     DOC",
         "TAKEN   DOC",
         FileStatus::Failed,
         {"OLD.DOC", "taken.doc"}},
        {{"OTHER.DOC"}, "OLD     DOC", "NEW     DOC", FileStatus::Failed, {"OTHER.DOC"}},
        {{"old.doc"}, "OLD     DOC", "NEW     DOC", FileStatus::Ok, {"NEW.DOC"}},
        {{"ABCD.DOC"}, "ABCD    DOC", "??ZZ    ???", FileStatus::Ok, {"ABZZ.DOC"}},
        {{"AB.DOC"}, "AB      DOC", "??Z?    TXT", FileStatus::Ok, {"ABZ.TXT"}},
        {{"AB.DOC"}, "AB      DOC", "???X    DOC", FileStatus::Failed, {"AB.DOC"}}, // "AB X"
        {{"A1.DOC", "A2.DOC"}, "A?      DOC", "B?      DOC", FileStatus::Ok, {"B1.DOC", "B2.DOC"}},
        {{"A1.DOC", "A2.DOC"},
         "A?      DOC",
         "B       DOC",
         FileStatus::Failed,
         {"A1.DOC", "A2.DOC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ClearB();
        // The index goes into the contents, so two files that changed places would be noticed
        // below.
        for (std::size_t i = 0; i < c.before.size(); ++i)
            WriteFile(B() / c.before[i], Pattern(5, static_cast<uint8_t>(i)));
        Fcb fcb = Raw(2, c.from);
        // The new name lies in the control block from byte 17: eight characters of name, then
        // three of extension.
        for (int i = 0; i < 11; ++i) fcb.b[17 + i] = static_cast<uint8_t>(c.to[i]);
        FileStatus status = FileStatus::Ok;
        FcbRename(fcb, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(DirectoryNames(B()), c.after);
        if (c.status == FileStatus::Failed && c.before == c.after) {
            for (std::size_t i = 0; i < c.before.size(); ++i)
                EXPECT_EQ(ReadFile(B() / c.before[i]), Pattern(5, static_cast<uint8_t>(i)));
        }
    }
}

TEST_F(FilesTest, ForgedOrStaleHandlesAreNotOpen) {
    const Bytes old = Pattern(256, 8);
    WriteFile(B() / "LIST.DOC", old);
    Fcb valid = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(valid), FileStatus::Ok);
    Fcb closed = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(closed), FileStatus::Ok);
    // Copied while the file was still open, so it keeps a handle that the close then makes
    // invalid.
    const Fcb stale = closed;
    ASSERT_EQ(Close(closed), FileStatus::Ok);
    // Another file now takes the freed slot: the stale copy must not reach it.
    const Bytes other = Pattern(256, 10);
    WriteFile(B() / "OTHER.DOC", other);
    Fcb reuser = Named('B', "OTHER", "DOC");
    ASSERT_EQ(Open(reuser), FileStatus::Ok);

    std::vector<Fcb> forged{stale};
    // The handle takes up bytes 24 to 31. Each is changed alone, and as the XOR with 0x21 always
    // gives another value, no copy stays equal to the valid block.
    for (int i = 24; i < 32; ++i) {
        Fcb changed = valid;
        changed.b[static_cast<std::size_t>(i)] ^= 0x21;
        forged.push_back(changed);
    }
    Fcb zero = valid;
    std::fill(zero.b.begin() + 24, zero.b.begin() + 32, 0);
    forged.push_back(zero);
    Fcb ones = valid;
    std::fill(ones.b.begin() + 24, ones.b.begin() + 32, 0xFF);
    forged.push_back(ones);

    const Bytes junk = Pattern(512, 9);
    for (Fcb& fcb : forged) {
        // Apart from the handle these are usable blocks with a proper name, record size and
        // position, so the handle alone must stop them.
        fcb.setRecordSize(128);
        fcb.setRandomRecord(0);
        Bytes buffer(256, 0xEE);
        BlockRead(fcb, buffer.data(), 2);
        EXPECT_EQ(buffer, Bytes(256, 0xEE));
        // The call returns nothing; that it wrote nowhere is seen when LIST.DOC and OTHER.DOC are
        // compared afterwards.
        BlockWrite(fcb, junk.data(), 4);
        EXPECT_EQ(Close(fcb), FileStatus::Failed);
        FcbAbandon(fcb);
    }
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_FALSE(HasShadow(B()));
    // The two real handles must still work after closing and abandoning the forged ones.
    EXPECT_EQ(Close(valid), FileStatus::Ok);
    EXPECT_EQ(Close(reuser), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "OTHER.DOC"), other);
    // A bad handle is reported to the caller as a failure and does not bring up the disk error
    // dialogue.
    EXPECT_EQ(dialogue.calls, 0);
}

} // namespace
} // namespace rx
