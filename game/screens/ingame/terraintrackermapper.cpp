#include "game/screens/ingame/terraintrackermapper.hpp"

#include "gui/w4dboundedidmapper.hpp"

#include <ostream>

VLGuiTerrainTrackerMapper::VLGuiTerrainTrackerMapper(GuiW4dBoundedIdMapper* pIdMapper) : pIdMapper_(pIdMapper) {}

VLGuiTerrainTrackerMapper::~VLGuiTerrainTrackerMapper() = default;

bool VLGuiTerrainTrackerMapper::cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d& hitPoint,
                                                      GuiCursorTarget*& pTarget)
{
    hadPick_ = true;
    return pIdMapper_->cursorTargetForEntity(hit, hitPoint, pTarget);
}

std::ostream& operator<<(std::ostream& out, const VLGuiTerrainTrackerMapper& mapper)
{
    out << "Main-model scene layer: " << (mapper.hadPick_ ? "has cursor" : "no cursor") << '\n'
        << "Current terrain position: <none>\n";
    return out;
}
