#pragma once
// VLLogAIHelper: the stateless queries that the AI, the spells and the scripted actions share:
// masks of races chosen by disposition, the actors near a point, switching an actor off and on,
// and tests of free space and of a clear line. The class holds no data; every operation is a free
// one. Main thread only.
//
// A race mask has bit r for race r (0 the world's own race, 1 to 8 the players' races) and counts
// its set bits. The navigation queries take it as an exclusion mask: actors whose race bit is set
// are left out.
//
// Clocks: deactivating and reactivating set the immunity and the think delay in simulation time.

#include "containers/pvector.hpp"
#include "navigation/racemask.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class VLLogActor;
class VLLogHandHeldObject;
class VLLogMobileActor;

class VLLogAIHelper
{
public:
    // What actorsNear leaves out besides the masked races; any combination.
    enum Exclusion : std::int32_t
    {
        EXCLUDE_MOBILE = 1,
        EXCLUDE_IMMOBILE = 2,
        EXCLUDE_WIZARDS = 4
    };

    // The races 1 to 8 but the given one.
    static NavRaceMask otherRacesMask(std::int32_t race);
    // The races 1 to 8 toward which the race is ALLY, PARTY_MEMBER or SAME_RACE.
    static NavRaceMask friendlyRaceMask(std::int32_t race);
    // Race 0, then the races 1 to 8 toward which the race is ENEMY or NEUTRAL.
    static NavRaceMask nonFriendlyRaceMask(std::int32_t race);
    // Race 0, then the races 1 to 8 toward which the race is not ENEMY.
    static NavRaceMask nonEnemyRaceMask(std::int32_t race);

    // The active actors of the scenario that the navigation space finds within the radius of the
    // point's x and y (mobile bodies by their interaction clearance, immobile actors by their
    // obstacles), but those of the masked races, the one of the excluded world id and those the
    // flags leave out. Nearest first by 3D distance from the point; equal distances by world id.
    static ctl_pvector<VLLogActor> actorsNear(const MexPoint3d& point, float radius, const NavRaceMask& exclusion,
                                              std::uint32_t excludedId, std::int32_t flags);
    // The same actors in the order the space found them, for a caller whose choice does not
    // depend on it.
    static ctl_pvector<VLLogActor> actorsNearInAnyOrder(const MexPoint3d& point, float radius,
                                                        const NavRaceMask& exclusion, std::uint32_t excludedId,
                                                        std::int32_t flags);
    // Actors of the races toward which the race is ALLY, PARTY_MEMBER or SAME_RACE, never race 0.
    static ctl_pvector<VLLogActor> alliedActorsNear(std::int32_t race, const MexPoint3d& point, float radius,
                                                    std::uint32_t excludedId, std::int32_t flags);
    // Actors of the races toward which the race is ENEMY, never race 0.
    static ctl_pvector<VLLogActor> enemyActorsNear(std::int32_t race, const MexPoint3d& point, float radius,
                                                   std::uint32_t excludedId, std::int32_t flags);
    // Actors of race 0 and of the races toward which the race is not ENEMY, the race's own
    // included; no world id or kind left out.
    static ctl_pvector<VLLogActor> nonHostileActorsNear(std::int32_t race, const MexPoint3d& point, float radius);

    // Over races 1 to 8 in order and each race's actors in list order: the nearest active actor
    // of a race toward which the actor is hostile that the actor's race sees, its squared distance
    // below the limit; on equal distances the first found. False and null when there is none.
    static bool nearestVisibleHostile(const VLLogActor& actor, float sqrDistanceLimit, VLLogActor** ppFound);

    // The nearest mobile actor of the race within the radius of the object (on equal distances
    // the lower world id) that may go and take it now: off places of power, without orders,
    // handling objects, accepted by the object, with a clear line to it and room to stand there;
    // a race's wizard never in a single-player game. False and null when there is none.
    static bool collectorNear(std::int32_t race, const VLLogHandHeldObject& object, float radius,
                              VLLogMobileActor** ppFound);

    // Immune and not thinking for 1,000,000 seconds, hidden, out of the world; a mobile actor's
    // navigation body stops.
    static void deactivateActor(VLLogActor& actor);
    // Immune no longer, thinking at once, shown, in the world again; a mobile actor's navigation
    // body takes its place from the entity again.
    static void reactivateActor(VLLogActor& actor);

    // Nothing of the navigation space within the radius of the point's x and y but obstacles
    // whose attributes all lie in the mask and obstacles with more headroom than the height plus
    // 0.01 above their ground.
    static bool isSpaceFree(float radius, std::uint32_t attributes, float height, const MexPoint3d& point);
    // isSpaceFree for the mobile actor's class: its clearance plus 0.01, its attributes and its
    // height.
    static bool canStandAt(const VLLogMobileActor& actor, const MexPoint3d& point);
    // The class height when the actor's class has one, else 2.0.
    static float actorHeight(const VLLogActor& actor);
    // No obstacle and no ground on the segment from the actor's position raised by its height to
    // the point; actors' bodies are not tested.
    static bool hasClearLineTo(const VLLogMobileActor& actor, const MexPoint3d& point);

    // "VLLogAIHelper <address> start", "VLLogAIHelper <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogAIHelper& helper);

private:
    static ctl_pvector<VLLogActor> actorsNear(const MexPoint3d& point, float radius, const NavRaceMask& exclusion,
                                              std::uint32_t excludedId, std::int32_t flags, bool ordered);
};
