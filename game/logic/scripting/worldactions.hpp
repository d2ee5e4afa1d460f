#pragma once
// The scenario actions that change the world around the actors:
//   activate_avoidance_area  area NAME | races NAME... | disable | enable
//                            the races named (number 0 for an unknown name) are taken out of, or
//                            with "disable" put into, the area's list of races it does not apply
//                            to; the area's obstacle is rebuilt once
//   activate_zone            zone NAME | races NAME... | disable | enable
//                            the first zone of the name is made active (inactive) for the known
//                            races named
//   create_round_zone        position X Y | radius R | minimum_recommended_military_strength S |
//                            name NAME | not_used_by NAME...
//                            adds a new round zone at each performance
//   reveal_fow               race NAME, radius R, centre X Y (all required; "{" on its own line)
//                            reveals the circle to the race; an incomplete block reveals an empty
//                            circle to race 0
//   change_trap_activation   name NAME or trap NAME | activate BOOL ("{" on its own line)
//                            sets the trap's switch; an unknown trap is left alone
// Saved after the base action: names as strings, race lists as vectors of strings, flags as
// bools, race numbers as 4 raw bytes.

#include "simulation/action.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLLogTrap;

// What the two activation actions share: a name, the race names and the flag.
class VLLogActionChangeActivation : public SimAction
{
public:
    const string& targetName() const { return name_; }
    const ctl_vector<string>& races() const { return races_; }
    bool activates() const { return activate_; }
    // The class name, the name, "activate" or "deactivate", " Races:" and each race on a line.
    void reportText(std::ostream& out) const;

protected:
    VLLogActionChangeActivation(SimCondition* pCondition, bool enabled, const char* pDefaultName);
    explicit VLLogActionChangeActivation(PerConstructor) : SimAction(PerConstructor{}) {}
    // Reads the block: nameWord NAME, "races", "disable", "enable".
    void read(UtlLineTokeniser& tokeniser, const char* pKeyword, const char* pNameWord);
    // The fields after the base action's: name, races, flag.
    void writeFields(PerOstream& out) const;
    void readFields(PerIstream& in);

private:
    string name_;
    ctl_vector<string> races_;
    bool activate_ = true;
};

class VLLogActionChangeAvoidanceAreaActivation : public VLLogActionChangeActivation
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionChangeAvoidanceAreaActivation(PerConstructor) : VLLogActionChangeActivation(PerConstructor{}) {}

    static const char* perClassName() { return "VLLogActionChangeAvoidanceAreaActivation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionChangeAvoidanceAreaActivation& action);
    friend void perRead(PerIstream& in, VLLogActionChangeAvoidanceAreaActivation& action);

protected:
    void perform() override;

private:
    VLLogActionChangeAvoidanceAreaActivation(SimCondition* pCondition, bool enabled);
};

class VLLogActionChangeZoneActivation : public VLLogActionChangeActivation
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionChangeZoneActivation(PerConstructor) : VLLogActionChangeActivation(PerConstructor{}) {}

    static const char* perClassName() { return "VLLogActionChangeZoneActivation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionChangeZoneActivation& action);
    friend void perRead(PerIstream& in, VLLogActionChangeZoneActivation& action);

protected:
    void perform() override;

private:
    VLLogActionChangeZoneActivation(SimCondition* pCondition, bool enabled);
};

class VLLogCreateRoundZoneAction : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogCreateRoundZoneAction(PerConstructor) : SimAction(PerConstructor{}) {}

    const MexPoint2d& centre() const { return centre_; }
    float radius() const { return radius_; }
    double minimumStrength() const { return minimumStrength_; }
    const ctl_vector<string>& racesNotUsing() const { return racesNotUsing_; }
    const string& zoneName() const { return zoneName_; }

    static const char* perClassName() { return "VLLogCreateRoundZoneAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogCreateRoundZoneAction& action);
    friend void perRead(PerIstream& in, VLLogCreateRoundZoneAction& action);

protected:
    void perform() override;

private:
    VLLogCreateRoundZoneAction(SimCondition* pCondition, bool enabled);

    MexPoint2d centre_;
    float radius_ = 0.0f;
    double minimumStrength_ = 0.0;
    ctl_vector<string> racesNotUsing_;
    string zoneName_ = "dynamic zone";
};

class VLLogRevealFogOfWarAction : public SimAction
{
public:
    using PerBase = SimAction;

    static const char* keyword() { return "reveal_fow"; }
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogRevealFogOfWarAction(PerConstructor) : SimAction(PerConstructor{}) {}

    std::int32_t race() const { return race_; }
    const MexCircle2d& area() const { return area_; }
    // "VLLogRevealFogOfWarAction (race: R, area: CIRCLE)" alone.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogRevealFogOfWarAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogRevealFogOfWarAction& action);
    friend void perRead(PerIstream& in, VLLogRevealFogOfWarAction& action);

protected:
    void perform() override;

private:
    VLLogRevealFogOfWarAction(SimCondition* pCondition, bool enabled);

    std::int32_t race_ = 0;
    MexCircle2d area_;
};

class VLLogActionChangeTrapActivation : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionChangeTrapActivation(PerConstructor) : SimAction(PerConstructor{}) {}

    VLLogTrap* trap() const { return pTrap_; }
    bool activates() const { return activate_; }
    // "VLLogActionChangeTrapActivation NAME activate? 0|1", then the base print.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionChangeTrapActivation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionChangeTrapActivation& action);
    friend void perRead(PerIstream& in, VLLogActionChangeTrapActivation& action);

protected:
    void perform() override;

private:
    VLLogActionChangeTrapActivation(SimCondition* pCondition, bool enabled);

    // Not owned; null when the name named no trap.
    VLLogTrap* pTrap_ = nullptr;
    bool activate_ = false;
};
