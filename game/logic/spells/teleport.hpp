#pragma once
// The teleport: a mobile actor moved to a free place for its class near a target point (the
// point itself when there is none), facing +x of its parent's frame. The animated move squashes
// the actor, shrinks it to nothing, carries it unseen to the destination in half the move's time
// and grows it back, while an effect model plays its departure and, half way, its arrival;
// TELEPORT_FINISH, 0.1 s after the arrival, ends it. The instant move (scripts) places the actor
// at once.
//
// Tuning: the extra data of the spell "teleport": "teleporttime" (T), "scaleheight" (S),
// "animeffect", "departanim", "arriveanim"; a missing animation counts 0 s, and without the spell
// or with T not above 0 the move is instant.
//
// Clocks: the plans, the animations and the effect's deletion read world time; the think delay,
// the update brought forward and TELEPORT_FINISH are simulation time. Main thread only.

#include "game/logic/spells/ispelleffectormodule.hpp"

class MexPoint3d;
class VLLogMobileActor;
class VLLogITeleportSpellEffectorModule;

// Moves the actor. Animated: activity 3 when it had none (its animation halted then), the
// effect, the scale, the travel and TELEPORT_FINISH; the actor does not think before T.
void teleportActor(VLLogMobileActor& actor, const MexPoint3d& target, bool animated);
// Ends an animated move: no intersected domains, activity 3 cleared when it is the actor's, the
// navigation body put where the entity is, in motion mode 0.
void teleportFinish(VLLogMobileActor& actor);

// The move as the teleport spell makes it.
class VLLogITeleportEffect
{
public:
    explicit VLLogITeleportEffect(VLLogITeleportSpellEffectorModule& module) : pModule_(&module) {}
    void teleportActor(VLLogMobileActor& actor, const MexPoint3d& target, bool animated) const;
    VLLogITeleportSpellEffectorModule& module() const { return *pModule_; }

private:
    VLLogITeleportSpellEffectorModule* pModule_;
};

// A wizard caster moves itself to the target: only where its class finds room, and only when it
// may start activity 3 (not while a tornado carries it).
class VLLogITeleportSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    VLLogITeleportSpellEffectorModule(VLLogISpellImpl& spell, const VLPhysSpellData& data);
    ~VLLogITeleportSpellEffectorModule() override;
    bool canTargetLocation(const MexPoint3d& point) const override;
    void affectLocation(const MexPoint3d& point) override;
    const char* className() const override { return "VLLogITeleportSpellEffectorModule"; }

private:
    VLLogITeleportEffect effect_;
};
