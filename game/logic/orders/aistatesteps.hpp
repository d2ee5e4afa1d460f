#pragma once
// VLLogAIStateSteps: the steps that the computer wizard's AI states share: fetching hand-held
// objects lying near the wizard (by a free creature of its race, else by the wizard itself),
// teleporting, summoning while on a place of power, the ring search for an enemy to hunt, the
// order of the zones a wizard short of mana makes for, and the search for an escape point. No
// state of its own: the states keep their fetch times and hand them in. Main thread only.
//
// Clocks: the fetch times are world seconds (worldTimeNow).

#include "game/logic/actors/handheldobject.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class MexBasicRandom;
class MexPoint3d;
class VLLogActor;
class VLLogIStrategicZone;
class VLLogSpell;
class VLLogWizard;

class VLLogAIStateSteps
{
public:
    using Zones = ctl_vector<VLLogIStrategicZone*>;

    // Seconds between two fetches of each kind.
    static constexpr double FOOD_FETCH_INTERVAL = 4.25;
    static constexpr double ENCHANTED_ITEM_FETCH_INTERVAL = 7.33;
    static constexpr double MANA_SPRITE_FETCH_INTERVAL = 5.1;
    // The hunt's first search radius, and how far one step searches beyond it.
    static constexpr float HUNT_SEARCH_RADIUS = 25.0f;

    // The wizard's teleport (the state's handle of it, null for none) cast at the point when the
    // point is within its range and the spell can be cast there.
    static bool teleportTo(VLLogWizard& wizard, VLLogSpell* pTeleport, const MexPoint3d& point);
    // The wizard's summoning decision for a military value drawn from its race's AI profile;
    // false without a profile.
    static bool trySummon(VLLogWizard& wizard);
    // The game is not a single-player one.
    static bool outsideSinglePlayer();
    // The race's AI profile picks up mana sprites; false without a profile.
    static bool picksUpManaSprites(const VLLogWizard& wizard);

    // The zone's view for the race brought up to date before the wizard makes for it.
    static void updateZoneForRace(VLLogIStrategicZone& zone, std::int32_t race);

    // The nearest object of the kind offered to the wizard's race is fetched: by the nearest free
    // collector of the race within the radius of it, else by the wizard (on a place of power only
    // after a summon; else only while idle, by teleport unless noTeleport, else on foot within
    // twice the radius, with a stand-still behind the pick-up). Whether the wizard teleported.
    static bool tryPickUp(VLLogWizard& wizard, VLLogSpell* pTeleport, VLLogHandHeldObjectType kind, float radius,
                          bool noTeleport);
    // Each fetch once its time has come, the time then moved on by its interval. Mana sprites not
    // while the wizard is picking something up; food in a single-player game only for a wounded
    // wizard (the time stays otherwise). Whether the wizard teleported.
    static bool pickUpEnchantedItems(VLLogWizard& wizard, VLLogSpell* pTeleport, double& nextFetch);
    static bool pickUpManaSprites(VLLogWizard& wizard, double& nextFetch);
    static bool pickUpFood(VLLogWizard& wizard, VLLogSpell* pTeleport, double& nextFetch);

    // The hunt's search: from the radius, rings 20 wider each up to the radius + 100 (excluded),
    // until one holds an enemy of the wizard's race. The radius is left where the search
    // stopped. The best found (wizards first, then the higher military value, else nearest
    // first) or null.
    static VLLogActor* findHuntTarget(const VLLogWizard& wizard, float& radius);

    // A zone with a place of power, known, active and of recent intelligence for the race, whose
    // place is free or held by an enemy of the race.
    static bool isUsableForManaCrisis(const VLLogIStrategicZone& zone, std::int32_t race);
    // Usable zones first, then by the squared distance of their place of power from the point,
    // zones without one last; equal keys keep their order.
    static void sortForManaCrisis(Zones& zones, std::int32_t race, const MexPoint3d& from);

    // Up to 10 draws of a destination within the teleport range (at least 10 away on each axis),
    // clamped into the level's inner area (15 % to 85 % of each length), until the wizard's class
    // finds a placement there: true and the placement, or false (the point untouched).
    static bool findEscapePoint(const VLLogWizard& wizard, float range, MexBasicRandom& random, MexPoint3d* pPoint);

    // "VLLogAIStateSteps <address> start", "VLLogAIStateSteps <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogAIStateSteps& steps);
};
