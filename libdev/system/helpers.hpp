#pragma once
// Small process helpers: sleeping, pumping one window message, the caret blink time and the
// process priority.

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

// 0 idle, 2 high, any other value normal; false when the priority cannot be set (on Linux,
// raising it, or lowering it back, needs the privilege to do so).
bool sysSetProcessPriority(int kind);
