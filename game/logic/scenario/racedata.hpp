#pragma once
// VLLogRaceData: one entry of the scenario's race-name list, made from a race line of the scenario
// file: the race type (PC or AI), the race number (1 to 8, in line order) and the race name.
// Saved under "VLLogRaceData", always through pointers of its own class: the type and the number
// as 4 raw bytes each, then the name as a string.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>

class VLLogRaceData
{
public:
    VLLogRaceData(VLLogRaceType type, std::uint32_t number, const string& name);
    // An empty name; the rest is read.
    explicit VLLogRaceData(PerConstructor);

    VLLogRaceType raceType() const { return raceType_; }
    std::uint32_t raceNumber() const { return raceNumber_; }
    const string& name() const { return name_; }

    static const char* perClassName() { return "VLLogRaceData"; }
    friend void perWrite(PerOstream& out, const VLLogRaceData& data);
    // A type outside the race types or a number above 8 fails the read.
    friend void perRead(PerIstream& in, VLLogRaceData& data);

private:
    VLLogRaceType raceType_ = VLLogRaceType::PC;
    std::uint32_t raceNumber_ = 0;
    string name_;
};
