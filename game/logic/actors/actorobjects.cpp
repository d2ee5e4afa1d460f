// The actor's side of the objects it picks up: the pick-up effect, the hand-over and the race's
// score, which counts an object once however often it changes hands.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"

void VLLogActor::pickUpObject(VLLogHandHeldObject& object, bool fromNetwork)
{
    if (!object.isQuietPickUp())
        showPickUpEffect(object);
    object.pickUp(*this, fromNetwork);
    const std::int32_t ownRace = race();
    if (object.noScore() || object.wasCollectedByRace(ownRace))
        return;
    VLLogScenario::instance().raceScore(ownRace).countPickUp(object.objectType());
    object.markCollectedByRace(ownRace);
}
