#pragma once
// VLLogExperiencePot: a pool of experience points that a character spends on upgrades of its
// statistics. The points may go negative: spending does not check, callers test first.
//
// Saved under "VLLogExperiencePot": the points, 4 raw bytes.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogExperiencePot
{
public:
    VLLogExperiencePot() = default;
    explicit VLLogExperiencePot(std::int32_t points) : points_(points) {}
    // Takes all the other pot's points, leaving it at 0.
    VLLogExperiencePot(VLLogExperiencePot& other) { takeAllFrom(other); }
    VLLogExperiencePot& operator=(const VLLogExperiencePot&) = delete;

    std::int32_t points() const { return points_; }
    void setPoints(std::int32_t points) { points_ = points; }
    void add(std::int32_t n);
    // No lower bound.
    void spend(std::int32_t n);
    // Adds the other pot's points, then sets the other pot to 0.
    void takeAllFrom(VLLogExperiencePot& other);

    static const char* perClassName() { return "VLLogExperiencePot"; }
    friend void perWrite(PerOstream& out, const VLLogExperiencePot& pot);
    friend void perRead(PerIstream& in, VLLogExperiencePot& pot);

    // "VLLogExperiencePot: ", the points, " points" and a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLLogExperiencePot& pot);

private:
    std::int32_t points_ = 0;
};
