/*
 * Builds input events, folds equal ones together, stores them as 20-byte records and prints them.
 * The action and the modifier keys live as bits in one flag byte, which the constructor fills and
 * the other methods test. Folding adds up repeat counts through merge(), and takeOne() splits
 * single events off again. toRecord() and fromRecord() share one fixed layout and must be changed
 * together.
 */
#include "devices/buttonevent.hpp"

#include "devices/key.hpp"
#include "devices/time.hpp"

#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>

DevButtonEvent::DevButtonEvent(std::int32_t scanCode, Action action, bool previous, bool shift, bool ctrl, bool alt,
                               double time, int x, int y, std::uint16_t repeatCount, std::uint8_t character)
    : x_(static_cast<float>(x)), y_(static_cast<float>(y)), scanCode_(scanCode), time_(static_cast<float>(time)),
      repeatCount_(repeatCount), character_(character)
{
    // A double click sets both PRESSED and DOUBLE, and a release sets neither. A double click with
    // ctrl gives 1 + 32 + 8 = 41.
    if (action == PRESS || action == DOUBLE_CLICK)
        flags_ |= PRESSED;
    if (action == DOUBLE_CLICK)
        flags_ |= DOUBLE;
    if (previous)
        flags_ |= PREVIOUS;
    if (shift)
        flags_ |= SHIFT;
    if (ctrl)
        flags_ |= CTRL;
    if (alt)
        flags_ |= ALT;
}

DevButtonEvent::Action DevButtonEvent::action() const
{
    // DOUBLE has to be tested first: a double click also carries PRESSED and would otherwise be
    // reported as PRESS.
    if (flags_ & DOUBLE)
        return DOUBLE_CLICK;
    return (flags_ & PRESSED) ? PRESS : RELEASE;
}

double DevButtonEvent::age() const
{
    // The result grows with the clock from call to call. The event's time was rounded to float, so
    // the age carries that rounding.
    return DevTime::instance().time() - time_;
}

bool DevButtonEvent::isPrintable() const
{
    // character_ is unsigned, so the value passed to isprint is never negative, as that function
    // requires.
    return std::isprint(character_) || character_ == '\b' || character_ == '\n' || character_ == '\t' ||
           character_ == '\r';
}

bool DevButtonEvent::sameAs(const DevButtonEvent& other) const
{
    // PREVIOUS is left out, so a first press and its repeats can be equal. Time and repeat count
    // are not compared either.
    constexpr std::uint8_t compared = PRESSED | SHIFT | CTRL | ALT | DOUBLE;
    return scanCode_ == other.scanCode_ && character_ == other.character_ &&
           (flags_ & compared) == (other.flags_ & compared) && std::fabs(x_ - other.x_) < 0.0001f &&
           std::fabs(y_ - other.y_) < 0.0001f;
}

bool DevButtonEvent::merge(const DevButtonEvent& other)
{
    // A count that would pass 65,535 folds no more: the other event then stays one of its own, so
    // that the count never wraps and no press is lost.
    if (!sameAs(other) || repeatCount_ + other.repeatCount_ > 0xFFFF)
        return false;
    // Both counts are widened to int for the check above, so 65,535 + 1 is seen as 65,536 and
    // refused. This event keeps its own time, position and PREVIOUS flag.
    repeatCount_ = static_cast<std::uint16_t>(repeatCount_ + other.repeatCount_);
    return true;
}

// Needs a repeat count of at least 1, since decrementing 0 would wrap to 65,535. A count of 3
// returns an event with 1 and leaves 2 here.
DevButtonEvent DevButtonEvent::takeOne()
{
    DevButtonEvent one = *this;
    one.repeatCount_ = 1;
    --repeatCount_;
    return one;
}

namespace
{
// The argument's type decides how many bytes are written, so changing a member's type changes the
// record. Copying bytes also works at unaligned addresses.
template <typename T>
void put(std::uint8_t* pOut, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::memcpy(pOut, bytes, sizeof(T)); // little-endian machine: memory order is the record order
}

template <typename T>
T get(const std::uint8_t* pIn)
{
    T value;
    std::memcpy(&value, pIn, sizeof(T));
    return value;
}
} // namespace

// The offsets below rely on these sizes: four fields of 4 bytes, 2 for the count and 1 each for
// character and flags make 20.
static_assert(sizeof(float) == 4 && sizeof(std::int32_t) == 4);

void DevButtonEvent::toRecord(std::uint8_t (&bytes)[recordSize]) const
{
    put(bytes + 0, x_);
    put(bytes + 4, y_);
    put(bytes + 8, scanCode_);
    put(bytes + 12, time_);
    put(bytes + 16, repeatCount_);
    bytes[18] = character_;
    // The flag byte is stored as it is, so the Flag values are part of the record format.
    bytes[19] = flags_;
}

DevButtonEvent DevButtonEvent::fromRecord(const std::uint8_t (&bytes)[recordSize])
{
    DevButtonEvent event;
    event.x_ = get<float>(bytes + 0);
    event.y_ = get<float>(bytes + 4);
    event.scanCode_ = get<std::int32_t>(bytes + 8);
    event.time_ = get<float>(bytes + 12);
    event.repeatCount_ = get<std::uint16_t>(bytes + 16);
    event.character_ = bytes[18];
    event.flags_ = bytes[19];
    return event;
}

std::ostream& operator<<(std::ostream& out, const DevButtonEvent& event)
{
    // The old precision is put back at the end, so the caller's stream keeps its own setting.
    const auto precision = out.precision(4);
    out << "Button event: "
        << " age=" << event.age() << " s=" << event.shiftPressed() << " c=" << event.ctrlPressed()
        << " a=" << event.altPressed() << " rpt=" << event.repeatCount() << " "
        << static_cast<DevKey::ScanCode>(event.scanCode());
    switch (event.action())
    {
    case DevButtonEvent::DOUBLE_CLICK:
        out << " dblClk";
        break;
    case DevButtonEvent::RELEASE:
        // Padded to the width of " down", so that the coordinates line up.
        out << " up  ";
        break;
    case DevButtonEvent::PRESS:
        out << " down";
        break;
    }
    out << " coords=" << event.position();
    out.precision(precision);
    return out;
}
