#pragma once
// NavRaceMask: a set of races (0 to 31) as a 32-bit mask with the number of its set bits.
// NavRaceIterator visits the races of a mask in ascending order.

#include <cstdint>
#include <iosfwd>

class NavRaceMask
{
public:
    static constexpr std::int32_t maxRace = 31;

    NavRaceMask() = default;
    explicit NavRaceMask(std::uint32_t bits) : mask(bits) { recount(); }

    // Takes out the races of the other mask, then recounts.
    void remove(const NavRaceMask& other);
    void recount();
    bool contains(std::int32_t race) const { return (mask >> race) & 1u; }

    bool operator==(const NavRaceMask& other) const { return mask == other.mask && count == other.count; }

    std::uint32_t mask = 0;
    std::uint32_t count = 0;
};

std::ostream& operator<<(std::ostream& out, const NavRaceMask& mask);

class NavRaceIterator
{
public:
    explicit NavRaceIterator(const NavRaceMask& mask);

    bool finished() const { return race_ > NavRaceMask::maxRace; }
    std::int32_t race() const { return race_; }
    void next();

private:
    void skipUnset();

    std::uint32_t mask_;
    std::int32_t race_ = 0;
};
