#include "game/logic/scripting/objectactions.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>
#include <sstream>

namespace
{
// A usable actor's reference from its attribute line to the nested block's "}": the first actor
// of the race of the class (and instance name, when given); null, with a message for a missing
// race or class, when it names none.
VLLogActor* readUsableActor(UtlLineTokeniser& tokeniser)
{
    string raceName;
    string className;
    string instance;
    bool hasRace = false;
    bool hasClass = false;
    bool hasInstance = false;
    // The attribute line, then the "{" line, are passed over.
    tokeniser.parseNextLine();
    for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const vlscript::Tokens& tokens = tokeniser.tokens();
        if (tokens.empty())
            continue;
        if (tokens[0] == "}")
            break;
        if (tokens.size() != 2)
            continue;
        if (tokens[0] == "race")
        {
            raceName = tokens[1];
            hasRace = true;
        }
        else if (tokens[0] == "class" || tokens[0] == "name")
        {
            className = tokens[1];
            hasClass = true;
        }
        else if (tokens[0] == "instance")
        {
            instance = tokens[1];
            hasInstance = true;
        }
    }
    UtlTokeniserParser messages;
    if (!hasRace)
    {
        messages.errorStream() << "race" << " not specified";
        messages.reportError(tokeniser);
    }
    if (!hasClass)
    {
        messages.errorStream() << "class" << " or " << "name" << " not specified";
        messages.reportError(tokeniser);
    }
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!hasRace || !hasClass || !scenario.raceIsKnown(raceName.view()))
        return nullptr;
    for (VLLogActor* pActor : scenario.raceActors(scenario.raceByName(raceName.view())))
        if (pActor->physicalData().name() == className &&
            (!hasInstance || (pActor->hasInstanceName() && pActor->instanceName() == instance)))
            return pActor;
    return nullptr;
}
} // namespace

VLLogActionRemoveFromPortmanteau::VLLogActionRemoveFromPortmanteau(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

VLLogActionRemoveFromPortmanteau::VLLogActionRemoveFromPortmanteau(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogActionRemoveFromPortmanteau::~VLLogActionRemoveFromPortmanteau() = default;

SimAction* VLLogActionRemoveFromPortmanteau::parse(SimCondition* pCondition, bool enabled,
                                                   UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionRemoveFromPortmanteau(pCondition, enabled);
    vlscript::readBlock(tokeniser, "remove_from_portmanteau", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == "actor")
        {
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->held_.hold(pActor);
        }
        else if (tokens[0] == "ingredient")
            pAction->ingredient_ = vlscript::wordAt(tokens, 1);
    });
    std::ostringstream text;
    text << perClassName() << ' ';
    if (const VLLogActor* pActor = pAction->held_.get())
        text << " actor " << pActor->physicalClassName();
    text << ' ' << pAction->ingredient_;
    vlscript::reportAction(text.str());
    return pAction;
}

void VLLogActionRemoveFromPortmanteau::perform()
{
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(held_.get()))
        pWizard->removeFromPortmanteau(ingredient_.view());
}

bool VLLogActionRemoveFromPortmanteau::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogActionRemoveFromPortmanteau& action)
{
    out << static_cast<const SimAction&>(action) << action.held_.get() << action.ingredient_;
}

void perRead(PerIstream& in, VLLogActionRemoveFromPortmanteau& action)
{
    in >> static_cast<SimAction&>(action) >> action.held_.pointer() >> action.ingredient_;
    VLLogPersistence::instance().registerObserverLink(&action, action.held_.location());
}

VLLogActionUseActor::VLLogActionUseActor(SimCondition* pCondition, bool enabled) : SimAction(pCondition, enabled) {}

VLLogActionUseActor::VLLogActionUseActor(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogActionUseActor::~VLLogActionUseActor() = default;

SimAction* VLLogActionUseActor::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionUseActor(pCondition, enabled);
    vlscript::readBlock(tokeniser, "use_actor", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == "actor")
        {
            VLLogActor* pActor = readUsableActor(tokeniser);
            if (pActor && pActor->isImmobile())
                pAction->held_.hold(pActor);
        }
        else if (tokens[0] == "lock")
            pAction->mode_ = LOCK;
        else if (tokens[0] == "unlock")
            pAction->mode_ = UNLOCK;
    });
    std::ostringstream text;
    text << perClassName() << ' ';
    if (const VLLogActor* pActor = pAction->held_.get())
        text << pActor->clientData() << ' ' << pActor->race() << ' ' << pActor->physicalData().name();
    else
        text << "actor has died/been removed from system.";
    vlscript::reportAction(text.str());
    return pAction;
}

void VLLogActionUseActor::perform()
{
    auto* pActor = dynamic_cast<VLLogImmobileActor*>(held_.get());
    if (!pActor)
        return;
    switch (mode_)
    {
    case USE:
        pActor->use();
        break;
    case LOCK:
        pActor->setLocked(true);
        break;
    case UNLOCK:
        pActor->setLocked(false);
        break;
    }
}

bool VLLogActionUseActor::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    return held_.notified(pSubject, event);
}

void perWrite(PerOstream& out, const VLLogActionUseActor& action)
{
    out << static_cast<const SimAction&>(action) << action.held_.get();
    perWriteRaw(out, static_cast<std::int32_t>(action.mode_));
}

void perRead(PerIstream& in, VLLogActionUseActor& action)
{
    in >> static_cast<SimAction&>(action) >> action.held_.pointer();
    VLLogPersistence::instance().registerObserverLink(&action, action.held_.location());
    std::int32_t mode = 0;
    perReadRaw(in, mode);
    if (!in.failed() && (mode < VLLogActionUseActor::USE || mode > VLLogActionUseActor::UNLOCK))
        in.fail("VLLogActionUseActor: mode out of range");
    action.mode_ = static_cast<VLLogActionUseActor::Mode>(mode);
}
