/*
 * Maps key names to codes and back through one table, built on first use and searched from the
 * front. The order of its entries therefore matters: where two names share a code, the earlier one
 * is printed, while both can be read. Names are compared without regard to case.
 */
#include "devices/key.hpp"

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct KeyName
{
    std::string name;
    std::int32_t code;
};

// The table in its order; later entries never win a look-up by name over earlier ones.
const std::vector<KeyName>& keyNames()
{
    static const std::vector<KeyName> table = [] {
        std::vector<KeyName> t = {
            {"ENTER_PAD", 156},    {"ASTERISK_PAD", 55}, {"FORWARD_SLASH_PAD", 181}, {"PLUS_PAD", 78},
            {"MINUS_PAD", 74},     {"PAD_0", 82},        {"PAD_1", 79},              {"PAD_2", 80},
            {"PAD_3", 81},         {"PAD_4", 75},        {"PAD_5", 76},              {"PAD_6", 77},
            {"PAD_7", 71},         {"PAD_8", 72},        {"PAD_9", 73},              {"INSERT_PAD", 82},
            {"DELETE_PAD", 83},    {"SCROLL_LOCK", 70},  {"RIGHT_CONTROL", 157},     {"LEFT_CONTROL", 29},
            {"UP_ARROW", 200},     {"DOWN_ARROW", 208},  {"LEFT_ARROW", 203},        {"RIGHT_ARROW", 205},
            {"INSERT", 210},       {"KEY_DELETE", 211},  {"HOME", 199},              {"END", 207},
            {"BREAK", 69},         {"PAGE_UP", 201},     {"PAGE_DOWN", 209},         {"ESCAPE", 1},
            {"ENTER", 28},         {"SPACE", 57},        {"BACK_SPACE", 14},         {"TAB", 15},
            {"LEFT_SHIFT", 42},    {"RIGHT_SHIFT", 54},  {"CAPS_LOCK", 58},
        };
        // F1 to F10 have consecutive codes, 59 to 68. F11 and F12 do not continue the run and are
        // added on their own.
        for (int f = 1; f <= 10; ++f)
            t.push_back({"F" + std::to_string(f), 58 + f});
        t.push_back({"F11", 87});
        t.push_back({"F12", 88});
        const std::pair<char, std::int32_t> letters[] = {
            {'A', 30}, {'B', 48}, {'C', 46}, {'D', 32}, {'E', 18}, {'F', 33}, {'G', 34}, {'H', 35}, {'I', 23},
            {'J', 36}, {'K', 37}, {'L', 38}, {'M', 50}, {'N', 49}, {'O', 24}, {'P', 25}, {'Q', 16}, {'R', 19},
            {'S', 31}, {'T', 20}, {'U', 22}, {'V', 47}, {'W', 17}, {'X', 45}, {'Y', 21}, {'Z', 44}};
        for (const auto& [letter, code] : letters)
            t.push_back({std::string("KEY_") + letter, code});
        // The digit 0 comes after 9 in the codes: KEY_1 is 2, KEY_9 is 10 and KEY_0 is 11, so it
        // does not fit the formula below.
        t.push_back({"KEY_0", 11});
        for (int digit = 1; digit <= 9; ++digit)
            t.push_back({"KEY_" + std::to_string(digit), digit + 1});
        t.push_back({"COMMA", 51});
        t.push_back({"PERIOD", 52});
        t.push_back({"LEFT_MOUSE", 256});
        t.push_back({"RIGHT_MOUSE", 257});
        t.push_back({"LEFT_ALT", 56});
        t.push_back({"RIGHT_ALT", 184});
        // Each joystick takes a block of 16 codes from 259 on. Button 3 of joystick 2 is 259 + 16
        // + 2 = 277, and the last, button 16 of joystick 4, is 322.
        for (int joystick = 1; joystick <= 4; ++joystick)
            for (int button = 1; button <= 16; ++button)
                t.push_back({"JOYSTICK" + std::to_string(joystick) + "_BUTTON" + std::to_string(button),
                             259 + 16 * (joystick - 1) + (button - 1)});
        return t;
    }();
    return table;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // Folds only A to Z, so the result does not depend on the locale and other characters must
        // match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}
} // namespace

std::int32_t devKeyCodeFromName(std::string_view name)
{
    for (const KeyName& entry : keyNames())
        if (equalNoCase(entry.name, name))
            return entry.code;
    // No entry in the table has code 0, so it can stand for an unknown name.
    return 0;
}

std::string_view devKeyName(std::int32_t code)
{
    // 82 prints as PAD_0 (INSERT_PAD is a name for reading only); 83 has no printed name.
    if (code == 83)
        return {};
    // The first entry with the code wins, which is why PAD_0 has to stay ahead of INSERT_PAD in
    // the table. The returned view points into the static table, so callers may keep it without
    // copying.
    for (const KeyName& entry : keyNames())
        if (entry.code == code)
            return entry.name;
    return {};
}

std::ostream& operator<<(std::ostream& out, DevKey::ScanCode code)
{
    const std::string_view name = devKeyName(code);
    // Codes without a printed name end up here, among them 83 and MAX_CODE. Only this branch ends
    // the line.
    if (name.empty())
        return out << "Unknown scan code, numeric value=" << static_cast<std::int32_t>(code) << std::endl;
    return out << name;
}
