/*
 * Answers questions about the battle in progress for tests that steer it with the pointer. Actors
 * are looked up by race in the scenario singleton and dead ones are passed over. Level points
 * become window pixels by two routes, through the view's camera or through the scanner map, and a
 * point outside the scanner's disc can first be pulled inside with onScannerDisc. Nothing is
 * cached, so each call reads the battle as it stands.
 */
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
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"

#include <algorithm>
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
    // transformInverse works in place, hence the copy: the projection needs the point relative to
    // the camera, and the caller's level point stays as it was.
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

MexPoint3d onScannerDisc(const VLGuiScannerMap& map, const MexPoint3d& point)
{
    // The map's scale and the level's centre, where the map's offset is nought.
    const MexPoint2d origin = map.worldToMap(0.0f, 0.0f).position();
    // Two probes one level unit apart along x give the map's scale. Map y runs against level y, so
    // cy takes the opposite sign to cx. With a scale of 0.5 and the origin at (-50, 40), the
    // centre is (100, 80).
    const double scale = map.worldToMap(1.0f, 0.0f).position().x() - origin.x();
    const double cx = -origin.x() / scale, cy = origin.y() / scale;
    // A little inside the rim, so that the rounded pixel stays on the disc.
    const double reach = 0.95 * std::max(cx, cy);
    const double dx = point.x() - cx, dy = point.y() - cy;
    const double distance = std::hypot(dx, dy);
    // Points within reach keep their own height. This return also keeps a point at the very
    // centre, with distance 0, away from the divisions below.
    if (distance <= reach)
        return point;
    // The point slides along its line to the centre. With centre (100, 80) and reach 95, the point
    // (300, 80) is 200 away and lands on (195, 80), where the ground height is read anew.
    const float x = float(cx + dx * reach / distance), y = float(cy + dy * reach / distance);
    return MexPoint3d(x, y, VLLogScenario::instance().navigation().terrain().height(x, y));
}

VLGuiSpellIcon* spellIcon(const VLGuiIngame& battle, std::string_view name, std::size_t* pSlot)
{
    VLGuiIngameOverlay* pOverlay = battle.overlay();
    if (!pOverlay)
        return nullptr;
    // The slot counts entries of other kinds too, as bankSlotSpot expects. *pSlot is written on a
    // match and otherwise left alone.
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
