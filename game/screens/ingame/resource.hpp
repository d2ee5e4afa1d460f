#pragma once
// VLGuiResource: what a click in the battle acts with (the selection, a spell taken from its icon,
// an inventory object taken from its icon): it acts on a point of the terrain, a hand-held object
// lying in the world, a corpse or an actor, and answers the cursor mode (VLGuiCursorMode, or one
// added at run time) to show over each. The resource manager tells a resource when it becomes
// current (activate) and when it stops being current (deactivate), always in pairs.
//
// wantsLeftClick is true for a resource that takes plain left clicks on the world (the terrain, a
// hand-held object or a corpse), which then call leftClick; the base takes none.

#include <cstdint>

class MexPoint3d;
class VLLogActor;
class VLLogCorpse;
class VLLogHandHeldObject;

class VLGuiResource
{
public:
    VLGuiResource() = default;
    virtual ~VLGuiResource();
    VLGuiResource(const VLGuiResource&) = delete;
    VLGuiResource& operator=(const VLGuiResource&) = delete;

    virtual void orderToPoint(const MexPoint3d& point) = 0;
    virtual void orderOntoHandHeld(VLLogHandHeldObject& object) = 0;
    virtual void orderOntoCorpse(VLLogCorpse& corpse) = 0;
    virtual void orderOntoActor(VLLogActor& actor) = 0;

    // The cursor mode with no target: every resource of the game answers DEFAULT_CURSOR.
    virtual std::int32_t defaultCursor() const = 0;
    virtual std::int32_t cursorForPoint(const MexPoint3d& point) const = 0;
    virtual std::int32_t cursorForHandHeld(const VLLogHandHeldObject& object) const = 0;
    virtual std::int32_t cursorForCorpse(const VLLogCorpse& corpse) const = 0;
    virtual std::int32_t cursorForActor(const VLLogActor& actor) const = 0;

    virtual void activate() = 0;
    virtual void deactivate() = 0;

    // False.
    virtual bool wantsLeftClick() const;
    // Nothing.
    virtual void leftClick();
};
