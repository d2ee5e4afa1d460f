/*
 * Holds numbered options, integers or strings, in two maps that mirror the values of one registry
 * key. Options are added first; the first get or set then reads them all at once, later calls work
 * on the maps alone, and write stores both maps back. Values pass by reference through hooks after
 * reading and before writing, and the hooks here leave them as they are.
 */
#include "game/logic/scenario/regkeymanipulator.hpp"

#include "game/data/textvalues.hpp"
#include "system/registry.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace
{
constexpr std::uint32_t textBufferSize = 1024;
} // namespace

VLLogRegKeyManipulator::VLLogRegKeyManipulator(const string& keyName, int currentUser)
    : keyName_(keyName), currentUser_(currentUser)
{
}

VLLogRegKeyManipulator::~VLLogRegKeyManipulator() = default;

void VLLogRegKeyManipulator::addIntegerOption(int id)
{
    // An id lives in one map only, so its first registration decides its kind. Add options before
    // the first get or set: the registry is read once, and a later option would stay at 0.
    if (stringValues_.find(id) == stringValues_.end())
        integerValues_.try_emplace(id, 0);
}

void VLLogRegKeyManipulator::addStringOption(int id)
{
    if (integerValues_.find(id) == integerValues_.end())
        stringValues_.try_emplace(id);
}

void VLLogRegKeyManipulator::integerValue(int id, std::int32_t& value)
{
    // An id in neither map leaves the caller's value untouched, so a default put there beforehand
    // survives.
    readIfNeeded();
    if (const auto found = integerValues_.find(id); found != integerValues_.end())
        value = found->second;
    else if (const auto text = stringValues_.find(id); text != stringValues_.end())
        value = leadingInteger(text->second);
}

void VLLogRegKeyManipulator::setIntegerValue(int id, std::int32_t value)
{
    // The read must come before the change, or the first read afterwards would overwrite the new
    // value with the stored one.
    readIfNeeded();
    if (const auto found = integerValues_.find(id); found != integerValues_.end())
        found->second = value;
    else if (const auto text = stringValues_.find(id); text != stringValues_.end())
        text->second = decimalText(value);
}

void VLLogRegKeyManipulator::stringValue(int id, string& text)
{
    readIfNeeded();
    if (const auto found = stringValues_.find(id); found != stringValues_.end())
        text = found->second;
    else if (const auto number = integerValues_.find(id); number != integerValues_.end())
        text = decimalText(number->second);
}

void VLLogRegKeyManipulator::setStringValue(int id, const string& text)
{
    readIfNeeded();
    if (const auto found = stringValues_.find(id); found != stringValues_.end())
        found->second = text;
    else if (const auto number = integerValues_.find(id); number != integerValues_.end())
        number->second = leadingInteger(text);
}

void VLLogRegKeyManipulator::readIfNeeded()
{
    if (readPerformed_)
        return;
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle key = 0;
    // A section that cannot be opened answers every query with a failure.
    const bool opened = registry.createKey(keyName_, &key, currentUser_) == SysRegistry::SUCCESS;

    for (auto& [id, value] : integerValues_)
    {
        // Zeroed so that a value shorter than four bytes leaves no random high bytes.
        std::uint8_t bytes[4] = {};
        std::uint32_t size = sizeof bytes;
        const bool found = opened && registry.queryValue(key, valueName(id), SysRegistry::INTEGER, bytes, &size) ==
                                         SysRegistry::SUCCESS;
        // Low byte first whatever the machine's byte order: 42, 1, 0, 0 gives 42 + 256 = 298, and
        // four bytes of 255 give -1.
        if (found)
            value = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                              std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
        // Runs for missing values too, with found false and the value still as the option held it,
        // so a default can be supplied here.
        afterReadInteger(id, value, found);
    }

    for (auto& [id, text] : stringValues_)
    {
        char buffer[textBufferSize];
        std::uint32_t size = sizeof buffer;
        const bool found = opened && registry.queryValue(key, valueName(id), SysRegistry::STRING, buffer, &size) ==
                                         SysRegistry::SUCCESS;
        if (found)
        {
            // Up to the terminating zero, never past the bytes the query gave.
            const char* pBegin = buffer;
            // The bound holds even if the reported size exceeds the buffer; without a zero, find
            // returns pEnd and all the bytes are taken.
            const char* pEnd = buffer + std::min(size, textBufferSize);
            text.assign(pBegin, static_cast<string::size_type>(std::find(pBegin, pEnd, '\0') - pBegin));
        }
        afterReadString(id, text, found);
    }

    if (opened)
        registry.closeKey(key);
    // Set even when the key did not open, so the read is not tried again. It is set after the
    // hooks: one that called a getter or setter would start the read anew.
    readPerformed_ = true;
}

void VLLogRegKeyManipulator::write()
{
    // Before the first read the maps hold only starting values, which would replace the stored
    // ones.
    if (!readPerformed_)
        return;
    SysRegistry& registry = SysRegistry::instance();
    SysRegistry::KeyHandle key = 0;
    if (registry.createKey(keyName_, &key, currentUser_) != SysRegistry::SUCCESS)
        return;
    for (auto& [id, value] : integerValues_)
    {
        // The hook changes the map's own value, so later getters see its result as well.
        beforeWriteInteger(id, value);
        const auto bits = static_cast<std::uint32_t>(value);
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                       static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        registry.setValue(key, valueName(id), SysRegistry::INTEGER, bytes, sizeof bytes);
    }
    for (auto& [id, text] : stringValues_)
    {
        beforeWriteString(id, text);
        // The terminating zero is stored too: "abc" takes 4 bytes.
        registry.setValue(key, valueName(id), SysRegistry::STRING, text.c_str(),
                          static_cast<std::uint32_t>(text.size() + 1));
    }
    registry.closeKey(key);
}

void VLLogRegKeyManipulator::afterReadString(int, string&, bool)
{
}

void VLLogRegKeyManipulator::afterReadInteger(int, std::int32_t&, bool)
{
}

void VLLogRegKeyManipulator::beforeWriteString(int, string&)
{
}

void VLLogRegKeyManipulator::beforeWriteInteger(int, std::int32_t&)
{
}

std::int32_t VLLogRegKeyManipulator::leadingInteger(const string& text)
{
    // atoi skips the white space of the "C" locale first.
    std::string_view view(text.c_str(), text.size());
    // Blank or empty text gives 0; "  42" is passed on as "42".
    const std::size_t first = view.find_first_not_of(" \t\n\v\f\r");
    return first == std::string_view::npos ? 0 : vlPhysLeadingInt(view.substr(first));
}

string VLLogRegKeyManipulator::decimalText(std::int32_t value)
{
    // The longest value, -2147483648, needs 11 characters, so the conversion cannot run out of
    // room. to_chars adds no terminating zero, hence the length from its end pointer.
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return string(buffer, static_cast<string::size_type>(result.ptr - buffer));
}

std::ostream& operator<<(std::ostream& out, const VLLogRegKeyManipulator& manipulator)
{
    // Prints the maps as they stand without causing a read.
    out << "VLLogRegKeyManipulator:\n"
        << "read performed " << manipulator.readPerformed_ << '\n'
        << "keyName " << manipulator.keyName_ << '\n'
        << "Integer map:\n";
    for (const auto& [id, value] : manipulator.integerValues_)
        out << id << ' ' << value << '\n';
    out << "String map:\n";
    for (const auto& [id, text] : manipulator.stringValues_)
        out << id << ' ' << text << '\n';
    return out;
}
