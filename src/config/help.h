// The help viewer: F1 help for the topic of the current screen and the opening
// screen, both read from ROSTERIX.HLP.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rx {

inline constexpr int kHelpTopics = 252;   // topics 0 to 251 have offsets in the header
inline constexpr int kHelpMaxLines = 100; // lines a topic may have
inline constexpr int kHelpMaxBytes = 4096;
inline constexpr uint8_t kOpeningTopic = 24;

// Help topic of the current screen: every screen sets it, F1 shows it.
extern uint8_t HelpContext;

void ShowHelp();
void ShowOpeningHelp();
void ShowHelpTopic(const Rect& limit, uint16_t exitKey, uint8_t topic, bool pageKeysOnly);
// Shows a loaded topic (its 8 rectangle bytes, then the lines) and reads keys
// until the exit key or Esc.
void ShowTextPage(const uint8_t* topic, std::size_t size, uint16_t exitKey, uint16_t& key,
                  uint16_t& ext, bool pageKeysOnly);

} // namespace rx
