#pragma once
// The world of the immobile actor and corpse tests: the actor tests' world on the demo level with
// its navigation space, the demo's props (tower, gate, shrine, used shrine) beside its creatures,
// and two classes of the tests' own: "chapel", usable with the shrine's model and "use"
// animation but no replacement, and "cairn", usable without a variable.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "maths/point3d.hpp"

#include <string>

class VLLogImmobileActor;
class W4dEntity;

namespace acttest
{
class StandingWorldTest : public ActorWorldTest
{
protected:
    void SetUp() override;

    // An immobile actor of the class over a copy of the model (by default the class's own) at the
    // point on the ground, in the race's process, registered with the scenario.
    VLLogImmobileActor* makeImmobile(const std::string& className, VLPhysRace race, float x, float y,
                                     const std::string& model = "");
    // A copy of the model at the point, z as given.
    W4dEntity* entityAt(const std::string& model, const MexPoint3d& point);
    // The ground of the navigation space at (x, y).
    static float groundAt(float x, float y);
};
} // namespace acttest
