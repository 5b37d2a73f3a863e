// Key codes: ordinary characters and the scan codes of extended keys.
#pragma once

#include <cstdint>

namespace rx {

namespace Char {
inline constexpr uint16_t Backspace = 8;
inline constexpr uint16_t Enter = 13;
inline constexpr uint16_t Esc = 27;
inline constexpr uint16_t Space = 32;
} // namespace Char

namespace Scan {
inline constexpr uint16_t F1 = 0x3B;
inline constexpr uint16_t F2 = 0x3C;
inline constexpr uint16_t F3 = 0x3D;
inline constexpr uint16_t F4 = 0x3E;
inline constexpr uint16_t F5 = 0x3F;
inline constexpr uint16_t F6 = 0x40;
inline constexpr uint16_t F7 = 0x41;
inline constexpr uint16_t F8 = 0x42;
inline constexpr uint16_t F9 = 0x43;
inline constexpr uint16_t F10 = 0x44;
inline constexpr uint16_t Home = 0x47;
inline constexpr uint16_t Up = 0x48;
inline constexpr uint16_t PgUp = 0x49;
inline constexpr uint16_t Left = 0x4B;
inline constexpr uint16_t Right = 0x4D;
inline constexpr uint16_t End = 0x4F;
inline constexpr uint16_t Down = 0x50;
inline constexpr uint16_t PgDn = 0x51;
inline constexpr uint16_t Ins = 0x52;
inline constexpr uint16_t Del = 0x53;
inline constexpr uint16_t CtrlEnd = 0x75;
inline constexpr uint16_t CtrlHome = 0x77;
inline constexpr uint16_t Alt1 = 0x78; // Alt-1 .. Alt-9 are 78h .. 80h
inline constexpr uint16_t Alt9 = 0x80;
inline constexpr uint16_t Alt0 = 0x81;
// Not a key of the keyboard: a character the terminal sent that a list cannot
// hold (code page 437 lacks it, or it stands where the control keys do). Above
// every scan code, so no set of terminator keys holds it.
inline constexpr uint16_t Unstorable = 0x100;
} // namespace Scan

} // namespace rx
