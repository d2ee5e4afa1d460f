#pragma once
// VLLogPlaceOfPower: a mana well of the battlefield, an actor of the world's own process (race 0)
// on its own entity, with world id 7000 and up. A mobile actor standing on it (its occupier)
// draws mana for its master wizard every 0.7 s of simulation time. The place keeps a tracker of
// the actors of races 1 to 8 around it (radius the square root of the data's attraction distance,
// inner radius that of the activation distance, soonest arrival first), a round strategic zone of
// the tracker's radius that points back to it, a switched-off circle obstacle of twice the inner
// radius, a sight object of race 0 and, for a named floor type, the navigation floor of that
// shape, which it owns and deletes with itself.
//
// Only the machine that owns the world (no session, or the host) chooses and releases occupiers;
// it tells the others through messages 17 and 16, which they apply through setOccupier,
// releaseOccupier and updateState. Free places show "inactiveplaceofpower", held ones "force2".
// Once a skirmish's or multiplayer game's time limit has run out, nothing changes any more.
//
// Saved: the base, the last mana time, the next recall check, the entity's name and transform,
// the zone and (our addition, so that a loaded battle keeps its hills) the floor type. A loaded
// place starts free without a model and takes world id 7000 plus the places listed before it.
// Main thread only.

#include "containers/string.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "simulation/actor.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>

class MexBasicRandom;
class NavCircleObstacle;
class NavImmobileSight;
class NavSphereSlice;
class UtlLineTokeniser;
class VLLogActor;
class VLLogGameData;
class VLLogILocalActorsTracker;
class VLLogIStrategicZone;
class VLLogMobileActor;
class W4dEntity;

// What one "place_of_power" line describes.
struct VLLogPlaceOfPowerLine
{
    float x = 0.0f;
    float y = 0.0f;
    double minimumStrength = 200.0;
    string floorType;
};

class VLLogPlaceOfPower : public SimActor
{
public:
    using PerBase = SimActor;

    enum ModelState : std::int32_t
    {
        NO_MODEL = 0,
        OCCUPIED_MODEL = 1,
        FREE_MODEL = 2
    };

    static constexpr std::uint32_t firstWorldId = 7000;
    static constexpr double updateInterval = 0.7;
    static constexpr double checkInterval = 3.0;

    // Joins the world's process on the entity (taken), makes the tracker, the obstacle and the
    // sight object, and is appended to the scenario's places (addPlaceOfPower).
    explicit VLLogPlaceOfPower(W4dEntity* pEntity);
    explicit VLLogPlaceOfPower(PerConstructor);
    // Releases the occupier (the host says so), deletes the sight object, the tracker, the
    // obstacle, the floor and the shown model.
    ~VLLogPlaceOfPower() override;

    // The current "place_of_power" line: 6 items, or 8 with "floor_type"; any other shape leaves
    // the defaults, without an error.
    // Empty, with the reader's message, when a number lies beyond a float's range.
    static std::optional<VLLogPlaceOfPowerLine> readPlaceLine(const UtlLineTokeniser& tokeniser);
    // The place, its zone (not yet in the zones manager) and its floor.
    static VLLogPlaceOfPower* createFromLine(const VLLogPlaceOfPowerLine& placeLine);
    // From the "random_group" line to its "}": a share of the group's places, drawn with the
    // shared seed in a session, else one of the clock. A line that readPlaceLine refuses sets refused
    // and makes no place of the group.
    static ctl_vector<VLLogPlaceOfPower*> readRandomGroup(UtlLineTokeniser& tokeniser, const VLLogGameData& gameData,
                                                         bool& refused);
    // The same draw from a list of candidates.
    static ctl_vector<VLLogPlaceOfPower*> createShare(ctl_vector<VLLogPlaceOfPowerLine> candidates,
                                                     std::int32_t percentage, MexBasicRandom& random);

    // Queries.
    bool isOccupied() const { return pOccupier_ != nullptr; }
    VLLogActor* occupier() const { return pOccupier_; }
    bool isOccupiedBy(const VLLogActor& actor) const;
    // Whether the race holds the place.
    bool isHeldByRace(std::int32_t race) const;
    bool isInRange(const MexPoint2d& point) const;
    bool isInInnerRange(const MexPoint2d& point) const;
    VLLogILocalActorsTracker& zoneTracker() const { return *pTracker_; }
    bool hasZone() const { return pZone_ != nullptr; }
    VLLogIStrategicZone& zone() const { return *pZone_; }
    void setZone(VLLogIStrategicZone* pZone) { pZone_ = pZone; }
    std::uint32_t worldId() const { return worldId_; }
    void setWorldId(std::uint32_t id);
    W4dEntity& entity() const { return *pEntity_; }
    MexPoint3d position() const;
    MexPoint2d centre() const;
    float radius() const { return radius_; }
    float innerRadius() const { return innerRadius_; }
    ModelState modelState() const { return modelState_; }
    // The model shown for the state; null before the first update.
    W4dEntity* visual() const { return pVisual_; }
    const string& floorType() const { return floorType_; }
    bool hasFloor() const { return pFloor_ != nullptr; }
    NavSphereSlice& floor() const { return *pFloor_; }
    NavCircleObstacle& obstacle() const { return *pObstacle_; }
    // The obstacle is normally off; nothing without navigation.
    void setObstacleEnabled(bool enabled);
    double lastManaTime() const { return lastManaTime_; }
    double nextRecallCheck() const { return nextRecallCheck_; }
    double nextBestOccupierCheck() const { return nextBestOccupierCheck_; }

    // Occupation: the occupier is observed and flagged, the mana time starts again on a change;
    // the host sends 17 (set) and 16 (release).
    void setOccupier(VLLogActor* pActor);
    void releaseOccupier();
    // The model fits the occupation.
    void updateState();
    // The local race came to see the place or lost sight of it.
    void updateVisibility(bool hidden);
    // The floor of the shape made at the place (an unknown name makes none).
    void makeFloor(const string& floorType);

    double update(const double& maxCPUTime, std::uint32_t) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // The occupation orders.
    void orderActorOnto(VLLogActor& actor) const;
    void attractOccupier();
    bool isAttractable(VLLogActor& actor) const;
    void keepOccupierInPlace();
    void recallOccupier();
    bool isOccupierAtCentre() const;
    void ensureBestOccupier();
    bool findBestOccupier(std::int32_t race, VLLogActor*& pBest);
    void moveOccupierAside();
    MexPoint2d pointBesidePlace() const;
    bool isBestOccupierCheckDue() const;
    // The place offered to an actor that killed its occupier.
    bool offerTo(VLLogActor& actor);
    bool isBetterSameRaceOccupier(const VLLogActor& actor) const;

    // The occupied and free steps of the update.
    void occupiedStep();
    void freeStep();
    void findOccupier();

    static const char* perClassName() { return "VLLogPlaceOfPower"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogPlaceOfPower& place);
    friend void perRead(PerIstream& in, VLLogPlaceOfPower& place);

    friend std::ostream& operator<<(std::ostream& out, const VLLogPlaceOfPower& place);

private:
    // Tracker, obstacle, sight object and the scenario's list, on the place's entity.
    void joinWorld();
    void forgetOccupier();
    void showModel(const char* model);
    static bool ownsWorld();
    // At the item's end: a zone that does not name this place back fails the read.
    static void checkZoneLink(PerIstream& in, void* pContext);

    // Owned.
    W4dEntity* pEntity_ = nullptr;
    // Owned; the model shown.
    W4dEntity* pVisual_ = nullptr;
    VLLogActor* pOccupier_ = nullptr;
    double lastManaTime_ = 0.0;
    double nextRecallCheck_ = 0.0;
    double nextBestOccupierCheck_ = 0.0;
    ModelState modelState_ = NO_MODEL;
    // Owned.
    VLLogILocalActorsTracker* pTracker_ = nullptr;
    std::uint32_t worldId_ = 0;
    // Not owned: an actor of the world's process.
    VLLogIStrategicZone* pZone_ = nullptr;
    // Owned.
    NavImmobileSight* pSight_ = nullptr;
    std::int32_t fadeState_ = 0;
    double fadeStart_ = 0.0;
    // Owned.
    NavCircleObstacle* pObstacle_ = nullptr;
    NavSphereSlice* pFloor_ = nullptr;
    string floorType_;
    float radius_ = 0.0f;
    float innerRadius_ = 0.0f;
};
