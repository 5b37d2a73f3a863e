// A scripted session on the headless console: keys pushed in order and
// counted, the program (or a screen under test) run over them, and the screens
// the user saw looked up by the point of the script they follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "support/screen_probe.h"

namespace rx::test {

class Session {
  public:
    // Records the screen at every key read.
    Session();

    void Type(std::string_view text);         // ordinary keys, one per byte; "\r" is Enter
    void Press(uint16_t scan, int times = 1); // an extended key, times over
    void Enter();
    void Esc();
    void Push(const Keys& keys);

    // The number of keys pushed so far: the screens recorded from this index on
    // are the ones shown after every key before it was taken.
    std::size_t Mark() const { return pushed_; }

    // Exit menu, choice 2: leaves the program from the main menu.
    void LeaveProgram();
    // Runs the whole program over the keys pushed, which it must use up.
    void RunProgram();
    // Runs body over the keys pushed, which it must use up.
    template <typename Body> void Run(Body body) {
        HeadlessSetExhaustedLimit(0);
        body();
        CheckKeysUsed();
    }

    // The first screen recorded at or after mark that shows block n. Fails the
    // test and returns an empty screen when there is none.
    const std::string& FirstShowing(uint8_t block, std::size_t mark = 0) const;
    // The screen recorded at key read k (a failure and an empty screen when
    // there was no such read).
    const std::string& At(std::size_t k) const;

    // The first key read at or after from whose screen shows text anywhere, or
    // at (row, column); -1 when none does.
    int FirstSeen(std::string_view text, std::size_t from = 0) const;
    int FirstSeenAt(int row, int column, std::string_view text, std::size_t from = 0) const;

    // length characters of a recorded screen from (row, column); '\0's past its end.
    static std::string TextAt(const std::string& screen, int row, int column, int length) {
        return ScreenText(screen, row, column, length);
    }

  private:
    void CheckKeysUsed() const;
    std::size_t pushed_ = 0;
};

} // namespace rx::test
