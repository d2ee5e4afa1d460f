#pragma once
// Key codes: 1 to 255 keyboard scan codes of set 1 (extended keys plus 128), 256 to 258 the left,
// right and middle mouse buttons, 259 to 322 buttons 1 to 16 of joysticks 1 to 4, 323 no key.
// Their names are the vocabulary of the keyboard translation files.

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace DevKey
{
enum ScanCode : std::int32_t
{
    ESCAPE = 1,
    KEY_1 = 2, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_0 = 11,
    BACK_SPACE = 14,
    TAB = 15,
    KEY_Q = 16, KEY_W = 17, KEY_E = 18, KEY_R = 19, KEY_T = 20, KEY_Y = 21, KEY_U = 22, KEY_I = 23,
    KEY_O = 24, KEY_P = 25,
    ENTER = 28,
    LEFT_CONTROL = 29,
    KEY_A = 30, KEY_S = 31, KEY_D = 32, KEY_F = 33, KEY_G = 34, KEY_H = 35, KEY_J = 36, KEY_K = 37,
    KEY_L = 38,
    LEFT_SHIFT = 42,
    KEY_Z = 44, KEY_X = 45, KEY_C = 46, KEY_V = 47, KEY_B = 48, KEY_N = 49, KEY_M = 50,
    COMMA = 51,
    PERIOD = 52,
    RIGHT_SHIFT = 54,
    ASTERISK_PAD = 55,
    LEFT_ALT = 56,
    SPACE = 57,
    CAPS_LOCK = 58,
    F1 = 59, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    BREAK = 69,
    SCROLL_LOCK = 70,
    PAD_7 = 71, PAD_8 = 72, PAD_9 = 73, MINUS_PAD = 74, PAD_4 = 75, PAD_5 = 76, PAD_6 = 77, PLUS_PAD = 78,
    PAD_1 = 79, PAD_2 = 80, PAD_3 = 81, PAD_0 = 82, DELETE_PAD = 83,
    F11 = 87,
    F12 = 88,
    ENTER_PAD = 156,
    RIGHT_CONTROL = 157,
    FORWARD_SLASH_PAD = 181,
    RIGHT_ALT = 184,
    HOME = 199,
    UP_ARROW = 200,
    PAGE_UP = 201,
    LEFT_ARROW = 203,
    RIGHT_ARROW = 205,
    END = 207,
    DOWN_ARROW = 208,
    PAGE_DOWN = 209,
    INSERT = 210,
    KEY_DELETE = 211,
    LEFT_MOUSE = 256,
    RIGHT_MOUSE = 257,
    MIDDLE_MOUSE = 258,
    JOYSTICK1_BUTTON1 = 259,
    JOYSTICK4_BUTTON16 = 322,
    MAX_CODE = 323 // no key
};
} // namespace DevKey

// The code of a key name, without regard to case; 0 when no key has that name.
std::int32_t devKeyCodeFromName(std::string_view name);
// The printed name of a code; empty when it has none.
std::string_view devKeyName(std::int32_t code);

// Writes the key's name, or "Unknown scan code, numeric value=" and the code and a newline.
std::ostream& operator<<(std::ostream& out, DevKey::ScanCode code);
