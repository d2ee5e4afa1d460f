#pragma once
// VLLogTornadoActorPersistenceDetailsI: the ride of an actor caught by a tornado, kept by the
// mobile actor's body while it rides so that the ride can be rebuilt after a load: the tornado's
// centre when the actor was caught, the world time at which the ride began, its whole length,
// and the world times at which the approach to the centre and the circling end. Copying gives a
// record of the same values.
//
// Saved under "VLLogTornadoActorPersistenceDetailsI": the start time, the duration, the centre
// (a point in place), the approach end time and the circle end time.

#include "maths/point3d.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class VLLogTornadoActorPersistenceDetailsI
{
public:
    VLLogTornadoActorPersistenceDetailsI(const MexPoint3d& centre, double startTime, double duration,
                                         double approachEndTime, double circleEndTime);
    explicit VLLogTornadoActorPersistenceDetailsI(PerConstructor) {}

    const MexPoint3d& centre() const { return centre_; }
    double startTime() const { return startTime_; }
    double duration() const { return duration_; }
    double approachEndTime() const { return approachEndTime_; }
    double circleEndTime() const { return circleEndTime_; }

    static const char* perClassName() { return "VLLogTornadoActorPersistenceDetailsI"; }
    friend void perWrite(PerOstream& out, const VLLogTornadoActorPersistenceDetailsI& details);
    friend void perRead(PerIstream& in, VLLogTornadoActorPersistenceDetailsI& details);

    friend std::ostream& operator<<(std::ostream& out, const VLLogTornadoActorPersistenceDetailsI& details);

private:
    MexPoint3d centre_;
    double startTime_ = 0.0;
    double duration_ = 0.0;
    double approachEndTime_ = 0.0;
    double circleEndTime_ = 0.0;
};
