#pragma once
// The actor resource's state (the selection, the examined actor, the cycling positions) and the
// tests and orders of a click with the selection.

#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <map>

class MexPoint2d;
class VLGuiResourceManager;
class VLLogActor;
class VLLogHandHeldObject;
class VLLogMobileActor;
class VLLogPlaceOfPower;
class W4dEntity;
class W4dScene;
class W4dSubject;

class VLGuiActorResourceImpl
{
public:
    explicit VLGuiActorResourceImpl(VLGuiResourceManager& manager) : pManager(&manager) {}

    // The tests of a click, each with the modifier keys as they are now.
    bool canAttack(const VLLogActor& target) const;
    bool canUse(const VLLogActor& target) const;
    bool canFollow(const VLLogActor& target) const;
    bool canPickUp(const VLLogHandHeldObject& object) const;
    bool canMoveTo(const MexPoint3d& point) const;

    // The orders, to every actor of the set that can carry them out.
    void attack(VLLogActor& target);
    void use(VLLogActor& target);
    void follow(VLLogActor& target);
    void pickUp(VLLogHandHeldObject& object);
    void moveTo(const MexPoint3d& point);

    // The set by world id.
    std::map<std::uint32_t, VLLogActor*> selection;
    VLLogActor* pExamined = nullptr;
    VLGuiResourceManager* pManager;
    std::int32_t animationIndex = 0;
    VLLogActor* pLastCentred = nullptr;
    VLLogPlaceOfPower* pCurrentPlaceOfPower = nullptr;
};

// An actor of the set that may be ordered: this computer drives its race.
bool vlGuiIsOrderable(const VLLogActor& actor);
// The actor as a mobile one, null for an immobile actor.
VLLogMobileActor* vlGuiMobile(const VLLogActor& actor);
// An immobile actor of a usable class.
bool vlGuiIsUsable(const VLLogActor& actor);
// Where the subject's entity stands.
MexPoint3d vlGuiPositionOf(const W4dSubject& subject);
// The actor takes the selection state.
bool vlGuiAcceptsSelectionState(const VLLogActor& actor, VLLogSelection state);
// The entities with client data that the scene's current camera sees through the rectangle of
// window pixels from low to high; none without a camera.
ctl_pvector<W4dEntity> vlGuiEntitiesInside(const W4dScene& viewport, const MexPoint2d& low, const MexPoint2d& high);
