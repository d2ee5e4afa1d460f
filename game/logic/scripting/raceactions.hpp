#pragma once
// The scenario actions on whole races:
//   change_race_dispositions  race NAME | to_race NAME | disposition allies|enemies|neutral|party_member
//                             | mutual: the first race's disposition toward the second, both ways
//                             when mutual
//   hide_race, show_race      race NAME: every actor of the race deactivated (hidden, immune, not
//                             thinking) or reactivated; the last of the two words decides
//   assign_ai_profile         race NAME | profile NAME: the race's AI profile, both names looked up
//                             when performed (an unknown race is the world's own, race 0)
// A race field that no known name set stays 9 (no race): such an action does nothing, and the
// reading warns of it. Saved after the base action: race numbers and the disposition as 4 raw
// bytes, flags as bools, names as strings.

#include "simulation/action.hpp"

#include "containers/string.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;

class VLLogActionChangeRaceDispositions : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionChangeRaceDispositions(PerConstructor) : SimAction(PerConstructor{}) {}

    std::int32_t race() const { return race_; }
    std::int32_t toRace() const { return toRace_; }
    bool isMutual() const { return mutual_; }
    Disposition disposition() const { return disposition_; }
    // "VLLogActionChangeRaceDispositions RACE TO_RACE DISPOSITION MUTUAL", then the base print.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionChangeRaceDispositions"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionChangeRaceDispositions& action);
    friend void perRead(PerIstream& in, VLLogActionChangeRaceDispositions& action);

protected:
    void perform() override;

private:
    VLLogActionChangeRaceDispositions(SimCondition* pCondition, bool enabled);

    std::int32_t race_ = 9;
    std::int32_t toRace_ = 9;
    bool mutual_ = false;
    Disposition disposition_ = Disposition::NEUTRAL;
};

class VLLogActionHideShowRace : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogActionHideShowRace(PerConstructor) : SimAction(PerConstructor{}) {}

    std::int32_t race() const { return race_; }
    bool hides() const { return hide_; }
    // "VLLogActionHideShowRace RACE hide? 0|1", then the base print.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogActionHideShowRace"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActionHideShowRace& action);
    friend void perRead(PerIstream& in, VLLogActionHideShowRace& action);

protected:
    void perform() override;

private:
    VLLogActionHideShowRace(SimCondition* pCondition, bool enabled);

    std::int32_t race_ = 9;
    bool hide_ = true;
};

class VLLogAssignAIProfileAction : public SimAction
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser);
    explicit VLLogAssignAIProfileAction(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& raceName() const { return raceName_; }
    const string& profileName() const { return profileName_; }

    static const char* perClassName() { return "VLLogAssignAIProfileAction"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogAssignAIProfileAction& action);
    friend void perRead(PerIstream& in, VLLogAssignAIProfileAction& action);

protected:
    // A profile the store does not hold keeps the race's profile (with a warning).
    void perform() override;

private:
    VLLogAssignAIProfileAction(SimCondition* pCondition, bool enabled);

    string raceName_;
    string profileName_;
};
