/*
 * Lets a test steer an order by hand and see which steps the base class calls, and when. The
 * virtual steps do little more than raise public counters or answer from public fields, which a
 * test may change between calls. What the destructor reports goes to variables of the test, so
 * these must outlive the probe.
 */
#pragma once
// An order whose steps the tests watch: it counts its starts, updates and finishes, finishes
// when told, answers a chosen update value, and logs its deletion by name.

#include "game/logic/orders/operation.hpp"

#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace ordtest
{
class ProbeOperation : public VLLogOperation
{
public:
    ProbeOperation(std::string name, std::vector<std::string>* pDeleted, double answer = 1.0)
        : VLLogOperation(VLLogOperationType::MOVE_AND_TURN), name(std::move(name)), pDeleted_(pDeleted),
          answer(answer)
    {
    }
    ~ProbeOperation() override
    {
        // Both targets may be null, in which case nothing is reported.
        if (pDeleted_)
            pDeleted_->push_back(name);
        if (pStartsAtDeletion)
            *pStartsAtDeletion = starts;
    }

    void print(std::ostream& out) const override { out << "probe " << name << '\n'; }
    void displayWaypoint(std::int32_t kind) override
    {
        ++markersMade;
        setWaypointMarker(new W4dEntity(pMarkerParent, MexTransform3d()));
        lastMarkerKind = kind;
    }
    void doStart() override { ++starts; }
    double doUpdate() override
    {
        ++updates;
        // Ends the order from within its own update, whereas `done` ends it through the base
        // class's finished test.
        if (finishInUpdate)
            setFinished();
        return answer;
    }
    void doFinish() override { ++finishes; }
    bool doIsFinished() override { return done; }
    bool needsBroadcast() const override { return false; }
    void broadcast(std::int32_t) override {}

    std::string name;
    std::vector<std::string>* pDeleted_;
    double answer;
    bool done = false;
    bool finishInUpdate = false;
    int starts = 0;
    int updates = 0;
    int finishes = 0;
    int markersMade = 0;
    std::int32_t lastMarkerKind = -1;
    W4dEntity* pMarkerParent = nullptr;
    int* pStartsAtDeletion = nullptr;
};
} // namespace ordtest
