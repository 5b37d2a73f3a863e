// The file, drive and critical-error layer over real directories in a temporary
// home: names and their matching, searches, block transfers, the shadow copies
// that keep files whole, errors and faults, the critical-error handler, the home.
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
#include "support/other_copy.h"

namespace fs = std::filesystem;

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- The scripted critical-error dialogue ----

struct DialogueScript {
    // Counts the dialogues shown; many tests expect 0 here to prove that a failure was an ordinary
    // one and not a critical error.
    int calls = 0;
    std::deque<CriticalAnswer> answers;                // taken first, one per call
    CriticalAnswer otherwise = CriticalAnswer::GiveUp; // when the queue is empty
    bool abandonWhenGuarded = false;                   // in a transfer, answer Abandon
    std::function<void()> onCall;                      // e.g. cures the cause
    // The two global flags as they stood at each call, one entry per call, recorded before onCall
    // can change anything.
    std::vector<uint16_t> pendingSeen, guardedSeen;
};
// Global because the handler is installed as a plain function and has nowhere else to keep its
// script. SetUp and several loops replace it with a fresh one.
DialogueScript dialogue;

// Chooses the answer in a fixed order: Abandon for a guarded call if the script asks for it, then
// the queue, then the fallback. onCall runs before the answer is given, so that a Retry already
// finds the cause cured.
CriticalAnswer ScriptedDialogue() {
    ++dialogue.calls;
    dialogue.pendingSeen.push_back(CriticalPendingCode);
    dialogue.guardedSeen.push_back(CriticalGuardedFlag);
    if (dialogue.onCall) dialogue.onCall();
    // A guarded transfer turns GiveUp into another try, so under a lasting fault the fallback
    // GiveUp would go round for ever. This switch ends such a transfer.
    if (dialogue.abandonWhenGuarded && CriticalGuardedFlag != 0) return CriticalAnswer::Abandon;
    if (!dialogue.answers.empty()) {
        // Copied before pop_front, which destroys the element.
        const CriticalAnswer answer = dialogue.answers.front();
        dialogue.answers.pop_front();
        return answer;
    }
    return dialogue.otherwise;
}

// ---- Environment ----

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
  public:
    // The old value is copied into a string, since the pointer from getenv need not survive the
    // setenv that follows. A null value removes the variable; an empty string sets it to empty,
    // which some tests need as a case of its own.
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            saved_ = old;
            had_ = true;
        }
        if (value != nullptr) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // had_ tells a variable that was set but empty from one that was not set at all, so each is
    // put back as it was.
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_.c_str(), saved_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time, perhaps after someone else had set it. This
    // is also why the fixture holds these objects through unique_ptr.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_, saved_;
    bool had_ = false;
};

// create_directory returns false when the name is already taken, so the loop draws another number
// until it has made a directory of its own. Other errors throw.
fs::path MakeTempDirectory() {
    std::random_device random;
    for (;;) {
        const fs::path path =
            fs::temp_directory_path() / ("rosterix-files-" + std::to_string(random()));
        if (fs::create_directory(path)) return path;
    }
}

// Byte i is seed + 7i + i/256, cut to eight bits. Without the last term the pattern would repeat
// after 256 bytes, because 7 * 256 is a multiple of 256, and a block read from the wrong place
// could pass. With seed 1, byte 0 is 1, byte 1 is 8 and byte 256 is 2.
Bytes Pattern(std::size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// Goes past the layer under test straight to the disk. The stream is closed on return, so the file
// is complete for the next step.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing gives an empty result, the same as an empty file; tests that must tell
// them apart also compare DirectoryNames.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sorted because a directory iterator promises no order. Names with a leading dot are included, so
// files that a search does not list show up here.
std::vector<std::string> DirectoryNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The shadow of a file under change sits in the same directory and is known by this suffix.
bool HasShadow(const fs::path& dir) {
    for (const std::string& name : DirectoryNames(dir)) {
        if (name.ends_with(".rx-shadow")) return true;
    }
    return false;
}

Fcb Named(char drive, std::string_view name, std::string_view ext) {
    Fcb fcb;
    MakeFcb(fcb, drive, name, ext);
    return fcb;
}

// A control block whose 11 name bytes are given as they are (asserted 11 long).
Fcb Raw(uint8_t drive, std::string_view nameAndExt) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns nothing.
    // The bytes bypass MakeFcb so that names it might alter or refuse reach the calls unchanged;
    // the drive is a number here, 2 for B.
    EXPECT_EQ(nameAndExt.size(), 11u) << nameAndExt;
    Fcb fcb;
    fcb.b[0] = drive;
    for (std::size_t i = 0; i < 11; ++i)
        fcb.b[1 + i] = i < nameAndExt.size() ? static_cast<uint8_t>(nameAndExt[i]) : ' ';
    return fcb;
}

// Status begins as Ok in this and the next three wrappers, so a failure they report was really
// written by the call.
FileStatus Open(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbOpen(fcb, status);
    return status;
}
FileStatus Create(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbCreate(fcb, status);
    return status;
}
// The close is what commits written data; a block that is not open gives Failed. Tests use that to
// check that an abandon or a failed create left nothing open.
FileStatus Close(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbClose(fcb, status);
    return status;
}
FileStatus Delete(Fcb& fcb) {
    FileStatus status = FileStatus::Ok;
    FcbDelete(fcb, status);
    return status;
}

// Names delivered by a search for the pattern, in order ("NAME.EXT").
std::vector<std::string> SearchNames(char drive, std::string_view name, std::string_view ext,
                                     FileStatus* firstStatus = nullptr) {
    // An entry holds the drive in byte 0, the name in bytes 1 to 8 and the extension in bytes 9 to
    // 11, both padded with blanks. The search position belongs to the control block, so the same
    // fcb has to be passed on to FcbSearchNext.
    std::vector<std::string> found;
    Fcb fcb = Named(drive, name, ext);
    SearchEntry entry{};
    FileStatus status = FileStatus::Ok;
    FcbSearchFirst(fcb, entry, status);
    if (firstStatus != nullptr) *firstStatus = status;
    while (status == FileStatus::Ok) {
        std::string text(entry.begin() + 1, entry.begin() + 9);
        text.erase(text.find_last_not_of(' ') + 1);
        std::string extension(entry.begin() + 9, entry.begin() + 12);
        // For a field of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so
        // the whole text is erased and the name is listed without a dot.
        extension.erase(extension.find_last_not_of(' ') + 1);
        found.push_back(extension.empty() ? text : text + "." + extension);
        FcbSearchNext(fcb, entry, status);
    }
    return found;
}

// A temporary home with drives A and B, no drive variables and the scripted
// dialogue installed; everything is undone afterwards.
class FilesTest : public ::testing::Test {
  protected:
    // Clears what an earlier test may have left in the globals, then builds the home. Directories
    // are made for A and B alone: drive C is left out so that tests can use it as a drive that is
    // not ready.
    void SetUp() override {
        HeadlessReset();
        dialogue = DialogueScript{};
        InstallCriticalErrorHandler(ScriptedDialogue);
        // Variables of this kind in the environment of whoever runs the tests would send a drive
        // to a real directory, so the ones for A to K are unset for the length of the test.
        for (char letter = 'A'; letter <= 'K'; ++letter)
            drives_.push_back(
                std::make_unique<ScopedEnv>(std::string("ROSTERIX_DRIVE_") + letter, nullptr));
        home_ = MakeTempDirectory();
        SetHomeDirectory(home_.string());
        fs::create_directory(A());
        fs::create_directory(B());
    }
    void TearDown() override {
        InstallCriticalErrorHandler(nullptr);
        HeadlessReset();
        // Destroys the ScopedEnv objects, which puts the drive variables back.
        drives_.clear();
        fs::remove_all(home_);
    }

    fs::path A() const { return home_ / "A"; }
    fs::path B() const { return home_ / "B"; }
    // Gives the next case of a loop an empty drive B, shadows and hidden files included.
    void ClearB() {
        fs::remove_all(B());
        fs::create_directory(B());
    }

    fs::path home_;
    std::vector<std::unique_ptr<ScopedEnv>> drives_;
};

// ---- Names ----

TEST_F(FilesTest, OpenFindsAnExistingFileInAnyCasePreferringUpperCase) {
    // aa.doc and Bb.Doc exist in one spelling only, cc.doc and CC.DOC in two. Each file has its
    // own length and seed, so the content shows which was opened: for CC it must be the 40 bytes
    // of the upper-case file.
    WriteFile(B() / "aa.doc", Pattern(10, 1));
    WriteFile(B() / "Bb.Doc", Pattern(20, 2));
    WriteFile(B() / "cc.doc", Pattern(30, 3));
    WriteFile(B() / "CC.DOC", Pattern(40, 4));
    const struct {
        const char* name;
        const char* ext;
        Bytes content;
    } cases[] = {
        {"AA", "DOC", Pattern(10, 1)}, {"aa", "doc", Pattern(10, 1)}, {"BB", "DOC", Pattern(20, 2)},
        {"CC", "DOC", Pattern(40, 4)}, {"cc", "Doc", Pattern(40, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "." + c.ext);
        Fcb fcb = Named('B', c.name, c.ext);
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        // Open fills in the block: the drive number, the default record size of 128 and the size
        // of the file.
        EXPECT_EQ(fcb.b[0], 2);
        EXPECT_EQ(fcb.recordSize(), 128);
        EXPECT_EQ(fcb.fileSize(), c.content.size());
        EXPECT_EQ(fcb.b[12] | fcb.b[13], 0);
        // 0xEE marks bytes that were never delivered, here and in the other read tests; zeros
        // could be mistaken for padding.
        Bytes got(c.content.size(), 0xEE);
        ReadBytesAt(fcb, got.data(), 0, static_cast<uint16_t>(got.size()));
        EXPECT_EQ(got, c.content);
        EXPECT_EQ(Close(fcb), FileStatus::Ok);
    }
    // A missing file on a ready drive is an ordinary failure, so no dialogue is shown.
    Fcb missing = Named('B', "ZZ", "DOC");
    EXPECT_EQ(Open(missing), FileStatus::Failed);
    EXPECT_EQ(dialogue.calls, 0);
}

TEST_F(FilesTest, RefusedNamesFailWithoutTouchingAFile) {
    const std::string_view refused[] = {
        "A B     DOC", // a blank inside the name
        "AB      D C", // a blank inside the extension
        "A/B     DOC", // path separators
        "A\\B     DOC",
        ".PROFILE   ", // would start with a dot
        "        DOC", // no name
        "A.B     DOC", // a dot inside a field
        "A?      DOC", // a wildcard where none is allowed
        "\x01"
        "BAD    DOC", // outside printable ASCII
        "\xE9T\xE9     DOC",
    };
    for (std::string_view name : refused) {
        SCOPED_TRACE(std::string(name));
        // Open and create each get a fresh block, so that neither sees what the other left in it.
        Fcb open = Raw(2, name);
        EXPECT_EQ(Open(open), FileStatus::Failed);
        Fcb create = Raw(2, name);
        EXPECT_EQ(Create(create), FileStatus::Failed);
    }
    // Drive numbers run from 1 for A to 11 for K, so 12 is the first one beyond them. It fails
    // quietly, unlike a drive in the range whose directory is missing.
    Fcb noDrive = Raw(12, "LIST    DOC");
    EXPECT_EQ(Create(noDrive), FileStatus::Failed);
    EXPECT_TRUE(DirectoryNames(B()).empty());
    EXPECT_EQ(dialogue.calls, 0);
}

// ---- Create, write, read ----

TEST_F(FilesTest, CreateWriteCloseAndReadBackWithRecordSize512) {
    const Bytes records = Pattern(1024, 9);
    Fcb fcb = Named('B', "newlist", "doc");
    ASSERT_EQ(Create(fcb), FileStatus::Ok);
    EXPECT_EQ(fcb.recordSize(), 128);
    EXPECT_EQ(fcb.fileSize(), 0u);
    // Has to follow the create, which sets the record size to 128. Two records of 512 then cover
    // all 1024 bytes of the pattern.
    fcb.setRecordSize(512);
    fcb.setRandomRecord(0);
    BlockWrite(fcb, records.data(), 2);
    // A transfer moves the random record on by the number of records done, and the block's size
    // grows before anything is committed.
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
    again.setRecordSize(512);
    // Record 1 at size 512 starts at byte 512, so this reads the second half and ends at record 2.
    again.setRandomRecord(1);
    Bytes second(512);
    BlockRead(again, second.data(), 1);
    EXPECT_EQ(second, Bytes(records.begin() + 512, records.end()));
    EXPECT_EQ(again.randomRecord(), 2u);
    EXPECT_EQ(Close(again), FileStatus::Ok);
}

TEST_F(FilesTest, BlockReadDeliversWholeRecordsUpToTheEndOfTheFile) {
    // 300 bytes are two records of 128 and 44 bytes over. Reading four records from 0 gives those
    // 300 bytes, 84 zeros to fill the third record, an untouched fourth and random record 3.
    const Bytes file = Pattern(300, 5);
    WriteFile(B() / "DATA.DOC", file);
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
        // The same rule as in the layer: a record size of 0 stands for 128. The case that starts
        // at record 2 therefore starts at byte 256 and finds 44 bytes.
        const std::size_t size = c.recordSize == 0 ? 128 : c.recordSize;
        Bytes buffer(size * c.count, 0xEE);
        BlockRead(fcb, buffer.data(), c.count);
        // The expected buffer is built in three parts: file bytes, zeros up to the end of the last
        // record begun, and the 0xEE mark for records that were not delivered.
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
    // The new size is record times 512, so 1 cuts the 1024 bytes to 512, 3 extends them to 1536
    // and 0 empties the file.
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
        // With a count of 0 no data is read, so the pointer may be null. The random record stays
        // where it is, as the next check shows.
        BlockWrite(fcb, nullptr, 0);
        EXPECT_EQ(fcb.randomRecord(), c.record);
        EXPECT_EQ(fcb.fileSize(), c.size);
        ASSERT_EQ(Close(fcb), FileStatus::Ok);
        Bytes expected = old;
        // resize does to the model what the call does to the file: it cuts, or extends with zeros.
        expected.resize(c.size, 0);
        EXPECT_EQ(ReadFile(B() / "SIZE.DOC"), expected);
    }
}

// ---- Searches ----

TEST_F(FilesTest, SearchListsOnlyEightThreeFilesSortedByName) {
    // Of these names aa.doc, BB.DOC and CC.DOC are to be listed. The others have a name or
    // extension that is too long, a dot with nothing after it, a leading dot or a blank inside.
    for (const char* name : {"CC.DOC", "aa.doc", "BB.DOC", "LONGNAME9.DOC", "X.TOOLONG", "Y.DOCX",
                             "E.", ".HIDDEN", "SP ACE.DOC"})
        WriteFile(B() / name, Pattern(3, 0));
    // 700 does not fit into one byte, so the size check further down has to read two bytes of the
    // entry.
    WriteFile(B() / "BB.DOC", Pattern(700, 0));
    fs::create_directory(B() / "DD.DOC"); // a directory is no file

    Fcb fcb = Named('B', "????????", "???");
    SearchEntry entry{};
    // Filled with a value that is neither zero nor a blank, so that the comparison of the whole
    // entry fails if the search leaves some byte unwritten.
    entry.fill(0x55);
    FileStatus status = FileStatus::Failed;
    FcbSearchFirst(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    SearchEntry expected{};
    // Expected entry: drive 2, the name in upper case although the file on disk is aa.doc, and the
    // size from byte 29, lowest byte first. The rest is zero.
    expected[0] = 2;
    const std::string fields = "AA      DOC";
    std::copy(fields.begin(), fields.end(), expected.begin() + 1);
    expected[29] = 3;
    EXPECT_EQ(entry, expected);
    FcbSearchNext(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    EXPECT_EQ(entry[29] | (entry[30] << 8), 700); // BB.DOC's size
    FcbSearchNext(fcb, entry, status);
    ASSERT_EQ(status, FileStatus::Ok);
    FcbSearchNext(fcb, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);
    // Asking again after the end keeps failing and does not start over.
    FcbSearchNext(fcb, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);

    EXPECT_EQ(SearchNames('B', "????????", "DOC"),
              (std::vector<std::string>{"AA.DOC", "BB.DOC", "CC.DOC"}));
    // A block without a search behind it has no position to go on from, so the call must fail.
    Fcb neverSearched = Named('B', "????????", "???");
    FcbSearchNext(neverSearched, entry, status);
    EXPECT_EQ(status, FileStatus::Failed);
}

TEST_F(FilesTest, WildcardsMatchAnyCharacterAndTheAbsenceOfOne) {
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
        // The first call already reports Failed when nothing matches; there is no Ok with an empty
        // entry.
        EXPECT_EQ(first, c.found.empty() ? FileStatus::Failed : FileStatus::Ok);
    }
}

// ---- Delete and rename ----

TEST_F(FilesTest, DeleteRemovesEveryMatchAndFailsWhenNoneIsLeft) {
    for (const char* name : {"A1.DOC", "a2.doc", "A10.DOC", "B1.DOC", "A3.TXT"})
        WriteFile(B() / name, Pattern(1, 0));
    // "A?" covers A1 and a2, whatever their case, but not A10, which has one character more, nor
    // A3.TXT with its other extension. One match is enough for Ok.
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
        for (std::size_t i = 0; i < c.before.size(); ++i)
            WriteFile(B() / c.before[i], Pattern(5, static_cast<uint8_t>(i)));
        Fcb fcb = Raw(2, c.from);
        // The new name and extension lie in bytes 17 to 27 of the block, eleven bytes without a
        // drive of their own.
        for (int i = 0; i < 11; ++i) fcb.b[17 + i] = static_cast<uint8_t>(c.to[i]);
        FileStatus status = FileStatus::Ok;
        FcbRename(fcb, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(DirectoryNames(B()), c.after);
        // When nothing was to change, the contents are checked too. Each file was written with its
        // index as seed, so files that had swapped names or been overwritten would show.
        if (c.status == FileStatus::Failed && c.before == c.after) {
            for (std::size_t i = 0; i < c.before.size(); ++i)
                EXPECT_EQ(ReadFile(B() / c.before[i]), Pattern(5, static_cast<uint8_t>(i)));
        }
    }
}

// ---- Files never left half-written ----

TEST_F(FilesTest, WritesStayInAnUnlistedShadowUntilTheClose) {
    const Bytes old = Pattern(1024, 1), fresh = Pattern(1024, 2);
    WriteFile(B() / "LIST.DOC", old);
    Fcb writer = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(writer), FileStatus::Ok);
    writer.setRecordSize(512);
    BlockWrite(writer, fresh.data(), 2);

    // The first checks look past the layer at the disk: the named file is still old and the shadow
    // exists beside it, yet the search does not list it.
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_TRUE(HasShadow(B()));
    EXPECT_EQ(SearchNames('B', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
    // A second block on the same list may be open in the same copy of the program. It gets the
    // committed content, not the pending writes of the first.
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
    // A time two days back makes any rewrite visible, even one with the same bytes and on a file
    // system with coarse time stamps. The same device is used in the next test.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(B() / "READ.DOC", stamp);
    Fcb fcb = Named('B', "READ", "DOC");
    ASSERT_EQ(Open(fcb), FileStatus::Ok);
    Bytes buffer(1024);
    // Eight records of the default 128 bytes ask for 1024 bytes of a file of 600, so reading
    // beyond the end is covered as well.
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
    // Records 1 and 2 are bytes 512 to 1535, given here exactly as the file already has them. The
    // random record still moves on, from 1 to 3, as after a real write.
    BlockWrite(fcb, old.data() + 512, 2);
    EXPECT_FALSE(HasShadow(B()));
    EXPECT_EQ(fcb.randomRecord(), 3u);
    ASSERT_EQ(Close(fcb), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "SAME.DOC"), old);
    EXPECT_EQ(fs::last_write_time(B() / "SAME.DOC"), stamp);

    // One byte different, or a write past the end, is a write.
    for (const bool pastTheEnd : {false, true}) {
        SCOPED_TRACE(pastTheEnd ? "past the end" : "one byte");
        Bytes changed(old.begin(), old.begin() + 1024);
        // Byte 700 lies in record 1, so the first record of this write is unchanged and the second
        // is not.
        if (!pastTheEnd) changed[700] ^= 1;
        Fcb writer = Named('B', "SAME", "DOC");
        ASSERT_EQ(Open(writer), FileStatus::Ok);
        writer.setRecordSize(512);
        // Record 3 starts at byte 1536, right at the end of the file, so the two records are
        // appended and the file grows to 2560 bytes.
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
        // Puts the starting content back for the next round, which expects 1536 bytes.
        WriteFile(B() / "SAME.DOC", old);
    }
}

// The shadow holds only what was written; reads see the file under the
// writes, and the close copies in the rest. Each script of writes, cuts and
// reads is checked against the same operations on a plain byte model.
TEST_F(FilesTest, AShadowHoldingOnlyTheWritesReadsAndCommitsAsTheWholeFile) {
    // For a cut the count is 0 and the record gives the new end; for a write or a read, record and
    // count give the range.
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
    };
    constexpr std::size_t kRecord = 128;
    // 6 * 128 + 40 = 808 bytes, so record 6 is the partial one and a write at record 7 leaves a
    // gap from byte 808 to 895 that must read as zeros.
    const Bytes old = Pattern(6 * kRecord + 40, 6); // a partial last record
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.what);
        WriteFile(B() / "PART.DOC", old);
        // The model is a plain vector to which each step is applied in the simplest way; whatever
        // the shadow does inside, reads and the final file must agree with it.
        Bytes model = old;
        Fcb fcb = Named('B', "PART", "DOC");
        ASSERT_EQ(Open(fcb), FileStatus::Ok);
        fcb.setRecordSize(kRecord);
        uint8_t fill = 0x40;
        for (const Step& step : script.steps) {
            const std::size_t at = step.record * kRecord;
            fcb.setRandomRecord(step.record);
            if (step.op == 'w') {
                // Each write has a value of its own, from 0x41 upwards, so that with overlapping
                // writes it can be seen which one was last.
                Bytes data(step.count * kRecord, ++fill);
                BlockWrite(fcb, data.data(), step.count);
                // A write beyond the end first extends the model with zeros. After a cut at record
                // 3 and a write at record 6, bytes 384 to 767 must therefore be zero, and neither
                // the old file nor an earlier write may show through.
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
                // Rounds the bytes found up to whole records. With 808 bytes and a read of eight
                // records from 0, end is 808 and delivered is 7 * 128 = 896; the eighth record
                // keeps its 0xEE. A read that starts at or beyond the end delivers nothing.
                const std::size_t delivered =
                    end > at ? (end - at + kRecord - 1) / kRecord * kRecord : 0;
                // at is limited to the size of the model so that a read starting beyond the end
                // yields an empty range and not an iterator past the end.
                Bytes expected(model.begin() + static_cast<long>(std::min(at, model.size())),
                               model.begin() + static_cast<long>(end));
                // Two steps on purpose: zeros complete the partial record, then the mark stands
                // for the records not delivered.
                expected.resize(delivered, 0);
                expected.resize(seen.size(), 0xEE);
                EXPECT_EQ(seen, expected) << "read at record " << step.record;
            }
        }
        // The size must be right before the close too, since the program reads it from an open
        // block.
        EXPECT_EQ(fcb.fileSize(), model.size());
        ASSERT_EQ(Close(fcb), FileStatus::Ok);
        EXPECT_EQ(ReadFile(B() / "PART.DOC"), model);
        EXPECT_FALSE(HasShadow(B()));
    }
}

TEST_F(FilesTest, AbandonAndCreateKeepTheOriginalUntilACommit) {
    const Bytes old = Pattern(512, 6), fresh = Pattern(512, 7);
    // Create over an existing file, write, abandon: the old file stays.
    WriteFile(B() / "KEEP.DOC", old);
    // Creating over an existing name must not empty the old file at once; the truncation is
    // pending like any other write.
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
    // After an open the record size is 128, so four records are the 512 bytes of fresh. The write
    // to FRESH.DOC below counts in the same way.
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
    // A single name shows both that FRESH.DOC never appeared and that creating "keep.doc" made no
    // second file beside KEEP.DOC.
    EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"KEEP.DOC"});
    EXPECT_TRUE(ReadFile(B() / "KEEP.DOC").empty());
}

TEST_F(FilesTest, ForgedOrStaleHandlesAreNotOpen) {
    const Bytes old = Pattern(256, 8);
    WriteFile(B() / "LIST.DOC", old);
    Fcb valid = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(valid), FileStatus::Ok);
    Fcb closed = Named('B', "LIST", "DOC");
    ASSERT_EQ(Open(closed), FileStatus::Ok);
    // A copy of the block from before the close still carries the handle bytes of an open file.
    const Fcb stale = closed;
    ASSERT_EQ(Close(closed), FileStatus::Ok);
    // Another file now takes the freed slot: the stale copy must not reach it.
    const Bytes other = Pattern(256, 10);
    WriteFile(B() / "OTHER.DOC", other);
    Fcb reuser = Named('B', "OTHER", "DOC");
    ASSERT_EQ(Open(reuser), FileStatus::Ok);

    std::vector<Fcb> forged{stale};
    // Bytes 24 to 31 identify the open file. Each is altered alone in a copy of a valid block, so
    // that every one of them must be part of the check. With the stale copy and the all-zero and
    // all-ones variants that makes eleven blocks.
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
        fcb.setRecordSize(128);
        fcb.setRandomRecord(0);
        Bytes buffer(256, 0xEE);
        BlockRead(fcb, buffer.data(), 2);
        // A read through such a block leaves the buffer alone; it neither fills it with zeros nor
        // shows a dialogue.
        EXPECT_EQ(buffer, Bytes(256, 0xEE));
        BlockWrite(fcb, junk.data(), 4);
        EXPECT_EQ(Close(fcb), FileStatus::Failed);
        // Must do nothing: if it reached the real file, the closes of valid and reuser after the
        // loop would fail.
        FcbAbandon(fcb);
    }
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_FALSE(HasShadow(B()));
    EXPECT_EQ(Close(valid), FileStatus::Ok);
    EXPECT_EQ(Close(reuser), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "OTHER.DOC"), other);
    EXPECT_EQ(dialogue.calls, 0);
}

TEST_F(FilesTest, StaleShadowsAreRemovedWhenTheDriveIsFirstUsed) {
    const Bytes old = Pattern(100, 1);
    WriteFile(B() / "LIST.DOC", old);
    WriteFile(B() / ".LIST.DOC.4242-3.rx-shadow", Pattern(50, 2));
    WriteFile(B() / ".keep", Pattern(5, 3));
    // This search is the first use of drive B in the test, and so the moment at which leftovers
    // are removed. The hidden file .keep has to survive, because it does not end in the shadow
    // suffix.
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
    // From here on a shadow with pending data exists in B, and it must live until the close.
    BlockWrite(writer, fresh.data(), 1);
    // Drive C is the same directory under another path: its first use sweeps it.
    const ScopedEnv sameDirectory("ROSTERIX_DRIVE_C", (B() / ".").c_str());
    // The first use of C sweeps the directory that B also uses. Were the shadow removed here, the
    // close further down could not commit the new content.
    EXPECT_EQ(SearchNames('C', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
    EXPECT_TRUE(HasShadow(B()));
    ASSERT_EQ(Close(writer), FileStatus::Ok);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), fresh);
}

// Writes new content over LIST.DOC as the program's lists are written: open (or
// create), header and records in separate transfers, a truncation, close.
FileStatus WriteNewContent(const Bytes& content, bool viaCreate) {
    // Content must have at least 1536 bytes: two records, then one more from byte 1024. The write
    // of no records then sets the end at record 3, which takes the last 512 bytes off an old file
    // of 2048.
    Fcb fcb = Named('B', "LIST", "DOC");
    const FileStatus opened = viaCreate ? Create(fcb) : Open(fcb);
    if (opened != FileStatus::Ok) return opened;
    fcb.setRecordSize(512);
    fcb.setRandomRecord(0);
    BlockWrite(fcb, content.data(), 2);
    BlockWrite(fcb, content.data() + 1024, 1);
    BlockWrite(fcb, nullptr, 0);
    // The transfers return no status, so a failure in one of them comes out here, in the result of
    // the close.
    return Close(fcb);
}

// ---- Refusals and list locks ----

// Why an open of a name fails: nothing there, or something there that cannot
// be read as a file.
TEST_F(FilesTest, AFailedOpenSaysWhetherTheNameExists) {
    fs::create_directory(B() / "DIR.DOC");
    WriteFile(B() / "LOCKED.DOC", Bytes{1, 2});
    fs::permissions(B() / "LOCKED.DOC", fs::perms::none);
    // A pipe without a writer would make a plain blocking open wait for ever, so this case also
    // shows that such a name is refused without hanging.
    ASSERT_EQ(::mkfifo((B() / "PIPE.DOC").c_str(), 0600), 0);
    WriteFile(B() / "PLAIN.DOC", Bytes{1});
    // File permissions do not hold root back, so LOCKED.DOC opens normally when the tests run as
    // root, and the expected values follow that.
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
        // The reason belongs to the latest call and is None after a success, so it has to be asked
        // for before the next file call.
        EXPECT_EQ(LastFileRefusal(), c.why);
        FcbAbandon(fcb);
    }
    fs::permissions(B() / "LOCKED.DOC", fs::perms::owner_all);
}

// Unlike Named with Open, this reuses the caller's block, so that the refused block can go on to
// the delete and its name bytes to the rename.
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
        // The other side has to be a separate holder, since this copy may open one list twice
        // without a refusal. held() must be true before anything is tried, or the refusals below
        // would prove nothing.
        test::OtherCopy other('B', c.name, c.create);
        ASSERT_TRUE(other.held());
        Fcb fcb;
        // Creating is refused like opening; otherwise a create could replace a list that the other
        // copy has open.
        for (bool create : {false, true}) {
            EXPECT_EQ(OpenList(c.name, fcb, create), FileStatus::Failed);
            EXPECT_EQ(LastFileRefusal(), FileRefusal::InUse);
        }
        // Nor may it be deleted, or renamed, or another renamed to its name.
        FileStatus status = FileStatus::Ok;
        FcbDelete(fcb, status);
        EXPECT_EQ(status, FileStatus::Failed);
        // A list still being created has no file under its name yet, so the delete fails because
        // nothing matches and not because of a lock.
        EXPECT_EQ(LastFileRefusal(), c.create ? FileRefusal::None : FileRefusal::InUse);
        Fcb rename;
        MakeFcb(rename, 'B', "ADDR", "DOC");
        // Copies the eleven bytes of the other list's name to the place of the new name. The
        // rename is tried only for the list being created, as in the other cases that name is ADDR
        // itself.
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

        // After a crash nobody is left to tidy up, so the lock must end with the process. For the
        // new list the other copy is told 'c', after which the file exists with the content MINE;
        // with 'x' ADDR.DOC keeps its old bytes.
        if (c.kill)
            other.Kill();
        else
            other.End(c.create ? 'c' : 'x');
        // No waiting and no second try: the list must be free as soon as the other copy has gone.
        ASSERT_EQ(OpenList(c.name, fcb), FileStatus::Ok);
        const Bytes mine = {'M', 'I', 'N', 'E'};
        EXPECT_EQ(ReadFile(B() / (std::string(c.name) + ".DOC")), c.create ? mine : old);
        FcbAbandon(fcb);
    }
    // No lock file is left, and none is ever listed.
    for (const auto& entry : fs::directory_iterator(B()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(FilesTest, FaultLoopLeavesTheOldOrTheNewContent) {
    const Bytes old = Pattern(2048, 1), fresh = Pattern(1536, 2);
    // A full disk that strikes once is not tried with a create: a create answers it with Failed
    // and no dialogue, so there would be no retry to cure it.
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
        // Moves the fault on by one file call per round, so that each step of the open, the
        // transfers, the close and the commit is struck in turn. The round in which the write ends
        // before reaching call n is the last one.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message()
                         << "fault " << static_cast<int>(c.kind)
                         << (c.persistent ? " persistent" : " once")
                         << (c.viaCreate ? " create" : " open") << " at call " << n);
            // Stops the test should the number of calls never fall below n.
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
            // The counter runs on between rounds, so the difference gives the calls of this write
            // alone. The fault was met if there were at least n of them.
            const bool hit = HeadlessFileCalls() - before >= n;
            // Before the checks, because the search below makes file calls of its own and would
            // meet a lasting fault.
            HeadlessClearFaults();

            const Bytes now = ReadFile(B() / "LIST.DOC");
            EXPECT_TRUE(now == old || now == fresh);
            // Ok and the new content go together in both directions: success must not be reported
            // for the old file, nor a failure once the new one is in place.
            EXPECT_EQ(status == FileStatus::Ok, now == fresh);
            // Once a persistent fault is met, the write cannot complete; a fault
            // that happens once is cured by the retry.
            EXPECT_EQ(now == old, c.persistent && hit);
            // Whatever call was struck, no shadow may be left behind in the directory.
            EXPECT_EQ(DirectoryNames(B()), std::vector<std::string>{"LIST.DOC"});
            EXPECT_EQ(SearchNames('B', "????????", "???"), std::vector<std::string>{"LIST.DOC"});
            // The flag must be back at 0 however the transfer ended; left set, it would make later
            // calls behave as guarded ones.
            EXPECT_EQ(CriticalGuardedFlag, 0);
            if (!hit) break;
        }
    }
}

// ---- Critical errors ----

TEST_F(FilesTest, ADriveThatIsNotReadyGives7FhOrSucceedsOnceCured) {
    // Drive C has no directory in this home, which the layer treats as a drive that is not ready
    // and not as a missing file.
    Fcb open = Named('C', "X", "DOC");
    EXPECT_EQ(Open(open), FileStatus::CriticalError);
    EXPECT_EQ(dialogue.calls, 1);
    EXPECT_EQ(dialogue.pendingSeen, std::vector<uint16_t>{0x02});
    EXPECT_EQ(dialogue.guardedSeen, std::vector<uint16_t>{0});
    // The code is visible to the dialogue but is cleared again by the time the call returns, so
    // that the next error is not taken for one already pending.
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
            const std::string_view to = "Y       DOC";
            // The new name goes to byte 17, as in the rename test.
            std::copy(to.begin(), to.end(), f.b.begin() + 17);
            FileStatus s{};
            FcbRename(f, s);
            return s;
        },
        [] {
            Fcb f = Named('C', "????????", "???");
            SearchEntry e{};
            FileStatus s{};
            FcbSearchFirst(f, e, s);
            return s;
        },
    };
    for (const auto& call : calls) {
        dialogue = DialogueScript{};
        EXPECT_EQ(call(), FileStatus::CriticalError);
        EXPECT_EQ(dialogue.calls, 1);
    }

    dialogue = DialogueScript{};
    dialogue.otherwise = CriticalAnswer::Retry;
    // Puts in the missing directory and file while the dialogue is up, as a user would insert a
    // disk. The Retry that follows then goes through the same call again and succeeds.
    dialogue.onCall = [this] {
        fs::create_directory(home_ / "C");
        WriteFile(home_ / "C" / "X.DOC", Pattern(4, 0));
    };
    Fcb cured = Named('C', "X", "DOC");
    EXPECT_EQ(Open(cured), FileStatus::Ok);
    EXPECT_EQ(dialogue.calls, 1);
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
    // The dialogue's fallback is GiveUp, which ends an unguarded create with CriticalError. A full
    // disk is no critical error for a create: it gives Failed with no dialogue at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        dialogue = DialogueScript{};
        HeadlessFailFileCall(1, c.kind, false);
        Fcb fcb = Named('B', "NEW", "DOC");
        EXPECT_EQ(Create(fcb), c.status);
        EXPECT_EQ(dialogue.calls, c.dialogues);
        if (c.dialogues == 1) {
            EXPECT_EQ(dialogue.pendingSeen[0], c.code);
        }
        // A create that failed must leave the block not open, whichever way it failed.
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
    // The count of calls starts when the fault is set, so call 1 is the first one of the read and
    // not the open before it. The fault strikes once, and the GiveUp is answered by another try,
    // which delivers the record.
    HeadlessFailFileCall(1, FaultKind::NotReady, false);
    Bytes buffer(512, 0xEE);
    BlockRead(fcb, buffer.data(), 1);
    EXPECT_EQ(buffer, old);
    EXPECT_EQ(dialogue.calls, 1);
    EXPECT_EQ(dialogue.guardedSeen, std::vector<uint16_t>{1});
    EXPECT_EQ(CriticalGuardedFlag, 0);

    // Give up twice (retried), then abandon: nothing more happens, the close reports it.
    dialogue = DialogueScript{};
    dialogue.answers = {CriticalAnswer::GiveUp, CriticalAnswer::GiveUp, CriticalAnswer::Abandon};
    HeadlessFailFileCall(1, FaultKind::DiskFull, true);
    const Bytes fresh = Pattern(512, 4);
    fcb.setRandomRecord(0);
    BlockWrite(fcb, fresh.data(), 1);
    EXPECT_EQ(dialogue.calls, 3);
    // Nothing was written, so the random record has not moved.
    EXPECT_EQ(fcb.randomRecord(), 0u);
    HeadlessClearFaults();
    BlockWrite(fcb, fresh.data(), 1); // the block has failed: no further transfer
    EXPECT_EQ(dialogue.calls, 3);
    // The failure is remembered in the open file: though the fault is gone, the close reports it
    // and drops the shadow, and the old content stays.
    EXPECT_EQ(Close(fcb), FileStatus::CriticalError);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
    EXPECT_FALSE(HasShadow(B()));
}

TEST_F(FilesTest, TheStandardOutputPromptNamesTheDriveAndTheProblem) {
    // With no dialogue installed the layer writes its question to standard output and reads a key.
    // The key 27 is Esc and cancels.
    InstallCriticalErrorHandler(nullptr);
    HeadlessPushKey(27);
    Fcb missing = Named('C', "X", "DOC");
    EXPECT_EQ(Open(missing), FileStatus::CriticalError);
    EXPECT_NE(HeadlessStandardOutput().find(
                  "Drive C: is not ready. Press any key to retry, Esc to cancel."),
              std::string::npos);

    // Any other key retries; with no keyboard left, an unguarded call gives up.
    HeadlessPushKey('r');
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
    // The record size is still 128 here, so four records are the 512 bytes. The temporary vector
    // lives until the call has returned.
    BlockWrite(fcb, Pattern(512, 6).data(), 4);
    HeadlessClearFaults();
    EXPECT_NE(HeadlessStandardOutput().find("Drive B: cannot be written"), std::string::npos);
    EXPECT_EQ(Close(fcb), FileStatus::CriticalError);
    EXPECT_EQ(ReadFile(B() / "LIST.DOC"), old);
}

TEST(CriticalErrorHandler, FollowsTheSixSteps) {
    // Reads as state before, answer given, action and state after. A code already pending means
    // Ignore with no new dialogue. GiveUp and Abandon both give Ignore in an unguarded call and
    // leave 0x0B pending; in a guarded one GiveUp becomes Retry, Abandon stays Abandon, and
    // nothing stays pending.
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
        CriticalPendingCode = c.pending;
        CriticalGuardedFlag = c.guarded;
        EXPECT_EQ(CriticalErrorHandler(CriticalCode::ReadFault), c.action);
        EXPECT_EQ(CriticalPendingCode, c.pendingAfter);
        EXPECT_EQ(dialogue.calls, c.dialogues);
        if (c.dialogues == 1) {
            // While the dialogue runs the pending code is already that of the new error, 0x0B for
            // the read fault raised here.
            EXPECT_EQ(dialogue.pendingSeen[0], 0x0B);
        }
    }
    // This test has no fixture, so it puts the global flags and the handler back itself; otherwise
    // the next test would start with them.
    CriticalGuardedFlag = 0;
    ClearCriticalError();
    InstallCriticalErrorHandler(nullptr);
}

// ---- Drives and free space ----

TEST_F(FilesTest, DrivesAreTheDirectoriesOfTheHomeOrOfTheirVariables) {
    fs::create_directory(home_ / "mapped");
    // A plain file where the directory of drive D should be: the path is still reported, but the
    // drive does not exist.
    WriteFile(home_ / "D", Pattern(1, 0));
    const ScopedEnv mappedE("ROSTERIX_DRIVE_E", (home_ / "mapped").c_str());
    // An empty variable counts as none, so F falls back to its directory in the home.
    const ScopedEnv emptyF("ROSTERIX_DRIVE_F", "");
    const struct {
        int drive;
        std::string directory;
        bool exists;
    } cases[] = {
        {1, (home_ / "A").string(), true},
        {2, (home_ / "B").string(), true},
        {3, (home_ / "C").string(), false},
        {4, (home_ / "D").string(), false}, // a file
        {5, (home_ / "mapped").string(), true},
        {6, (home_ / "F").string(), false},
        {11, (home_ / "K").string(), false},
        {0, "", false},
        {12, "", false},
        {-1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        EXPECT_EQ(DriveDirectory(c.drive), c.directory);
        EXPECT_EQ(DriveExists(c.drive), c.exists);
        // Asking whether a drive exists must not leave an error pending or show a dialogue, even
        // for drives that are missing.
        EXPECT_EQ(CriticalPendingCode, kNoCriticalError);
    }
    EXPECT_EQ(dialogue.calls, 0);
    EXPECT_EQ(CurrentDrive(), 0);
    EXPECT_EQ(DisketteDrives(), 1);
}

TEST_F(FilesTest, FreeSpaceIsCountedUnderTheGuardedFlag) {
    EXPECT_GT(CountFreeSectors(2), 0u);
    EXPECT_GT(CountFreeSectors(0), 0u); // the default drive
    // A number that is no drive gives 0 without asking; the two dialogues counted below all belong
    // to drive 3.
    EXPECT_EQ(CountFreeSectors(12), 0u);
    // A missing drive: a give-up is retried, an abandon ends the query with nothing.
    dialogue.answers = {CriticalAnswer::GiveUp, CriticalAnswer::Abandon};
    // The query is guarded, so the GiveUp only brings the question back. The Abandon ends it, with
    // 0 as the result.
    EXPECT_EQ(CountFreeSectors(3), 0u);
    EXPECT_EQ(dialogue.calls, 2);
    EXPECT_EQ(dialogue.guardedSeen, (std::vector<uint16_t>{1, 1}));
    EXPECT_EQ(CriticalGuardedFlag, 0);
}

TEST(FreeSectors, AreTheAvailableBytesIn512ByteUnitsSaturating) {
    // Available blocks times their size, divided by 512 and rounded down: 10 * 4096 / 512 = 80,
    // 768 / 512 = 1 and 256 / 512 = 0. 2^40 blocks of 4096 bytes would be 2^43 sectors and stop at
    // the largest 32-bit value, as does a product that no longer fits into 64 bits.
    const struct {
        uint64_t available, fragment;
        uint32_t sectors;
    } cases[] = {
        {10, 4096, 80},
        {3, 256, 1},
        {1, 256, 0},
        {uint64_t{1} << 40, 4096, 0xFFFFFFFFu},
        {~uint64_t{0}, 2, 0xFFFFFFFFu},
        {0, 4096, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FreeSectorsFrom(c.available, c.fragment), c.sectors);
}

// ---- The home ----

TEST(HomeDirectory, ComesFromTheVariablesInOrder) {
    // The first usable variable wins. An empty ROSTERIX_HOME is passed over, and so is a relative
    // XDG_DATA_HOME; in both cases the next one in order is used.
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
        // The three objects live for one round, so each case starts from the original environment.
        const ScopedEnv a("ROSTERIX_HOME", c.rosterixHome);
        const ScopedEnv b("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedEnv d("HOME", c.home);
        EXPECT_EQ(DefaultHomeDirectory(), c.expected);
    }
}

TEST(PrepareHome, MakesTheFirstHomeAndNeverRepairsAnExistingOne) {
    const fs::path root = MakeTempDirectory();
    // Neither deep nor er exists yet, so the preparation has to make the parents as well.
    const fs::path home = root / "deep" / "er" / "home";
    // The home directory is a global and there is no fixture here, so it is kept and put back at
    // the end, in this test and the ones after it.
    const std::string saved = HomeDirectory();
    SetHomeDirectory(home.string());
    const unsigned char sys[] = {0, 2, 3}, txt[] = {'t', 'x', 't'};
    // The last value marks the files that a later version may refresh; the settings in
    // ROSTERIX.SYS are not among them. A file of no bytes with a null pointer is allowed.
    const ShippedFile files[] = {{"ROSTERIX.SYS", sys, sizeof sys, false},
                                 {"ROSTERIX.TXT", txt, sizeof txt, true},
                                 {"ROSTERIX.HLP", nullptr, 0, true}};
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
    // Nothing but the finished home may remain beside it, so no temporary directory from the
    // making is left.
    EXPECT_EQ(DirectoryNames(home.parent_path()), std::vector<std::string>{"home"});
    EXPECT_EQ(notice, "");

    // A file and a drive directory that the user removed stay removed: an existing home is taken
    // as it is, and the second start still succeeds.
    fs::remove(home / "A" / "ROSTERIX.TXT");
    fs::remove(home / "B");
    ASSERT_TRUE(PrepareHome(shipped, error, notice)) << error;
    EXPECT_EQ(DirectoryNames(home), std::vector<std::string>{"A"});
    EXPECT_EQ(DirectoryNames(home / "A"),
              (std::vector<std::string>{kShippedStampName, "ROSTERIX.HLP", "ROSTERIX.SYS"}));

    const fs::path notADirectory = root / "file";
    WriteFile(notADirectory, Bytes{1});
    SetHomeDirectory(notADirectory.string());
    // Emptied so that the text found below must come from this call.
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
    // Builds a settings file: a block of 207 bytes and then 74 bytes per printer, each part filled
    // with one letter so that its origin can be seen in the result.
    const auto settings = [](char config, int printers, char table) {
        return std::string(207, config) +
               std::string(74 * static_cast<std::size_t>(printers), table);
    };
    // Must outlive the table of files, which only points into it.
    const std::string shippedSys = settings('s', 6, 'p');
    const auto data = [](const std::string& t) {
        return reinterpret_cast<const unsigned char*>(t.data());
    };
    const ShippedFile files[] = {{"ROSTERIX.SYS", data(shippedSys), shippedSys.size(), false},
                                 {"ROSTERIX.TXT", data(shippedSys), 0, true},
                                 {"ROSTERIX.HLP", data(shippedSys), 0, true}};
    std::string error, notice;
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    // Five printers against the six shipped: 207 + 370 = 577 bytes. The expected file is these
    // bytes unchanged, followed by the 74 bytes of the sixth shipped printer.
    const std::string mine = settings('u', 5, 'q');
    WriteFile(a / "ROSTERIX.SYS", Bytes(mine.begin(), mine.end()));
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    const Bytes now = ReadFile(a / "ROSTERIX.SYS");
    EXPECT_EQ(std::string(now.begin(), now.end()), mine + std::string(74, 'p'));
    EXPECT_EQ(notice, "Rosterix: printer 6 of this version added to ROSTERIX.SYS in " + a.string() +
                          "; your settings are kept.\n");
    // With six printers present there is nothing to add. The notice of the previous call must be
    // gone as well, so each call sets it anew.
    ASSERT_TRUE(PrepareHome({files, 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(notice, "");
    // One byte too many: 371 bytes after the block are not a multiple of 74, so no printer can be
    // added at a record boundary and the file stays as it is.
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
    // The table points into the strings of the given version, so that version must live as long as
    // the table is used; v1 to v3 last to the end of the test.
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

    // The first start makes the home with version 1 and records the digests in the stamp; the
    // second finds the files unchanged against it and may replace them.
    make(v1, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    make(v2, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.TXT"), "txt-2");
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "hlp-2");
    EXPECT_EQ(text(a / "ROSTERIX.SYS"), "sys-1"); // the user's settings
    EXPECT_EQ(notice, "Rosterix: ROSTERIX.TXT and ROSTERIX.HLP in " + a.string() +
                          " replaced by this version's.\n");
    // The replacement must also have renewed the stamp and the files, so a further start with the
    // same version does nothing and says nothing.
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(notice, "");

    // Changed by the user, removed, or a link: kept as they are.
    WriteFile(a / "ROSTERIX.HLP", Bytes{'m', 'i', 'n', 'e'});
    fs::remove(a / "ROSTERIX.TXT");
    // Version 3 would replace both files if they still matched the stamp. The edited help does not
    // match, and the removed catalogue is not brought back.
    make(v3, files);
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "mine");
    EXPECT_FALSE(fs::exists(a / "ROSTERIX.TXT"));
    EXPECT_EQ(notice, "");
    // The target holds the very text version 2 shipped, so its content alone would allow a
    // replacement. The link itself is the reason to leave it: neither it nor the file it points to
    // is changed.
    WriteFile(root / "elsewhere", Bytes{'t', 'x', 't', '-', '2'});
    fs::create_symlink(root / "elsewhere", a / "ROSTERIX.TXT");
    ASSERT_TRUE(PrepareHome({files.data(), 3, nullptr, 0}, error, notice)) << error;
    EXPECT_TRUE(fs::is_symlink(a / "ROSTERIX.TXT"));
    EXPECT_EQ(text(root / "elsewhere"), "txt-2");
    fs::remove(a / "ROSTERIX.TXT");

    // A home from before the stamp (or with a damaged one): only a file that
    // an earlier version shipped is replaced.
    WriteFile(a / kShippedStampName, Bytes{'x', '\n'});
    // With the stamp unreadable, the list of earlier versions decides. The digest of txt-0 is in
    // it and hlp-2 is not, so only the catalogue is replaced, though the help also holds text from
    // an earlier version.
    WriteFile(a / "ROSTERIX.TXT", Bytes{'t', 'x', 't', '-', '0'});
    WriteFile(a / "ROSTERIX.HLP", Bytes{'h', 'l', 'p', '-', '2'});
    const std::string old = Sha256Hex(reinterpret_cast<const unsigned char*>("txt-0"), 5);
    // Holds a pointer into old, which must therefore stay alive until the call is done.
    const ShippedVersion earlier[] = {{"ROSTERIX.TXT", old.c_str()}};
    ASSERT_TRUE(PrepareHome({files.data(), 3, earlier, 1}, error, notice)) << error;
    EXPECT_EQ(text(a / "ROSTERIX.TXT"), "txt-3");
    EXPECT_EQ(text(a / "ROSTERIX.HLP"), "hlp-2");
    EXPECT_EQ(notice, "Rosterix: ROSTERIX.TXT in " + a.string() + " replaced by this version's.\n");

    SetHomeDirectory(saved);
    fs::remove_all(root);
}

TEST(Sha256, MatchesTheStandardDigestsAcrossBlockBoundaries) {
    // The lengths sit at the edges of the 64-byte block. The padding needs one byte and an
    // eight-byte length, so 55 bytes still fit into one block (55 + 1 + 8 = 64), while 56 and 63
    // spill into a second and 64 fills the first exactly. The million bytes run through many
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
