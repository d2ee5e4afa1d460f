/*
 * Stores, saves, loads and prints the record of a tornado ride. Saving and loading must go through
 * the values in one order, which is not the order of declaration.
 */
#include "game/logic/actors/tornadoride.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

VLLogTornadoActorPersistenceDetailsI::VLLogTornadoActorPersistenceDetailsI(const MexPoint3d& centre, double startTime,
                                                                           double duration, double approachEndTime,
                                                                           double circleEndTime)
    : centre_(centre), startTime_(startTime), duration_(duration), approachEndTime_(approachEndTime),
      circleEndTime_(circleEndTime)
{
}

void perWrite(PerOstream& out, const VLLogTornadoActorPersistenceDetailsI& details)
{
    // Nothing in this function labels the values, so perRead has to name them in this same
    // sequence. Swapping the duration and the centre here alone, for example, would load a
    // coordinate as the duration.
    out << details.startTime_ << details.duration_ << details.centre_ << details.approachEndTime_
        << details.circleEndTime_;
}

void perRead(PerIstream& in, VLLogTornadoActorPersistenceDetailsI& details)
{
    in >> details.startTime_ >> details.duration_ >> details.centre_ >> details.approachEndTime_ >>
        details.circleEndTime_;
}

std::ostream& operator<<(std::ostream& out, const VLLogTornadoActorPersistenceDetailsI& details)
{
    // The address stands on both the start and the end line, so that a record can be matched up in
    // a longer dump.
    const void* pAddress = &details;
    return out << "VLLogTornadoActorPersistenceDetailsI " << pAddress << " start\n"
               << "centre_ " << details.centre_ << " startTime_ " << details.startTime_ << " duration_ "
               << details.duration_ << " approachEndTime_ " << details.approachEndTime_ << " circleEndTime_ "
               << details.circleEndTime_ << "\n"
               << "VLLogTornadoActorPersistenceDetailsI " << pAddress << " end\n";
}
