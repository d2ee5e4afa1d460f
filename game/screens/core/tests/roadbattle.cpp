#include "game/screens/core/tests/roadbattle.hpp"

#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/spellicon.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"

#include <cmath>

namespace roadtest
{
VLLogActor* wizardOf(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard() && !pActor->isDead())
            return pActor;
    return nullptr;
}

std::vector<VLLogActor*> actorsOf(std::int32_t race, std::string_view className)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == className && !pActor->isDead())
            found.push_back(pActor);
    return found;
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d at;
    actor.position(&at);
    return at;
}

Spot screenOf(const VLGuiIngame& battle, const MexPoint3d& point)
{
    const W4dCamera& camera = *battle.ingameScaffold().viewport().pCamera();
    MexPoint3d inCamera = point;
    camera.globalTransform().transformInverse(inCamera);
    const MexPoint2d at = camera.pRenCamera().project(inCamera, RenRect{0, 0, 640, 480});
    return {int(std::lround(at.x())), int(std::lround(at.y()))};
}

Spot scannerSpot(const VLGuiScannerMap& map, float x, float y)
{
    MexPoint2d p = map.worldToMap(x, y).position();
    map.mapTransform().transform(p);
    return windowSpot(p.x(), p.y());
}

VLGuiSpellIcon* spellIcon(const VLGuiIngame& battle, std::string_view name, std::size_t* pSlot)
{
    VLGuiIngameOverlay* pOverlay = battle.overlay();
    if (!pOverlay)
        return nullptr;
    for (std::size_t i = 0; i < pOverlay->inventoryBank().entryCount(); ++i)
        if (auto* pIcon = dynamic_cast<VLGuiSpellIcon*>(&pOverlay->inventoryBank().entry(i));
            pIcon && pIcon->entryName().view() == name)
        {
            if (pSlot)
                *pSlot = i;
            return pIcon;
        }
    return nullptr;
}

Spot bankSlotSpot(std::size_t slot)
{
    return windowSpot(40.0f + 44.0f * float(slot), 30.0f);
}
} // namespace roadtest
