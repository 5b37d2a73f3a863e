// Printer control on the headless console: the bytes of every output routine,
// and the readiness check with its message loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "printing/printer_control.h"
#include "screen/critical_dialogue.h"
#include "support/printer_fixture.h"
#include "support/screen_probe.h"
#include "support/test_home.h"

namespace rx {
namespace {

using namespace test;

// Each test gets a new fixture, so start-up, the critical error dialogue and test printer 1 are
// set up again before every body. The tests then drive the printer routines directly and compare
// what the headless console recorded: bytes sent, readiness checks, screens and keys left over.
class PrinterControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
        ASSERT_TRUE(StartUp());
        UseCriticalErrorDialogue();
        UseTestPrinter(1);
        HeadlessSetExhaustedLimit(0);
    }
    // Constructed before SetUp runs and destroyed after the test, so it outlives everything
    // StartUp does.
    TestHome home;
};

TEST_F(PrinterControlTest, OutputRoutinesSendExactlyTheirBytes) {
    struct Case {
        const char* what;
        uint8_t lineEndFlag;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*send)();
        Bytes expected;
    };
    // Only flag 0 adds sequence 8 to a line end; flag 2 gives the same bytes as flag 1. Counts of
    // zero or below send nothing, and so does the number 0. Keep the flush case last, because the
    // size checks after the loop count from its 512 bytes.
    const std::vector<Case> cases = {
        {"line end, flag 1", 1, [] { LineEnd(); }, Stream().Seq(3).Seq(2).bytes},
        {"line end, flag 0", 0, [] { LineEnd(); }, Stream().Seq(3).Seq(2).Seq(8).bytes},
        {"line end, flag 2", 2, [] { LineEnd(); }, Stream().Seq(3).Seq(2).bytes},
        {"page eject: first byte of sequence 4", 1, [] { SendPageEject(); }, {0x0C}},
        {"sequence 9, NULs included", 1, [] { SendSequence(9); }, {'<', '9', 0, 0, 0, 0, '>'}},
        {"no stars", 1, [] { SendStars(0); }, {}},
        {"negative stars", 1, [] { SendStars(-3); }, {}},
        {"no blanks", 1, [] { SendBlanks(0); }, {}},
        {"three stars", 1, [] { SendStars(3); }, Stream().Text("***").bytes},
        {"two blanks", 1, [] { SendBlanks(2); }, Stream().Text("  ").bytes},
        {"number 7", 1, [] { SendNumber(7); }, Stream().Text("7").bytes},
        {"number 10", 1, [] { SendNumber(10); }, Stream().Text("10").bytes},
        {"number 254", 1, [] { SendNumber(254); }, Stream().Text("254").bytes},
        {"number 105", 1, [] { SendNumber(105); }, Stream().Text("105").bytes},
        {"number 0", 1, [] { SendNumber(0); }, {}},
        {"flush", 1, [] { FlushPrinter(); }, Bytes(512, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's bytes, so each comparison sees one routine's output alone.
        HeadlessReset();
        PrinterDefinition.lineEndFlag = c.lineEndFlag;
        c.send();
        EXPECT_EQ(HeadlessPrinterBytes(), c.expected);
    }
    // No reset from here on, so sizes accumulate: 512 from the flush, 14 for sequences 3 and 2,
    // then 21 once sequence 8 adds its 7.
    PrinterDefinition.lineEndFlag = 1;
    LineEnd();
    EXPECT_EQ(HeadlessPrinterBytes().size() - 512, 14u);
    PrinterDefinition.lineEndFlag = 0;
    LineEnd();
    EXPECT_EQ(HeadlessPrinterBytes().size() - 512 - 14, 21u);
}

TEST_F(PrinterControlTest, AReadyPrinterIsCheckedOnceWithoutAMessage) {
    // Starts at the opposite value, so CarryOn can only come from the call.
    Status outcome = Status::Cancelled;
    EnsurePrinterReady(outcome);
    EXPECT_EQ(outcome, Status::CarryOn);
    EXPECT_EQ(HeadlessPrinterChecks(), 1);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
}

TEST_F(PrinterControlTest, NotReadyShowsBlock49UntilReadyOrEsc) {
    HeadlessRecordScreens(true);
    // Two keys while the printer stays off, then it comes on.
    HeadlessScriptPrinterReady({false, false});
    HeadlessPushText("xy");
    Status outcome = Status::Cancelled;
    EnsurePrinterReady(outcome);
    EXPECT_EQ(outcome, Status::CarryOn);
    // Two scripted refusals, each followed by one key read, then the check that succeeds: 2 + 1 =
    // 3.
    EXPECT_EQ(HeadlessPrinterChecks(), 3);
    ASSERT_EQ(HeadlessScreensAtReads().size(), 2u);
    EXPECT_TRUE(ScreenShowsBlock(HeadlessScreensAtReads()[0], 49));
    EXPECT_FALSE(ScreenShowsBlock(HeadlessScreenText(), 49)) << "the message is taken away";

    // The printer now stays off, so only Esc can end the loop; x and F10 are read and merely lead
    // to another round.
    HeadlessSetPrinterReady(false);
    Push({{'x', 0}, {0, Scan::F10}, {Char::Esc, 0}});
    EnsurePrinterReady(outcome);
    // The earlier call left CarryOn here, so Cancelled is newly written.
    EXPECT_EQ(outcome, Status::Cancelled);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
}

} // namespace
} // namespace rx
