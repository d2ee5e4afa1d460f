/*
 * Turns blocks of a scenario script into actions that switch avoidance areas, strategic zones and
 * traps, add round zones and lift fog of war, and carries those actions through saving and
 * loading. Each static parse builds its action, fills it from the tokeniser and returns it as a
 * SimAction; perform later applies it to the one scenario instance. Areas, zones and races given
 * by name to the activation and zone actions are looked up when the action is performed, whereas
 * the trap and the race of the fog action are settled while parsing. The perWrite and perRead
 * pairs handle the base action first and then the fields, in matching order.
 */
#include "game/logic/scripting/worldactions.hpp"

#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scripting/actionframe.hpp"

#include "game/data/blockparser.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>
#include <sstream>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// Every word after the first, appended in order.
void appendWords(ctl_vector<string>& names, const vlscript::Tokens& tokens)
{
    // Starts at 1 because token 0 is the keyword; a line holding the keyword alone adds nothing.
    for (std::size_t i = 1; i < tokens.size(); ++i)
        names.push_back(tokens[i]);
}
} // namespace

// The default name stays in force when the block has no line giving one, so perform then looks for
// a target of that literal name.
VLLogActionChangeActivation::VLLogActionChangeActivation(SimCondition* pCondition, bool enabled,
                                                         const char* pDefaultName)
    : SimAction(pCondition, enabled), name_(pDefaultName)
{
    races_.setPendingReserve(9);
}

// Fills the fields from the block, with pNameWord as the only keyword that differs between the two
// derived actions. Lines apply in order: "disable" followed by "enable" leaves the flag true, and
// a second name replaces the first, while several "races" lines add up in one list. A line
// starting with another word changes nothing.
void VLLogActionChangeActivation::read(UtlLineTokeniser& tokeniser, const char* pKeyword, const char* pNameWord)
{
    vlscript::readBlock(tokeniser, pKeyword, [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == pNameWord)
            name_ = vlscript::wordAt(tokens, 1);
        else if (tokens[0] == "disable")
            activate_ = false;
        else if (tokens[0] == "enable")
            activate_ = true;
        else if (tokens[0] == "races")
            appendWords(races_, tokens);
    });
    // Reported only once the block is finished, so the text shows the final name, flag and races.
    std::ostringstream text;
    reportText(text);
    vlscript::reportAction(text.str());
}

void VLLogActionChangeActivation::reportText(std::ostream& out) const
{
    // The class name comes from a virtual call, so this shared text names the concrete action.
    out << perMostDerivedClassName() << ' ' << name_ << ' ' << (activate_ ? "activate" : "deactivate") << " Races:\n";
    for (const string& race : races_)
        out << race << '\n';
}

// The order here is the saved layout and must stay the same as in readFields; changing one alone
// would make loading put values in the wrong fields.
void VLLogActionChangeActivation::writeFields(PerOstream& out) const
{
    out << name_ << races_ << activate_;
}

void VLLogActionChangeActivation::readFields(PerIstream& in)
{
    in >> name_ >> races_ >> activate_;
}

VLLogActionChangeAvoidanceAreaActivation::VLLogActionChangeAvoidanceAreaActivation(SimCondition* pCondition,
                                                                                   bool enabled)
    : VLLogActionChangeActivation(pCondition, enabled, "unnamed area")
{
}

SimAction* VLLogActionChangeAvoidanceAreaActivation::parse(SimCondition* pCondition, bool enabled,
                                                           UtlLineTokeniser& tokeniser)
{
    // The constructor is private, so script actions of this class come from here; the caller
    // receives the new object as a plain pointer.
    auto* pAction = new VLLogActionChangeAvoidanceAreaActivation(pCondition, enabled);
    pAction->read(tokeniser, "activate_avoidance_area", "area");
    return pAction;
}

void VLLogActionChangeAvoidanceAreaActivation::perform()
{
    // Looked up afresh at each performance, so the action holds no pointer to an area between
    // performances.
    VLLogAvoidanceAreaI* pArea = scenario().avoidanceAreaManager().findByName(targetName().view());
    if (!pArea)
        return;
    for (const string& name : races())
    {
        const std::int32_t race = scenario().raceByName(name.view());
        if (activates())
            pArea->enableForRace(race);
        else
            pArea->disableForRace(race);
    }
    // Done after the loop, so that one rebuild covers the changes for all the races listed.
    pArea->rebuild();
}

void perWrite(PerOstream& out, const VLLogActionChangeAvoidanceAreaActivation& action)
{
    // The cast selects the base class's writer; without it the call would come back to this
    // function for the same object.
    out << static_cast<const SimAction&>(action);
    action.writeFields(out);
}

void perRead(PerIstream& in, VLLogActionChangeAvoidanceAreaActivation& action)
{
    in >> static_cast<SimAction&>(action);
    action.readFields(in);
}

VLLogActionChangeZoneActivation::VLLogActionChangeZoneActivation(SimCondition* pCondition, bool enabled)
    : VLLogActionChangeActivation(pCondition, enabled, "any old zone")
{
}

SimAction* VLLogActionChangeZoneActivation::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionChangeZoneActivation(pCondition, enabled);
    pAction->read(tokeniser, "activate_zone", "zone");
    return pAction;
}

// Walks the zones in the manager's order and compares names; when none matches, nothing happens.
void VLLogActionChangeZoneActivation::perform()
{
    for (VLLogIStrategicZone* pZone : scenario().strategicZonesManager().zones())
    {
        if (pZone->name() != targetName())
            continue;
        // The zone stores the opposite sense to the action: "enable" gives activates() true and so
        // setInactiveFor(race, false). Names that are not known races are skipped, so they never
        // reach raceByName.
        for (const string& name : races())
            if (scenario().raceIsKnown(name.view()))
                pZone->setInactiveFor(scenario().raceByName(name.view()), !activates());
        // Ends the search at the first zone of the name, even when no listed race was known; later
        // zones with the same name are left as they are.
        return;
    }
}

void perWrite(PerOstream& out, const VLLogActionChangeZoneActivation& action)
{
    out << static_cast<const SimAction&>(action);
    action.writeFields(out);
}

void perRead(PerIstream& in, VLLogActionChangeZoneActivation& action)
{
    in >> static_cast<SimAction&>(action);
    action.readFields(in);
}

VLLogCreateRoundZoneAction::VLLogCreateRoundZoneAction(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

SimAction* VLLogCreateRoundZoneAction::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogCreateRoundZoneAction(pCondition, enabled);
    // These defaults belong to parsed actions alone and stand for whatever lines the block omits.
    // They differ from the member initialisers in the class, which are what an object built for
    // loading starts with.
    pAction->centre_ = MexPoint2d(100.0f, 100.0f);
    pAction->radius_ = 5.0f;
    pAction->minimumStrength_ = 200.0;
    vlscript::readBlock(tokeniser, "create_round_zone", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        // A short "position" line keeps the coordinate it does not give.
        if (word == "position")
        {
            // From the default centre, "position 30" gives (30, 100), "position 30 40" gives (30,
            // 40), and a bare "position" changes nothing.
            if (tokens.size() > 1)
                pAction->centre_.setX(static_cast<float>(vlscript::realAt(tokens, 1)));
            if (tokens.size() > 2)
                pAction->centre_.setY(static_cast<float>(vlscript::realAt(tokens, 2)));
        }
        else if (word == "radius")
            pAction->radius_ = static_cast<float>(vlscript::realAt(tokens, 1));
        else if (word == "minimum_recommended_military_strength")
            pAction->minimumStrength_ = vlscript::realAt(tokens, 1);
        else if (word == "name")
            pAction->zoneName_ = vlscript::wordAt(tokens, 1);
        else if (word == "not_used_by")
            appendWords(pAction->racesNotUsing_, tokens);
    });
    vlscript::reportAction(std::string(perClassName()) + ' ');
    return pAction;
}

void VLLogCreateRoundZoneAction::perform()
{
    // The strength is kept and saved as a double and narrowed to float only here, for the zone's
    // constructor.
    auto* pZone =
        new VLLogIRoundStrategicZone(centre_, radius_, static_cast<float>(minimumStrength_), zoneName_);
    for (const string& name : racesNotUsing_)
        if (scenario().raceIsKnown(name.view()))
            pZone->setInactiveFor(scenario().raceByName(name.view()), true);
    // Added last, so the zone already carries its excluded races when the manager receives it.
    scenario().strategicZonesManager().addZone(pZone);
}

void perWrite(PerOstream& out, const VLLogCreateRoundZoneAction& action)
{
    // The strength goes out as a double and the radius as a float; perRead extracts into the same
    // member types in the same order, so changing a member's type also changes the saved layout.
    out << static_cast<const SimAction&>(action) << action.centre_ << action.radius_ << action.minimumStrength_
        << action.racesNotUsing_ << action.zoneName_;
}

void perRead(PerIstream& in, VLLogCreateRoundZoneAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.centre_ >> action.radius_ >> action.minimumStrength_ >>
        action.racesNotUsing_ >> action.zoneName_;
}

VLLogRevealFogOfWarAction::VLLogRevealFogOfWarAction(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

SimAction* VLLogRevealFogOfWarAction::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogRevealFogOfWarAction(pCondition, enabled);
    // The parser fills locals, and they are copied into the action only after both checks below
    // pass. A rejected block therefore leaves race and area at their initial values, yet the
    // action is still returned.
    string raceName;
    double radius = 0.0;
    MexPoint2d centre;
    {
        VLPhysBlockParser parser(tokeniser, false);
        parser.addRequiredString("race", &raceName);
        parser.addRequiredDouble("radius", &radius);
        parser.addRequiredPoint2d("centre", &centre);
        parser.parse();
        UtlTokeniserParser messages;
        // Completeness is tested before the race name, so a block without a race is reported as
        // incomplete rather than as naming an unknown race.
        if (!parser.allRequiredFound())
        {
            messages.errorStream() << keyword() << " action: one or more mandatory attributes were not specified";
            messages.reportError(tokeniser);
        }
        else if (!scenario().raceIsKnown(raceName.view()))
        {
            messages.errorStream() << keyword() << " action: '" << raceName << "' is not a known race";
            messages.reportError(tokeniser);
        }
        else
        {
            pAction->race_ = scenario().raceByName(raceName.view());
            pAction->area_ = MexCircle2d(centre, static_cast<float>(radius));
        }
    }
    return pAction;
}

void VLLogRevealFogOfWarAction::perform()
{
    // The slot test must come before the cast below: a race of -1 would otherwise turn into
    // 4294967295 as an unsigned number. Without navigation or a fog handler the action does
    // nothing.
    if (!scenario().hasNavigation() || !scenario().fogOfWarHandler() || !vlscript::isRaceSlot(race_))
        return;
    scenario().fogOfWarHandler()->revealCircle(static_cast<std::uint32_t>(race_), area_);
}

void VLLogRevealFogOfWarAction::print(std::ostream& out) const
{
    out << "VLLogRevealFogOfWarAction (race: ";
    vlscript::printRace(out, race_);
    out << ", area: " << area_ << ")\n";
}

void perWrite(PerOstream& out, const VLLogRevealFogOfWarAction& action)
{
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, action.race_);
    out << action.area_;
}

void perRead(PerIstream& in, VLLogRevealFogOfWarAction& action)
{
    in >> static_cast<SimAction&>(action);
    perReadRaw(in, action.race_);
    // A loaded race number is checked here because it bypasses the name check made in parse. The
    // test is skipped when the stream has already failed, since the number then means nothing.
    if (!in.failed() && !vlscript::isRaceSlot(action.race_))
        in.fail("VLLogRevealFogOfWarAction: race out of range");
    in >> action.area_;
}

VLLogActionChangeTrapActivation::VLLogActionChangeTrapActivation(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

SimAction* VLLogActionChangeTrapActivation::parse(SimCondition* pCondition, bool enabled,
                                                  UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionChangeTrapActivation(pCondition, enabled);
    string trapName;
    bool activate = false;
    {
        bool hasName = false;
        bool hasTrap = false;
        VLPhysBlockParser parser(tokeniser, false);
        // Both keywords write to the same local, so either spelling supplies the trap's name.
        parser.addString("name", &trapName, &hasName);
        parser.addString("trap", &trapName, &hasTrap);
        parser.addRequiredBool("activate", &activate);
        parser.parse();
    }
    pAction->activate_ = activate;
    // The trap is resolved now, not at performance, so it has to be in the scenario before this
    // block is read. One created later under the same name is not picked up.
    pAction->pTrap_ = scenario().trapByName(trapName.view());
    // Printed after the lookup, so the report shows the name of the trap actually found, or an
    // empty name when there is none.
    std::ostringstream text;
    pAction->print(text);
    vlscript::reportAction(text.str());
    return pAction;
}

void VLLogActionChangeTrapActivation::perform()
{
    if (pTrap_)
        pTrap_->setTrapActive(activate_);
}

void VLLogActionChangeTrapActivation::print(std::ostream& out) const
{
    // The empty string stands in for the name of a null trap, which keeps print usable on an
    // action that found none.
    out << "VLLogActionChangeTrapActivation " << (pTrap_ ? pTrap_->name() : string()) << " activate? "
        << (activate_ ? 1 : 0);
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLLogActionChangeTrapActivation& action)
{
    // The trap is saved as a pointer rather than by name, so loading restores the link through the
    // persistence stream and does not call trapByName again.
    out << static_cast<const SimAction&>(action) << action.pTrap_ << action.activate_;
}

void perRead(PerIstream& in, VLLogActionChangeTrapActivation& action)
{
    in >> static_cast<SimAction&>(action) >> action.pTrap_ >> action.activate_;
}
