#pragma once
// VLLogActorsProximityCondition ("proximity"): holds when at least "number" mobile actors stand
// within "radius" of a point or of an actor, optionally only of the listed races and classes:
//   proximity NAME { number N | radius R | race RACE (several) | type { CLASS... } |
//                    if_morphed_deactivate_types { CLASS... } | to_actor {name CLASS race RACE} |
//                    point X Y | ignore_if_invisible }
// The centre actor counts itself when it passes the filters. The point (-10000, -10000) is no
// point. With a centre actor, number 1, one race and one wizard class, the wizard of that race
// is measured against the centre directly, in three dimensions. The check is off while the centre
// actor is morphed into a class of the morph list. The last "race", "type", morph or "to_actor"
// line decides whether the block is accepted.
//
// Saved after the base condition in the order of its fields (the races as 4-byte numbers, the
// point and the types behind pointers); the race mask is made again on load.

#include "simulation/condition.hpp"
#include "world/observer.hpp"

#include "game/logic/scripting/actionframe.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "navigation/racemask.hpp"

#include <cstdint>
#include <iosfwd>

class UtlLineTokeniser;
class VLLogActor;

class VLLogActorsProximityCondition : public SimCondition, public W4dObserver
{
public:
    using PerBase = SimCondition;

    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    explicit VLLogActorsProximityCondition(PerConstructor);
    ~VLLogActorsProximityCondition() override;

    VLLogActor* centreActor() const { return centre_.get(); }
    VLLogActor* specificActor() const { return specific_.get(); }
    bool isPoint() const { return isPoint_; }
    const NavRaceMask& raceMask() const { return raceMask_; }

    double callbackInterval() override { return 1.15; }
    void print(std::ostream& out) override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActorsProximityCondition"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorsProximityCondition& condition);
    friend void perRead(PerIstream& in, VLLogActorsProximityCondition& condition);

protected:
    bool doIsSatisfied() override;

private:
    explicit VLLogActorsProximityCondition(const string& name);
    void buildRaceMask();
    // The actors around the centre that pass the race filter, counted.
    std::int32_t countAround(const MexPoint2d& centre, ctl_vector<std::uint32_t>& found) const;

    bool isPoint_ = false;
    bool isActor_ = false;
    vlscript::HeldActor centre_{this};
    // Owned; present when isPoint_.
    MexPoint2d* pPoint_ = nullptr;
    bool filterOnRace_ = false;
    ctl_vector<std::int32_t> races_;
    NavRaceMask raceMask_;
    bool filterOnType_ = false;
    // Owned; present when filterOnType_.
    ctl_vector<string>* pTypes_ = nullptr;
    float radius_ = -1.0f;
    std::int32_t number_ = -1;
    bool morphedOff_ = false;
    ctl_vector<string> morphTypes_;
    bool ignoreIfInvisible_ = false;
    vlscript::HeldActor specific_{this};
};
