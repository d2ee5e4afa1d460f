/*
 * Turns an "actor_left_via_portal" block into a condition that waits for one scenario event.
 * Parsing resolves the names to a portal and an actor and enters the condition among the
 * scenario's actor observers. The departure callback compares both pointers and sets a flag, and
 * the periodic test just reads that flag. The flag is saved with the pointers, while the observer
 * registration is made again on load.
 */
#include "game/logic/scripting/portalcondition.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/blockparser.hpp"
#include "game/data/objectdata.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>

VLLogActorLeftViaPortalCondition::VLLogActorLeftViaPortalCondition(const string& name) : SimCondition(name) {}

VLLogActorLeftViaPortalCondition::VLLogActorLeftViaPortalCondition(PerConstructor) : SimCondition(PerConstructor{})
{
}

VLLogActorLeftViaPortalCondition::~VLLogActorLeftViaPortalCondition()
{
    // A condition loaded with its flag already set was never registered, so it must not be removed
    // here.
    if (listening_)
        VLLogScenarioImpl::instance().removeActorObserver(this);
}

void VLLogActorLeftViaPortalCondition::listen()
{
    // The guard keeps a second call from entering the same observer twice.
    if (!listening_)
        VLLogScenarioImpl::instance().addActorObserver(this);
    listening_ = true;
}

SimCondition* VLLogActorLeftViaPortalCondition::parse(UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser messages;
    if (!messages.checkItemCount(tokeniser, 2, 2))
        return nullptr;
    const string name = tokeniser.tokens()[1];
    string portalName;
    string actorName;
    string raceName;
    bool complete = false;
    {
        VLPhysBlockParser parser(tokeniser, false);
        parser.addRequiredString("portal_name", &portalName);
        parser.addRequiredString("actor_name", &actorName);
        parser.addRequiredString("actor_race_name", &raceName);
        parser.parse();
        // Copied out because the parser ends with this scope and the checks below still need the
        // answer.
        complete = parser.allRequiredFound();
    }
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    VLLogEntryExitPortal* pPortal = nullptr;
    VLLogActor* pActor = nullptr;
    // The order matters: the portal and race lookups run only after their names are known to
    // exist.
    if (!complete)
        messages.errorStream() << "'" << name << "' " << keyword()
                               << " condition: one or more mandatory attributes were not specified";
    else if (!scenario.hasEntryExitPortal(portalName.view()))
        messages.errorStream() << "'" << portalName << "' is not a valid entry/exit portal";
    else
    {
        pPortal = &scenario.entryExitPortal(portalName.view());
        if (!scenario.raceIsKnown(raceName.view()))
            messages.errorStream() << "'" << raceName << "' is not a valid race name";
        else if (!(pActor = vlscript::firstActorOfClass(actorName, scenario.raceByName(raceName.view()))))
            messages.errorStream() << "'" << actorName << "' is not a valid actor";
    }
    // Just the last check sets pActor, so a null here stands for any of the failures above, and
    // the one collected message is reported.
    if (!pActor)
    {
        messages.reportError(tokeniser);
        return nullptr;
    }
    // Made once nothing can fail any more, so no error path has to free it.
    auto* pCondition = new VLLogActorLeftViaPortalCondition(name);
    pCondition->pPortal_ = pPortal;
    pCondition->held_.hold(pActor);
    pCondition->listen();
    return pCondition;
}

// Ignores other actors at this portal and this actor at other portals. Once the actor has been
// dropped held_ gives null, and the null test keeps a null argument from matching it.
void VLLogActorLeftViaPortalCondition::actorLeftViaPortal(VLLogEntryExitPortal* pPortal, VLLogActor* pActor, double)
{
    // The scenario is walking its observers: the condition stays among them, listening to no one.
    if (!pActor || pActor != held_.get() || pPortal != pPortal_)
        return;
    // The result rests on this flag alone, so it outlasts the release of the actor on the next
    // line.
    left_ = true;
    held_.hold(nullptr);
}

void VLLogActorLeftViaPortalCondition::print(std::ostream& out)
{
    out << "VLLogActorLeftViaPortalCondition (target portal: '" << (pPortal_ ? pPortal_->name() : string())
        << "'; target actor: ";
    if (const VLLogActor* pActor = held_.get())
        out << "'" << pActor->physicalData().name() << "'";
    else
        out << "[none]";
    out << " )\n";
}

bool VLLogActorLeftViaPortalCondition::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogActorLeftViaPortalCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << condition.pPortal_ << condition.held_.get()
        << condition.left_;
}

void perRead(PerIstream& in, VLLogActorLeftViaPortalCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.pPortal_ >> condition.held_.pointer() >> condition.left_;
    // The pointer was read straight into the holder's slot without hold(), so the observer link
    // has to be registered separately.
    VLLogPersistence::instance().registerObserverLink(&condition, condition.held_.location());
    // A condition that was already met needs no further events.
    if (!condition.left_)
        condition.listen();
}
