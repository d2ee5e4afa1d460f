#pragma once
// Small process helpers: sleeping, pumping one window message, the caret blink time, the keyboard
// repeat settings and the process priority.

#include "platform/window/window.hpp"

// Suspends the thread for that many milliseconds, the fraction dropped.
void sysSleep(double milliseconds);

// Where sysPumpMessage hands a message: the application's window procedure.
using SysMessageHandler = void (*)(const platform::window::Event& event);
void sysSetMessageHandler(SysMessageHandler handler);

// Takes at most one waiting window message and hands it to the message handler (dropped when
// none is set); returns at once when none waits or there is no window layer.
void sysPumpMessage();

// The system's caret blink time in seconds, read on the first call and kept.
double sysCaretBlinkTime();

// The current user's keyboard repeat settings, from the registry section "keyboard": "repeat delay"
// (0 to 3, a quarter of a second more each) and "repeat speed" (0 slowest to 31 fastest), each a
// 32-bit number. Read through SysRegistry, so a recorded run replays them. False, leaving both
// untouched, when either is missing, is not a number or lies outside its range.
bool sysKeyboardRepeat(int* pDelayIndex, int* pSpeed);

// 0 idle, 2 high, any other value normal; false when the priority cannot be set (on Linux,
// raising it, or lowering it back, needs the privilege to do so).
bool sysSetProcessPriority(int kind);
