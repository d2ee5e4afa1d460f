#pragma once
// The ride of a creature caught by a tornado: stopped, pulled to the centre struggling, and when
// it is carried, whirled up a widening spiral, taken across to its drop point high above the
// ground, dropped, left lying and stood up again. The whole ride is one linear motion plan on the
// entity built when the actor is caught, the animations queued at the matching times; the actor
// event TORNADO_FINISH ends it. After a load the same builders rebuild the rest of a ride from
// the record kept on the actor.
//
// Tuning: the extra data of the spell "tornado" ("timetocentre", "numcircuits", "numsegments",
// "spiralradius", "timetorise", "vanishingheight", "timetofall") and its detonation radius; the
// actor's "struggle", "falling", "lyingflat" and "standup" animations, each counting 0 s when the
// model lacks it.
//
// Clocks: the plan, the animations and the ride record read world time; TORNADO_FINISH and
// GROUND_IMPACT are actor events after their delays. The spiral and the drop-point chooser draw
// from generators of their own, seeded through the recorder on first use. Main thread only.

#include "game/logic/services/spellmessages.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

class MexPoint3d;
class PhysLinearMotionPlan;
class VLLogMobileActor;
class W4dEntity;

// One caught actor: its world id, whether it is carried (hasPoint), and then its drop point.
using VLLogTornadoVictim = VLLogCaughtActor;

// Catches every listed actor that is a mobile actor of the world, in order; the others are
// skipped. Nothing without the "tornado" spell's data.
void tornadoCatchActors(const MexPoint3d& centre, const std::vector<VLLogTornadoVictim>& victims, std::int32_t race);
// Halts the animation and the entity's motion; where the race is driven, an actor without orders
// gets a stand-still order and the navigation body stops. An actor that gets no stand-still order
// has its queued operations stopped.
void tornadoSeizeActor(VLLogMobileActor& actor);
// Ends a ride: no intersected domains, activity 4 cleared, the record dropped, and where the race
// is driven the navigation body takes its place from the entity in motion mode 0.
void tornadoReleaseActor(VLLogMobileActor& actor);
// A random free place for the actor's class inside the level less 5 % of each length per side
// (10 tries), else by the fallback point; raised by "vanishingheight" above the terrain.
void tornadoDropPoint(MexPoint3d* pPoint, const VLLogMobileActor& actor);

// The phase builders. Each adds keys to the plan and answers the seconds it adds; times are
// seconds from the ride's start, positions are turned into the entity's parent's frame.
// Makes the plan (owned by the caller) from the entity's place to the centre.
double tornadoRideToCentre(PhysLinearMotionPlan** ppPlan, VLLogMobileActor& actor, const MexPoint3d& centre,
                           double startTime);
double tornadoRideSpiral(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& centre,
                         double startTime, double timeOffset, double elapsedRise);
// One key at the drop point at the time; no seconds.
double tornadoRideToDropPoint(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& dropPoint,
                              double time);
double tornadoRideFall(PhysLinearMotionPlan& plan, VLLogMobileActor& actor, const MexPoint3d& dropPoint,
                       double startTime, double timeOffset, double elapsedFall, bool resumed);

// Plays the entity's animation of the name with animation id 1 from the start time; its
// duration, 0 when the entity has none of that name.
double playNamedAnimation(std::string_view name, W4dEntity* pEntity, double startTime, std::uint32_t repetitions);
double namedAnimationDuration(std::string_view name, W4dEntity* pEntity);
