/*
 * Passes calls on to the current resource, with orders and cursor queries going through one test,
 * silenced. The test is made afresh on each call, so a thawed world takes orders again without any
 * call here. Orders that arrive while silenced are dropped, not kept for later.
 */
#include "game/screens/ingame/resourcesuspender.hpp"

#include "game/screens/ingame/cursormode.hpp"

#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiResourceSuspender::VLGuiResourceSuspender(VLGuiResource* pResource) : pResource_(pResource)
{
}

VLGuiResourceSuspender::~VLGuiResourceSuspender() = default;

void VLGuiResourceSuspender::setCurrent(VLGuiResource* pResource)
{
    // Tells neither resource; the caller has to deactivate the old one before and activate the new
    // one after.
    pResource_ = pResource;
}

bool VLGuiResourceSuspender::silenced() const
{
    // Either condition is enough: resuming while the world is frozen still leaves orders silenced.
    return suspended_ || VLLogScenario::instance().isFrozen();
}

void VLGuiResourceSuspender::orderToPoint(const MexPoint3d& point)
{
    if (!silenced())
        pResource_->orderToPoint(point);
}

void VLGuiResourceSuspender::orderOntoHandHeld(VLLogHandHeldObject& object)
{
    if (!silenced())
        pResource_->orderOntoHandHeld(object);
}

void VLGuiResourceSuspender::orderOntoCorpse(VLLogCorpse& corpse)
{
    if (!silenced())
        pResource_->orderOntoCorpse(corpse);
}

void VLGuiResourceSuspender::orderOntoActor(VLLogActor& actor)
{
    if (!silenced())
        pResource_->orderOntoActor(actor);
}

std::int32_t VLGuiResourceSuspender::defaultCursor() const
{
    // The resource is not asked at all while silenced, so the cursor shows no action that the
    // matching order would refuse to carry out.
    return silenced() ? DEFAULT_CURSOR : pResource_->defaultCursor();
}

std::int32_t VLGuiResourceSuspender::cursorForPoint(const MexPoint3d& point) const
{
    return silenced() ? DEFAULT_CURSOR : pResource_->cursorForPoint(point);
}

std::int32_t VLGuiResourceSuspender::cursorForHandHeld(const VLLogHandHeldObject& object) const
{
    return silenced() ? DEFAULT_CURSOR : pResource_->cursorForHandHeld(object);
}

std::int32_t VLGuiResourceSuspender::cursorForCorpse(const VLLogCorpse& corpse) const
{
    return silenced() ? DEFAULT_CURSOR : pResource_->cursorForCorpse(corpse);
}

std::int32_t VLGuiResourceSuspender::cursorForActor(const VLLogActor& actor) const
{
    return silenced() ? DEFAULT_CURSOR : pResource_->cursorForActor(actor);
}

void VLGuiResourceSuspender::activate()
{
    // Forwarded even while silenced: a resource switched during a pause would otherwise miss its
    // call, and the pairing with deactivate would break.
    pResource_->activate();
}

void VLGuiResourceSuspender::deactivate()
{
    pResource_->deactivate();
}

bool VLGuiResourceSuspender::wantsLeftClick() const
{
    // Left ungated together with leftClick, so the answer and the click that follows it reach the
    // same resource in a pause too.
    return pResource_->wantsLeftClick();
}

void VLGuiResourceSuspender::leftClick()
{
    pResource_->leftClick();
}

std::ostream& operator<<(std::ostream& out, const VLGuiResourceSuspender& suspender)
{
    baseWriteDebugStart(out, "VLGuiResourceSuspender", &suspender);
    out << "suspended " << suspender.suspended_ << " resource ";
    baseWriteAddress(out, suspender.pResource_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiResourceSuspender", &suspender);
    return out;
}
