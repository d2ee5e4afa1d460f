/*
 * Answers a pick with the hit entity's own target, or else with the ground's target moved to the
 * hit point. The ground target is not owned: it registers and withdraws itself, and while there is
 * none such a pick has no target.
 */
#include "game/screens/ingame/terraintrackermapper.hpp"

#include "game/screens/ingame/terraincursortarget.hpp"

#include "gui/w4dboundedidmapper.hpp"

#include <ostream>

VLGuiTerrainTrackerMapper::VLGuiTerrainTrackerMapper(GuiW4dBoundedIdMapper* pIdMapper) : pIdMapper_(pIdMapper) {}

VLGuiTerrainTrackerMapper::~VLGuiTerrainTrackerMapper() = default;

bool VLGuiTerrainTrackerMapper::cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d& hitPoint,
                                                      GuiCursorTarget*& pTarget)
{
    // Noted before the lookup, so it holds even when the pick finds no target.
    hadPick_ = true;
    if (pIdMapper_->cursorTargetForEntity(hit, hitPoint, pTarget))
        return true;
    if (!pTerrainTarget_)
        return false;
    pTerrainTarget_->setPoint(hitPoint);
    pTarget = pTerrainTarget_;
    return true;
}

void VLGuiTerrainTrackerMapper::removeTerrainTarget(VLGuiTerrainCursorTarget* pTarget)
{
    // If another target has registered meanwhile, the late removal of the old one leaves it in
    // place.
    if (pTerrainTarget_ == pTarget)
        pTerrainTarget_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiTerrainTrackerMapper& mapper)
{
    out << "Main-model scene layer: " << (mapper.hadPick_ ? "has cursor" : "no cursor") << '\n';
    const VLGuiTerrainCursorTarget* pTarget = mapper.pTerrainTarget_;
    if (pTarget && pTarget->isHovered())
        out << "Current terrain position: " << pTarget->point() << '\n';
    else
        out << "Current terrain position: <none>\n";
    return out;
}
