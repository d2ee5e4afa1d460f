#pragma once

// What the road tests read of a running battle: the wizards and creatures by race, where a level
// point shows in the battle's view and on its scanner, and the spell icons of the overlay's bank.
//
// Library screens_roadsupport.

#include "game/screens/core/tests/road.hpp"

#include "maths/point3d.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class VLGuiIngame;
class VLGuiScannerMap;
class VLGuiSpellIcon;
class VLLogActor;

namespace roadtest
{
// The race's first living wizard; null without one.
VLLogActor* wizardOf(std::int32_t race);
// The race's living actors of the class, in registration order.
std::vector<VLLogActor*> actorsOf(std::int32_t race, std::string_view className);
MexPoint3d positionOf(const VLLogActor& actor);
// The window pixel at which the battle's camera shows the level point.
Spot screenOf(const VLGuiIngame& battle, const MexPoint3d& point);
// The window pixel of a level point on the scanner map.
Spot scannerSpot(const VLGuiScannerMap& map, float x, float y);
// The level point, on the ground, drawn towards the level's centre as far as the scanner's disc
// needs to show it: the disc spans the level's longer side, so corners lie outside it.
MexPoint3d onScannerDisc(const VLGuiScannerMap& map, const MexPoint3d& point);
// The icon of the spell in the overlay's bank, its slot in *pSlot; null without one.
VLGuiSpellIcon* spellIcon(const VLGuiIngame& battle, std::string_view name, std::size_t* pSlot = nullptr);
// The window pixel of a slot of the bank: its icons stand 44 apart from x 40, y 30 of the display.
Spot bankSlotSpot(std::size_t slot);
} // namespace roadtest
