// Form input: moving between fields, the confirmation step and its results.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keys.h"
#include "screen/catalogue.h"
#include "screen/form_input.h"
#include "screen/screen_image.h"
#include "support/test_home.h"

namespace rx {
namespace {

// Each test follows one order: Make lays out the fields, the keys are queued, and Run lets
// EditForm use them up. The outcome is then read from the returned result, from form, and from
// changed and last, which keep their values from one Run to the next within a test.
class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(test::StartUp());
        InitialiseFieldList(form, kValueCapacity);
    }
    // n fields on rows 5.. at column 20, capacity 10, the given input modes.
    void Make(std::initializer_list<InputMode> modes) {
        // Starting again from zero lets one test call Make repeatedly. Entries are numbered from 1
        // because the count is raised before it is used, so the first field lands on row 4 + 1 =
        // 5.
        form.count = 0;
        for (InputMode m : modes) {
            FieldEntry& e = form.entry(++form.count);
            e.capacity = 10;
            e.row = static_cast<uint16_t>(4 + form.count);
            e.column = 20;
            e.inputMode = m;
            e.value.clear();
        }
    }
    FormResult Run(Confirmation confirm, ByteSet terminators = {}) {
        HeadlessSetExhaustedLimit(0);
        ClearScreen();
        FormResult result{};
        EditForm(form,
                 {.confirm = confirm,
                  .instructions = 103,
                  .confirmPrompt = 103,
                  .terminators = terminators},
                 result, changed, last);
        // A form that ends too early leaves keys in the queue. They would also be fed to the next
        // Run of the same test.
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        return result;
    }
    std::string Value(int i) { return std::string(form.entry(i).value.view()); }
    void Enter() { HeadlessPushKey(Char::Enter); }
    FieldList form;
    bool changed = false;
    uint8_t last = 0;
    test::TestHome home;
};

TEST_F(FormTest, FieldMovesSkipShownOnlyEntries) {
    using M = InputMode;
    Make({M::Skipped, M::Stop, M::BackwardStop, M::Stop, M::Skipped});
    // Zero stands before the first entry, so the first move can land on entry 1 if it is a stop.
    // Here that entry is skipped and the move ends on 2.
    int i = 0;
    NextField(form, i);
    EXPECT_EQ(i, 2);
    NextField(form, i);
    EXPECT_EQ(i, 4) << "a backward stop is passed going forwards";
    // Entry 5 is skipped as well, so the move runs off the end to 6, the count plus one, which
    // means past the last field.
    NextField(form, i);
    EXPECT_EQ(i, 6);
    i = 4;
    PreviousField(form, i);
    EXPECT_EQ(i, 3) << "but is a stop going backwards";
    i = 2;
    PreviousField(form, i);
    EXPECT_EQ(i, 2) << "Up on the first editable field stays on it";
    // Numbering leaves out the backward stop: field 3 is entry 4.
    const struct { int n, i; } jumps[] = {{1, 2}, {2, 2}, {3, 4}, {4, 6}, {0, 6}, {-2, 6}, {9, 6}};
    // Skipped entries keep their numbers and the move goes on from them: 1 is entry 1 and ends on
    // 2, 4 is entry 5 and ends on 6. Numbers outside the form (0, -2, 9) also give 6.
    for (auto j : jumps) {
        GotoField(form, i, j.n);
        EXPECT_EQ(i, j.i) << "field number " << j.n;
    }
}

TEST_F(FormTest, EnterThroughTheFormAndUpBack) {
    Make({InputMode::Stop, InputMode::Stop, InputMode::Stop});
    // The keys run: "a" in field 1, Enter to 2, Up to 1, "b" over the "a", Enter to 2, Down to 3,
    // "c" there, and Enter past the end.
    HeadlessPushText("a");
    Enter();
    HeadlessPushScan(Scan::Up);
    HeadlessPushScan(Scan::Up); // the first field stays
    HeadlessPushText("b");
    Enter();
    HeadlessPushScan(Scan::Down);
    HeadlessPushText("c{");
    Enter();
    EXPECT_EQ(Run(Confirmation::Skipped), FormResult::Completed);
    EXPECT_EQ(Value(1), "b") << "the box starts in overwrite mode on its first cell";
    EXPECT_EQ(Value(2), "");
    EXPECT_EQ(Value(3), "c") << "'{' is not typeable";
    EXPECT_TRUE(changed);
}

TEST_F(FormTest, TrailingBlanksAreNoChange) {
    Make({InputMode::Stop});
    form.entry(1).set("ab");
    // End puts the cursor behind "ab", so the blanks lengthen the value instead of overwriting it.
    HeadlessPushScan(Scan::End);
    HeadlessPushText("   ");
    Enter();
    EXPECT_EQ(Run(Confirmation::Skipped), FormResult::Completed);
    EXPECT_FALSE(changed);
}

TEST_F(FormTest, ConfirmationAnswers) {
    struct Case {
        const char* what;
        std::vector<KeyPress> keys;
        FormResult result;
        std::string third;
    };
    // A character key has its code in the first member and zero in the second. Up has zero first
    // and its scan code second.
    const KeyPress enter{Char::Enter, 0}, esc{Char::Esc, 0}, up{0, Scan::Up};
    auto ch = [](char c) { return KeyPress{static_cast<uint8_t>(c), 0}; };
    // Three Enters pass the three fields, so the fourth key is the first to reach the answer box.
    // In the "3" case the Enter after "z" leaves field 3 for the box again, and the last one is an
    // empty answer.
    const Case cases[] = {
        {"empty answer completes", {enter, enter, enter, enter}, FormResult::Completed, ""},
        {"3 goes back to the third field and on to the end",
         {enter, enter, enter, ch('3'), enter, ch('z'), enter, enter},
         FormResult::Completed,
         "z"},
        {"Up goes back to the last field",
         {enter, enter, enter, up, ch('q'), enter, enter},
         FormResult::Completed,
         "q"},
        {"Esc in the answer box", {enter, enter, enter, esc}, FormResult::Esc, ""},
        {"Esc in a field", {enter, esc}, FormResult::Esc, ""},
        {"an answer beyond the fields ends the form",
         {enter, enter, enter, ch('9'), enter},
         FormResult::Completed,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make({InputMode::Stop, InputMode::Stop, InputMode::Stop});
        // Keys left by a failed case would otherwise be read by the next one.
        HeadlessReset();
        for (KeyPress k : c.keys) HeadlessPushKey(k.ch, k.ext);
        EXPECT_EQ(Run(Confirmation::Asked), c.result);
        EXPECT_EQ(Value(3), c.third);
    }
}

TEST_F(FormTest, TerminatorsEndTheFormFromAFieldOrTheAnswerBox) {
    ByteSet f10;
    f10.set(Scan::F10);
    Make({InputMode::Stop, InputMode::Stop});
    HeadlessPushScan(Scan::F10);
    EXPECT_EQ(Run(Confirmation::Asked, f10), FormResult::Terminator);
    EXPECT_EQ(last, Scan::F10);
    // Two Enters pass both fields, so this time F10 arrives in the answer box.
    HeadlessPushKey(Char::Enter);
    HeadlessPushKey(Char::Enter);
    HeadlessPushScan(Scan::F10);
    EXPECT_EQ(Run(Confirmation::Asked, f10), FormResult::Terminator);
}

TEST_F(FormTest, HiddenConfirmationReadsOneKey) {
    Make({InputMode::Skipped, InputMode::Skipped});
    // With no field to stop in, the form waits for a single key with the cursor on the command
    // box's row. PgDn comes back as KeyRead with its code in last, while Esc keeps its own result.
    form.entry(kCommandBox).row = 25;
    HeadlessPushScan(Scan::PgDn);
    EXPECT_EQ(Run(Confirmation::Asked), FormResult::KeyRead);
    EXPECT_EQ(last, Scan::PgDn);
    EXPECT_EQ(HeadlessCursorRow(), 25);
    HeadlessPushKey(Char::Esc);
    EXPECT_EQ(Run(Confirmation::Asked), FormResult::Esc);
    EXPECT_FALSE(changed);
}

} // namespace
} // namespace rx
