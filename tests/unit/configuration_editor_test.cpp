// The configuration editor: what each field accepts, the moves between them,
// the final question, and the settings file after a save, a cancel and a
// failed write.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration_editor.h"
#include "config/settings.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/program_file_lock.h"
#include "screen/screen_image.h"
#include "support/screen_probe.h"
#include "support/session.h"
#include "support/test_home.h"

namespace rx {
namespace {

using Bytes = std::vector<uint8_t>;

class ConfigurationEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        original = home.read('A', "ROSTERIX.SYS");
        ASSERT_TRUE(test::StartUp());
    }
    void Run() { s.Run(ConfigurationEditor); }
    Bytes Settings() { return home.read('A', "ROSTERIX.SYS"); }
    // The file as a save of these values leaves it: bytes 0-207 only change.
    Bytes Saved(int scheme, int memoryKb) {
        Bytes b = original;
        const uint16_t paragraphs = static_cast<uint16_t>(memoryKb * 64);
        b[2] = static_cast<uint8_t>(paragraphs & 0xFF);
        b[3] = static_cast<uint8_t>(paragraphs >> 8);
        b[6] = static_cast<uint8_t>(scheme);
        return b;
    }
    int StoredMemoryKb() { return (original[2] | (original[3] << 8)) / 64; }
    test::TestHome home;
    test::Session s;
    Bytes original;
};

TEST_F(ConfigurationEditorTest, FieldsRefuseWhatIsOutOfRangeAndSaveWhatIsIn) {
    struct Case {
        const char* what;
        std::string colourKeys, memoryKeys;
        int scheme, memoryKb;
    } cases[] = {
        // Backspace (8) clears the one-digit field before the next value.
        {"0 is refused, then 4", "\b0\r\b4\r", "\b\b\b150\r", 4, 150},
        {"149 refused, 150 kept as 9600", "\b5\r", "\b\b\b149\r\b\b\b150\r", 5, 150},
        {"641 refused, 640 kept as 40960", "\b6\r", "\b\b\b641\r\b\b\b640\r", 6, 640},
        {"an empty memory field is asked again", "\b7\r", "\b\b\b\r256\r", 7, 256},
    };
    for (const Case& c : cases) {
        home.write('A', "ROSTERIX.SYS", original);
        ASSERT_TRUE(test::StartUp());
        s.Type(c.colourKeys);
        s.Type("\r"); // the printer field: Enter goes on
        s.Type(c.memoryKeys);
        s.Type("\r"); // the final question: Enter saves
        Run();
        EXPECT_EQ(Settings(), Saved(c.scheme, c.memoryKb)) << c.what;
        EXPECT_EQ(SystemConfig.colourSchemeNumber, c.scheme) << c.what;
    }
}

TEST_F(ConfigurationEditorTest, AColourIsPreviewedAndEscGivesBackTheSavedOne) {
    const int saved = SystemConfig.colourSchemeNumber;
    s.Type("\b5\r"); // scheme 5 shows at once
    const std::size_t printerField = s.Mark();
    s.Esc(); // in the printer field: leave without saving
    Run();
    EXPECT_EQ(Settings(), original);
    EXPECT_EQ(SystemConfig.colourSchemeNumber, saved);
    // The display is in the saved scheme again: role 1 as it translates.
    EXPECT_EQ(TranslateAttribute(1), ColourScheme(saved)[0]);
    // While the printer field was read, the preview of scheme 5 was on screen.
    const auto& attributes = HeadlessAttributesAtReads();
    ASSERT_EQ(attributes.size(), 4u);
    // The title bar, role 3.
    EXPECT_EQ(static_cast<uint8_t>(attributes[printerField][0]), ColourScheme(5)[2]);
}

TEST_F(ConfigurationEditorTest, MovesBetweenFieldsAndTheFinalQuestion) {
    // F10 in the colour field goes straight to the final question; 3 goes back
    // to the memory, Up there to the printer even with an invalid value; Up
    // from the printer to the colour; F10 again, then Enter saves.
    s.Type("\b2");
    s.Press(Scan::F10);
    s.Type("3");
    s.Type("\r");      // answer 3: the memory field
    s.Type("\b\b\b9"); // not a valid size
    s.Press(Scan::Up); // to the printer without a check
    s.Press(Scan::Up); // to the colour
    s.Type("\b3");
    s.Press(Scan::F10);
    s.Type("\r"); // saves; the memory text "9" was never accepted
    Run();
    EXPECT_EQ(Settings(), Saved(3, StoredMemoryKb()));
}

TEST_F(ConfigurationEditorTest, FinalQuestionAnswers) {
    struct Case {
        const char* what;
        std::vector<KeyPress> answer; // then keys that end the session
        bool saved;
    } cases[] = {
        {"Enter saves", {{Char::Enter, 0}}, true},
        {"digit 0 saves", {{'0', 0}, {Char::Enter, 0}}, true},
        {"digit 7 saves", {{'7', 0}, {Char::Enter, 0}}, true},
        // 1: back to the colour field, where Esc leaves.
        {"1 goes to colour", {{'1', 0}, {Char::Enter, 0}, {Char::Esc, 0}}, false},
        // 2: the printer field, where Esc leaves.
        {"2 goes to printer", {{'2', 0}, {Char::Enter, 0}, {Char::Esc, 0}}, false},
        {"Up goes to memory", {{0, Scan::Up}, {Char::Esc, 0}}, false},
        {"Esc goes to colour", {{Char::Esc, 0}, {Char::Esc, 0}}, false},
    };
    for (const Case& c : cases) {
        home.write('A', "ROSTERIX.SYS", original);
        ASSERT_TRUE(test::StartUp());
        s.Type("\b8");
        s.Press(Scan::F10);
        s.Push(c.answer);
        Run();
        EXPECT_EQ(Settings(), c.saved ? Saved(8, StoredMemoryKb()) : original) << c.what;
    }
}

TEST_F(ConfigurationEditorTest, SchemeTenIsKeptWhenTheColourIsNotChanged) {
    Bytes ten = original;
    ten[6] = 10;
    home.write('A', "ROSTERIX.SYS", ten);
    ASSERT_TRUE(test::StartUp());
    ASSERT_EQ(SystemConfig.colourSchemeNumber, 10);
    s.Type("\r\r\r\r"); // colour, printer, memory, final question
    Run();
    EXPECT_EQ(Settings(), ten);
    // The field showed the scheme as 0.
    EXPECT_EQ(test::ScreenChar(s.At(0), 10, 44), '0');
}

TEST_F(ConfigurationEditorTest, APrinterTakenStaysForTheRunButIsNotSavedOnEsc) {
    const uint16_t before = SystemConfig.printerNumber;
    s.Type("\r");        // colour as it is
    s.Press(Scan::F3);   // the printer list
    s.Press(Scan::Down); // the next printer
    s.Press(Scan::F10);  // take it
    s.Esc();             // leave the editor without saving
    Run();
    EXPECT_EQ(Settings(), original);
    EXPECT_NE(SystemConfig.printerNumber, before);
}

TEST_F(ConfigurationEditorTest, EscInThePrinterListStaysInThePrinterField) {
    s.Type("\r");      // colour as it is
    s.Press(Scan::F3); // the printer list
    const std::size_t list = s.Mark();
    s.Esc();     // keeps the printer
    s.Type("x"); // a key that does not move: still the printer field
    const std::size_t after = s.Mark();
    s.Press(Scan::Up); // from the printer field to the colour
    const std::size_t colour = s.Mark();
    s.Esc();
    Run();
    EXPECT_EQ(Settings(), original);
    // The list shows no text cursor; the field's instructions stay up.
    EXPECT_EQ(HeadlessCursorRowsAtReads().at(list), 25);
    EXPECT_NE(s.At(after).find("press F3 to choose"), std::string::npos);
    EXPECT_EQ(HeadlessCursorRowsAtReads().at(colour), 10);
}

TEST_F(ConfigurationEditorTest, AFailedSaveKeepsTheOldFileWholeAndSaysSo) {
    // The nth file call of the save fails as a full disk, n = 1, 2, ...; every
    // dialogue that follows is answered with Esc (give up, abandon). The file
    // holds the old settings or the new ones, never a mixture, and a save that
    // did not happen is reported.
    bool sawFailure = false, sawSave = false;
    for (int n = 1; n <= 12; ++n) {
        home.write('A', "ROSTERIX.SYS", original);
        ASSERT_TRUE(test::StartUp());
        s.Type("\b9\r\r\r\r");
        HeadlessFailFileCall(n, FaultKind::DiskFull, false);
        HeadlessSetExhaustedLimit(8); // the answers: Esc, as the script has run out
        ConfigurationEditor();
        HeadlessClearFaults();
        const Bytes now = Settings();
        const bool saved = now == Saved(9, StoredMemoryKb());
        EXPECT_TRUE(saved || now == original) << "call " << n;
        bool told = false;
        for (const std::string& screen : HeadlessScreensAtReads())
            told |= screen.find("The settings could not be saved") != std::string::npos ||
                    screen.find("cannot be opened") != std::string::npos;
        if (!saved) {
            EXPECT_TRUE(told) << "call " << n << ": a failed save went unsaid";
        }
        sawFailure |= !saved;
        sawSave |= saved;
        EXPECT_EQ(SystemConfig.colourSchemeNumber, 9); // in effect for the run either way
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSave); // the loop reached past the last call of the save
}

// What a save came to, by the message the user saw.
enum SaveOutcome : int { kSaved = 0, kChangedElsewhere = 1, kBeingSaved = 2, kFailed = 3 };

// Saves colour scheme n through the editor; the messages are answered with Esc.
SaveOutcome SaveScheme(test::Session& s, int scheme) {
    HeadlessReset();
    HeadlessRecordScreens(true);
    s.Type("\b" + std::to_string(scheme) + "\r\r\r\r");
    HeadlessSetExhaustedLimit(8);
    ConfigurationEditor();
    for (const std::string& screen : HeadlessScreensAtReads()) {
        if (test::ScreenShowsBlock(screen, 212)) return kChangedElsewhere;
        if (test::ScreenShowsBlock(screen, 211)) return kBeingSaved;
        if (test::ScreenShowsBlock(screen, 120) || test::ScreenShowsBlock(screen, 79))
            return kFailed;
    }
    return kSaved;
}

// Another copy of the program in a child process: it starts up (reading the
// settings), says so on ready, waits for a byte on go, then runs body and ends
// with what body returns.
template <typename Body> pid_t OtherCopy(int ready, int go, Body body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const char started = test::StartUp() ? 'y' : 'n';
    (void)!::write(ready, &started, 1);
    char byte = 0;
    (void)!::read(go, &byte, 1);
    ::_exit(body());
}

int ExitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Pipe {
    std::array<int, 2> fd{-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fd.data()), 0); }
    ~Pipe() {
        for (int f : fd) ::close(f);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    char Read() const {
        char c = 0;
        return ::read(fd[0], &c, 1) == 1 ? c : '\0';
    }
    void Write(char c) const { (void)!::write(fd[1], &c, 1); }
};

TEST_F(ConfigurationEditorTest, ACopyNeverSavesOverSettingsAnotherCopySavedSinceItReadThem) {
    // This copy has read the settings; another one reads them, saves scheme 4
    // and ends. This copy's save of 9 is refused, the other's kept, and 9 stays
    // in effect here until the program ends.
    Pipe ready, go;
    const pid_t other =
        OtherCopy(ready.fd[1], go.fd[0], [&] { return static_cast<int>(SaveScheme(s, 4)); });
    ASSERT_EQ(ready.Read(), 'y');
    go.Write('g');
    ASSERT_EQ(ExitStatus(other), kSaved);
    EXPECT_EQ(Settings(), Saved(4, StoredMemoryKb()));
    EXPECT_EQ(SaveScheme(s, 9), kChangedElsewhere);
    EXPECT_EQ(Settings(), Saved(4, StoredMemoryKb()));
    EXPECT_EQ(SystemConfig.colourSchemeNumber, 9);
    // Started again, this copy reads the other's save and may save over it;
    // its own saves follow one another.
    ASSERT_TRUE(test::StartUp());
    EXPECT_EQ(SaveScheme(s, 9), kSaved);
    EXPECT_EQ(SaveScheme(s, 7), kSaved);
    EXPECT_EQ(Settings(), Saved(7, StoredMemoryKb()));
}

TEST_F(ConfigurationEditorTest, TwoCopiesSavingAtOnceKeepOneSaveAndTellTheOther) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        home.write('A', "ROSTERIX.SYS", original);
        Pipe ready, go;
        std::array<pid_t, 2> copies{};
        for (int k = 0; k < 2; ++k)
            copies[static_cast<std::size_t>(k)] = OtherCopy(
                ready.fd[1], go.fd[0], [&] { return static_cast<int>(SaveScheme(s, 4 + k)); });
        ASSERT_EQ(ready.Read(), 'y');
        ASSERT_EQ(ready.Read(), 'y');
        go.Write('g');
        go.Write('g');
        const std::array<int, 2> outcome = {ExitStatus(copies[0]), ExitStatus(copies[1])};
        // One save lands; the other copy is told, and nothing is undone.
        ASSERT_EQ(std::count(outcome.begin(), outcome.end(), kSaved), 1)
            << outcome[0] << " " << outcome[1];
        const int saved = outcome[0] == kSaved ? 0 : 1;
        EXPECT_EQ(outcome[static_cast<std::size_t>(1 - saved)], kChangedElsewhere);
        EXPECT_EQ(Settings(), Saved(4 + saved, StoredMemoryKb()));
    }
}

TEST_F(ConfigurationEditorTest, ASaveWaitsForTheLockAndGivesUpOnACopyThatKeepsIt) {
    // The other copy takes the lock and keeps it until told to end.
    Pipe ready, go, locked;
    const pid_t other = OtherCopy(ready.fd[1], go.fd[0], [&] {
        locked.Write(LockProgramFile("SYS") ? 'y' : 'n');
        char byte = 0;
        (void)!::read(go.fd[0], &byte, 1);
        return 0;
    });
    ASSERT_EQ(ready.Read(), 'y');
    go.Write('g');
    ASSERT_EQ(locked.Read(), 'y');
    EXPECT_EQ(SaveScheme(s, 9), kBeingSaved);
    EXPECT_EQ(Settings(), original);
    go.Write('g');
    EXPECT_EQ(ExitStatus(other), 0);
    // Let go (by its end, as a crash would), the lock is this copy's.
    EXPECT_EQ(SaveScheme(s, 9), kSaved);
    EXPECT_EQ(Settings(), Saved(9, StoredMemoryKb()));
}

} // namespace
} // namespace rx
