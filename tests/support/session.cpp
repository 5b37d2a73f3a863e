/*
 * Feeds scripted keys to the headless console and looks up the screens it recorded. Each push
 * method adds to pushed_ as many as it queues, so a Mark() taken between pushes is an index into
 * HeadlessScreensAtReads(). Push first, then run, then look screens up; a key pushed past the
 * session would shift the marks against the reads.
 */
#include "support/session.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "startup/main_program.h"
#include "support/test_home.h"

namespace rx::test {

namespace {
// The lookups return references, so their empty result has to outlive the call.
const std::string kNoScreen;
} // namespace

Session::Session() {
    HeadlessRecordScreens(true);
}

void Session::Type(std::string_view text) {
    HeadlessPushText(text);
    pushed_ += text.size();
}

void Session::Press(uint16_t scan, int times) {
    for (int i = 0; i < times; ++i) {
        HeadlessPushScan(scan);
        ++pushed_;
    }
}

void Session::Enter() {
    Type("\r");
}

void Session::Esc() {
    HeadlessPushKey(Char::Esc);
    ++pushed_;
}

void Session::Push(const Keys& keys) {
    for (const Key& k : keys) HeadlessPushKey(k.ch, k.ext);
    pushed_ += keys.size();
}

void Session::LeaveProgram() {
    Type("7\r2\r");
}

void Session::RunProgram() {
    Run(MainProgram);
}

void Session::CheckKeysUsed() const {
    EXPECT_EQ(HeadlessKeysLeft(), 0u) << "keys the script pushed were not read";
}

const std::string& Session::FirstShowing(uint8_t block, std::size_t mark) const {
    const std::vector<std::string>& screens = HeadlessScreensAtReads();
    for (std::size_t k = mark; k < screens.size(); ++k)
        if (ScreenShowsBlock(screens[k], block)) return screens[k];
    // The braces turn the uint8_t into an int, which prints as a number and not as a character.
    ADD_FAILURE() << "no screen from key " << mark << " on shows block " << int{block};
    return kNoScreen;
}

const std::string& Session::At(std::size_t k) const {
    const std::vector<std::string>& screens = HeadlessScreensAtReads();
    if (k < screens.size()) return screens[k];
    ADD_FAILURE() << "no key read " << k;
    return kNoScreen;
}

int Session::FirstSeen(std::string_view text, std::size_t from) const {
    const std::vector<std::string>& screens = HeadlessScreensAtReads();
    for (std::size_t k = from; k < screens.size(); ++k)
        if (screens[k].find(text) != std::string::npos) return static_cast<int>(k);
    // Finding nothing is no test failure here, unlike in FirstShowing, so a caller can also check
    // that a text never appeared.
    return -1;
}

int Session::FirstSeenAt(int row, int column, std::string_view text, std::size_t from) const {
    const std::vector<std::string>& screens = HeadlessScreensAtReads();
    for (std::size_t k = from; k < screens.size(); ++k)
        if (TextAt(screens[k], row, column, static_cast<int>(text.size())) == text)
            return static_cast<int>(k);
    return -1;
}

} // namespace rx::test
