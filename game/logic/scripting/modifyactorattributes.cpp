/*
 * Reads a modify_actor_attributes block into one action and later carries out its modification on
 * the actor it holds. parse fills the holder, the modification and the value, then reports the
 * result. perform acts through the same three fields, and perWrite and perRead carry them through
 * a save. Deletion of the actor reaches beNotified, which hands it to the holder, so perform has
 * to ask the holder for the actor again at the moment it runs.
 */
#include "game/logic/scripting/modifyactorattributes.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <ostream>
#include <sstream>

namespace
{
// Indexed by the value of Modification, so the order must follow the enum: KILL is 3 and finds
// "KILL".
constexpr std::array<const char*, 6> modificationNames{"SET_HP", "SET_HP_RATIO", "SET_MANA",
                                                       "KILL",   "SET_INDESTRUCTIBLE", "SET_DESTRUCTIBLE"};

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Drops the fraction towards zero and clamps to the 32-bit range, since casting a double outside
// that range is undefined. 37.5 gives 37, -2.9 gives -2 and 3e9 gives INT32_MAX.
std::int32_t truncated(double value)
{
    const double t = std::trunc(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and gives INT32_MIN.
    if (!(t > -2147483648.0))
        return INT32_MIN;
    return t < 2147483647.0 ? static_cast<std::int32_t>(t) : INT32_MAX;
}
} // namespace

VLLogActionModifyActorAttributes::VLLogActionModifyActorAttributes(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

VLLogActionModifyActorAttributes::VLLogActionModifyActorAttributes(PerConstructor) : SimAction(PerConstructor{})
{
}

VLLogActionModifyActorAttributes::~VLLogActionModifyActorAttributes() = default;

SimAction* VLLogActionModifyActorAttributes::parse(SimCondition* pCondition, bool enabled,
                                                   UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionModifyActorAttributes(pCondition, enabled);
    vlscript::readBlock(tokeniser, "modify_actor_attributes", [&](const vlscript::Tokens& tokens) {
        // Taken for every line, but stored by the branches that need a number. "hp 50" followed by
        // "kill" therefore leaves KILL with 50 still in value_, which is reported and saved but
        // not used by the kill.
        const double candidate = vlscript::candidateValue(tokens);
        const string& word = tokens[0];
        if (word == "actor")
        {
            // The nested block is read from the same tokeniser. When it names no actor, the holder
            // keeps what it had.
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->held_.hold(pActor);
        }
        else if (word == "hp")
        {
            pAction->modification_ = SET_HP;
            pAction->value_ = candidate;
        }
        else if (word == "hp_ratio")
        {
            pAction->modification_ = SET_HP_RATIO;
            pAction->value_ = candidate;
        }
        else if (word == "mana")
        {
            pAction->modification_ = SET_MANA;
            pAction->value_ = candidate;
        }
        else if (word == "kill")
            pAction->modification_ = KILL;
        else if (word == "indestructible")
        {
            pAction->modification_ = SET_INDESTRUCTIBLE;
            pAction->value_ = candidate;
        }
        else if (word == "destructible")
            pAction->modification_ = SET_DESTRUCTIBLE;
    });
    std::ostringstream text;
    pAction->reportText(text);
    vlscript::reportAction(text.str());
    return pAction;
}

// Applies the modification to the held actor, if there still is one; the times for immunity are
// counted from the simulation time of this call.
void VLLogActionModifyActorAttributes::perform()
{
    VLLogActor* pActor = held_.get();
    if (!pActor)
        return;
    const double now = simulationNow();
    switch (modification_)
    {
    case SET_HP:
        pActor->setHitPoints(truncated(value_));
        break;
    case SET_HP_RATIO:
        // The ratio is of the maximum, not of the present hit points: a maximum of 75 and a ratio
        // of 0.5 give 37.5, set as 37.
        pActor->setHitPoints(truncated(pActor->maxHitPoints() * value_));
        break;
    case SET_MANA:
        // An actor that is not a wizard is left as it is.
        if (auto* pWizard = dynamic_cast<VLLogWizard*>(pActor))
            pWizard->setMana(truncated(value_));
        break;
    case KILL:
        // Immunity and death protection are lifted before the blow, so that neither can stop it.
        // The damage equals the hit points the actor has now, and is dealt in the name of its own
        // race.
        pActor->setImmuneUntil(now - 1.0);
        pActor->setDeathProtection(false);
        pActor->takeDamage(pActor->hitPoints(), pActor->race(), false);
        break;
    case SET_INDESTRUCTIBLE:
        // The value is a length in seconds, turned into an end time: 30 at time 100 gives immunity
        // until 130.
        pActor->setImmuneUntil(now + value_);
        break;
    case SET_DESTRUCTIBLE:
        // An end time one second in the past means the immunity has already run out.
        pActor->setImmuneUntil(now - 1.0);
        break;
    }
}

bool VLLogActionModifyActorAttributes::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    return held_.notified(pSubject, event);
}

void VLLogActionModifyActorAttributes::reportText(std::ostream& out) const
{
    out << perClassName() << ' ';
    const VLLogActor* pActor = held_.get();
    if (!pActor)
    {
        out << "actor has died/been removed from system.";
        return;
    }
    out << pActor->clientData() << ' ' << pActor->race() << ' ' << pActor->physicalData().name() << " mod ";
    // Keeps the array index in range; outside it the name is left out and the value still follows.
    if (modification_ >= SET_HP && modification_ <= SET_DESTRUCTIBLE)
        out << modificationNames[static_cast<std::size_t>(modification_)];
    out << ' ' << value_;
}

void perWrite(PerOstream& out, const VLLogActionModifyActorAttributes& action)
{
    out << static_cast<const SimAction&>(action) << action.held_.get();
    perWriteRaw(out, static_cast<std::int32_t>(action.modification_));
    out << action.value_;
}

void perRead(PerIstream& in, VLLogActionModifyActorAttributes& action)
{
    in >> static_cast<SimAction&>(action) >> action.held_.pointer();
    // The pointer was read straight into the holder without hold(), so the link between action and
    // actor is registered with the persistence service here.
    VLLogPersistence::instance().registerObserverLink(&action, action.held_.location());
    std::int32_t modification = 0;
    perReadRaw(in, modification);
    // The range is tested on the plain integer before it becomes the enum. A stream that has
    // already failed keeps its first error.
    if (!in.failed() && (modification < VLLogActionModifyActorAttributes::SET_HP ||
                         modification > VLLogActionModifyActorAttributes::SET_DESTRUCTIBLE))
        in.fail("VLLogActionModifyActorAttributes: modification out of range");
    action.modification_ = static_cast<VLLogActionModifyActorAttributes::Modification>(modification);
    in >> action.value_;
}
