#pragma once
// What the immobile actors' behaviours share: the trigger circle around the actor, its height,
// the aim plan that turns the actor's "aim" link toward a target, and the target messages (types
// 28 and 29) that a behaviour of a race driven here sends in a network game.
//
// Clocks: the aim plan is queued at world time.

#include "maths/circle2d.hpp"
#include "maths/radians.hpp"

#include <cstdint>
#include <memory>

class VLLogActor;
class VLLogImmobileActor;
class VLLogTrapTriggerCircle;
class VLLogTrapTriggerCircleClient;
class W4dEntity;

namespace vllogbehaviour
{
// The circle of the distance around the x and y of the actor's position.
MexCircle2d circleAround(const VLLogImmobileActor& actor, float distance);
// Twice the class height when the class gives one, else twice the top of the entity's bounding
// box.
float regionHeight(const VLLogImmobileActor& actor);
// The circle on the scenario's navigation space, watching up to the height for the client.
std::unique_ptr<VLLogTrapTriggerCircle> makeRegion(const MexCircle2d& circle, float height,
                                                   VLLogTrapTriggerCircleClient* pClient);

// A saved circle and height: finite, the radius and height not negative.
bool isRegionValid(float x, float y, float radius, float height);

// Nothing without an "aim" link.
void startAiming(VLLogImmobileActor& actor, VLLogActor& target, MexRadians turnRate, std::uint32_t animationId);
// Toward an entity (a corpse's).
void startAiming(VLLogImmobileActor& actor, W4dEntity& target, MexRadians turnRate, std::uint32_t animationId);
void stopAiming(VLLogImmobileActor& actor, std::uint32_t animationId);

// Only where the actor's race is driven in an open session.
void announceTargetSet(const VLLogImmobileActor& actor, const VLLogActor& target);
// The same for a target named by its world id (a corpse).
void announceTargetSet(const VLLogImmobileActor& actor, std::uint32_t targetId);
void announceTargetCleared(const VLLogImmobileActor& actor);
} // namespace vllogbehaviour
