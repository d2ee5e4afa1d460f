/*
 * Race entries are built from their three fields or empty for reading; perWrite and perRead pass
 * type, number and name in the same order, which saved games depend on.
 */
#include "game/logic/scenario/racedata.hpp"

VLLogRaceData::VLLogRaceData(VLLogRaceType type, std::uint32_t number, const string& name)
    : raceType_(type), raceNumber_(number), name_(name)
{
}

VLLogRaceData::VLLogRaceData(PerConstructor) {}

void perWrite(PerOstream& out, const VLLogRaceData& data)
{
    perWriteRaw(out, static_cast<std::uint32_t>(data.raceType_));
    perWriteRaw(out, data.raceNumber_);
    out << data.name_;
}

void perRead(PerIstream& in, VLLogRaceData& data)
{
    std::uint32_t type = 0;
    perReadRaw(in, type);
    perReadRaw(in, data.raceNumber_);
    // Tested while still a plain number; a stream that failed earlier keeps its first error.
    if (!in.failed() && type > static_cast<std::uint32_t>(VLLogRaceType::AI_REMOTE))
        in.fail("VLLogRaceData: unknown race type");
    if (!in.failed() && data.raceNumber_ > 8)
        in.fail("VLLogRaceData: race number out of range");
    data.raceType_ = static_cast<VLLogRaceType>(type);
    in >> data.name_;
}
