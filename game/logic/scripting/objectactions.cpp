/*
 * Holds four scenario actions that make hand-held objects, move them between actors, take
 * ingredients from a wizard, and use or lock immobile actors. Each is filled by its parse from a
 * script block, acts in perform, and is saved and restored by a perWrite and perRead pair whose
 * field order must agree. Actors are kept in holders that are told of events through beNotified,
 * so an actor found at parse time may be gone when perform runs, and perform tests for that.
 * Restored actor pointers are registered as observer links in perRead.
 */
#include "game/logic/scripting/objectactions.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/ingredientobject.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/talismanobject.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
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
    // Stops at the closing brace or at the end of the input, so a block left open cannot loop for
    // ever.
    for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const vlscript::Tokens& tokens = tokeniser.tokens();
        if (tokens.empty())
            continue;
        if (tokens[0] == "}")
            break;
        // A line counts when it has exactly two words; the rest, such as an instance name written
        // as two words, are passed over.
        if (tokens.size() != 2)
            continue;
        if (tokens[0] == "race")
        {
            raceName = tokens[1];
            hasRace = true;
        }
        else if (tokens[0] == "class" || tokens[0] == "name")
        {
            // "class" and "name" fill the same field, so the later line wins when both are given.
            className = tokens[1];
            hasClass = true;
        }
        else if (tokens[0] == "instance")
        {
            instance = tokens[1];
            hasInstance = true;
        }
    }
    // The two tests are separate, so a block lacking both attributes gets both messages before
    // null is returned.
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
    // The race must be known before raceByName is asked for it below. An unknown race gives null
    // without a message from here.
    if (!hasRace || !hasClass || !scenario.raceIsKnown(raceName.view()))
        return nullptr;
    // The order of the race's list decides between actors of one class. With an instance given, an
    // actor without an instance name is passed over; without one, the first actor of the class is
    // taken, named or not.
    for (VLLogActor* pActor : scenario.raceActors(scenario.raceByName(raceName.view())))
        if (pActor->physicalData().name() == className &&
            (!hasInstance || (pActor->hasInstanceName() && pActor->instanceName() == instance)))
            return pActor;
    return nullptr;
}
} // namespace

namespace
{
MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d point;
    actor.position(&point);
    return point;
}

// AT_LOCATION comes from the default branch, which also gives a text for a value outside the enum.
const char* placementName(VLLogActionCreateHandHeldObject::Placement placement)
{
    switch (placement)
    {
    case VLLogActionCreateHandHeldObject::NEAR_ACTOR:
        return "NEAR_ACTOR";
    case VLLogActionCreateHandHeldObject::GIVE_TO_ACTOR:
        return "GIVE_TO_ACTOR";
    default:
        return "AT_LOCATION";
    }
}

// The first object of the list whose kind's record bears the name; null when none.
template <class List>
auto firstNamed(const List& objects, const string& name) -> typename List::value_type
{
    // Compares the name in the kind's record, not a name of the single object, so two objects of
    // one kind are told apart by list order alone. Null entries are skipped.
    for (auto* pObject : objects)
        if (pObject && pObject->typeData().name() == name)
            return pObject;
    return nullptr;
}
} // namespace

VLLogActionCreateHandHeldObject::VLLogActionCreateHandHeldObject(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

// Leaves the members at their defaults for perRead to fill.
VLLogActionCreateHandHeldObject::VLLogActionCreateHandHeldObject(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogActionCreateHandHeldObject::~VLLogActionCreateHandHeldObject() = default;

// Gives back an action whatever the block contains. Of the position, near and give_to lines the
// last one read sets the placement, while the actors and the point from the earlier lines stay
// stored.
SimAction* VLLogActionCreateHandHeldObject::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionCreateHandHeldObject(pCondition, enabled);
    vlscript::readBlock(tokeniser, "create_object", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "type")
        {
            pAction->kind_ = VLLogHandHeldObject::handHeldObjectTypeFromName(vlscript::wordAt(tokens, 1).view());
            // For a mana sprite the name stays "undefined object" unless an earlier type line set
            // one; perform makes the sprite without a name.
            if (pAction->kind_ != MANA_SPRITE)
                pAction->objectName_ = vlscript::wordAt(tokens, 2);
        }
        else if (word == "position")
        {
            // The coordinate of a missing word is atof's 0; z stays.
            pAction->position_.setX(static_cast<float>(vlscript::realAt(tokens, 1)));
            pAction->position_.setY(static_cast<float>(vlscript::realAt(tokens, 2)));
            // A later position line overrides an earlier near or give_to as the placement, though
            // the actor stays held.
            pAction->placement_ = AT_LOCATION;
        }
        else if (word == "near_to" || word == "near")
        {
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->near_.hold(pActor);
            // Set even when the actor was not found. perform then finds no actor in the holder and
            // falls back to position_.
            pAction->placement_ = NEAR_ACTOR;
        }
        else if (word == "give_to")
        {
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->giveTo_.hold(pActor);
            pAction->placement_ = GIVE_TO_ACTOR;
        }
        else if (word == "variable")
        {
            // The variable is looked up now, not when the action runs, so it has to be defined
            // before this block is read; otherwise pVariable_ stays null.
            const string name = vlscript::wordAt(tokens, 1);
            if (SimManager::instance().isVariableDefined(name))
                pAction->pVariable_ = SimManager::instance().variable(name);
        }
        else if (word == "suppress_pick_up_animation")
            pAction->suppressPickUp_ = true;
    });
    return pAction;
}

// Chooses the place, makes the object there, sets it up and, for give_to, lets the receiver pick
// it up. The object exists in the world first and is handed over afterwards.
void VLLogActionCreateHandHeldObject::perform()
{
    // A session's client would make a second object beside the host's.
    if (!vlscript::ownsWorld())
        return;
    // Null for AT_LOCATION and also when the actor of the chosen placement is not held; position_
    // is used in both cases.
    const VLLogActor* pPlacing =
        placement_ == NEAR_ACTOR ? near_.get() : (placement_ == GIVE_TO_ACTOR ? giveTo_.get() : nullptr);
    MexPoint3d place = position_;
    if (pPlacing)
    {
        // The class name is what the search for free ground is given; an actor that cannot move is
        // replaced by "dragon" for this purpose.
        const string className = pPlacing->isMobile() ? pPlacing->physicalData().name() : string("dragon");
        place = positionOf(*pPlacing);
        MexPoint3d free;
        // When no free position is found, the object is made at the actor's own position.
        if (VLLogActorMaker::findFreePosition(className.view(), MexPoint2d(place.x(), place.y()), &free))
            place = free;
    }
    const MexTransform3d transform(place);
    VLLogHandHeldObject* pObject = nullptr;
    // A kind with no case here leaves pObject null, and the action ends without making anything.
    switch (kind_)
    {
    case FOOD:
        pObject = VLLogActorMaker::createFood(objectName_.view(), transform);
        break;
    case CAMPAIGN_ARTIFACT:
        pObject = VLLogActorMaker::createCampaignArtifact(objectName_.view(), transform);
        break;
    case ENCHANTED_ITEM:
        pObject = VLLogActorMaker::createEnchantedItem(objectName_.view(), transform);
        break;
    case MANA_SPRITE:
        pObject = VLLogActorMaker::createManaSprite(transform, false, false);
        break;
    case INGREDIENT_OBJECT:
        pObject = VLLogActorMaker::createIngredient(objectName_.view(), transform);
        break;
    case TALISMAN_OBJECT:
        pObject = VLLogActorMaker::createTalisman(objectName_.view(), transform);
        break;
    }
    if (!pObject)
        return;
    // pVariable_ is passed on as it is, null when the block gave no defined variable.
    pObject->bindVariable(pVariable_);
    // Has to come before pickUp below, or the hand-over would run without the flag.
    pObject->setQuietPickUp(suppressPickUp_);
    VLLogActor* pReceiver = placement_ == GIVE_TO_ACTOR ? giveTo_.get() : nullptr;
    // A receiver that cannot collect the object leaves it lying at the place found beside it.
    if (pReceiver && pObject->isCollectableBy(*pReceiver))
        pObject->pickUp(*pReceiver, false);
}

// Turns a deleted actor into a fixed place. If the near actor dies at (10, 20), the object is
// later made at that point, with the placement changed to AT_LOCATION.
bool VLLogActionCreateHandHeldObject::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Runs before the holders are notified below, because the position must be read while they
    // still hold the actor. Event 0 is the one treated as deletion.
    for (const VLLogActor* pHeld : {near_.get(), giveTo_.get()})
        if (event == 0 && pHeld && pSubject == static_cast<const W4dSubject*>(pHeld))
        {
            placement_ = AT_LOCATION;
            position_ = positionOf(*pHeld);
        }
    // Both holders are told before the answers are joined. Joining the calls directly with &&
    // would skip the second whenever the first gave false, and both may hold the same actor.
    const bool keepNear = near_.notified(pSubject, event);
    const bool keepGiveTo = giveTo_.notified(pSubject, event);
    return keepNear && keepGiveTo;
}

// An actor no longer held drops out of the text, and the kind is printed as its number. The base
// action's text comes last.
void VLLogActionCreateHandHeldObject::print(std::ostream& out) const
{
    out << perClassName() << ' ' << placementName(placement_);
    if (const VLLogActor* pNear = near_.get())
        out << " near actor " << pNear->physicalClassName();
    if (const VLLogActor* pGiveTo = giveTo_.get())
        out << " give to actor " << pGiveTo->physicalClassName();
    out << " position " << position_ << ' ' << kind_ << ' ' << objectName_;
    if (pVariable_)
        out << ' ' << pVariable_->name();
    if (suppressPickUp_)
        out << " pick_up animation suppressed";
    SimAction::print(out);
}

// Fields are written in the order perRead takes them; a change to one needs the same change in the
// other, and makes older saves unreadable.
void perWrite(PerOstream& out, const VLLogActionCreateHandHeldObject& action)
{
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, static_cast<std::int32_t>(action.placement_));
    out << action.objectName_;
    perWriteRaw(out, action.kind_);
    out << action.position_ << action.near_.get() << action.giveTo_.get()
        << static_cast<const SimMetaVariable*>(action.pVariable_) << action.suppressPickUp_;
}

void perRead(PerIstream& in, VLLogActionCreateHandHeldObject& action)
{
    in >> static_cast<SimAction&>(action);
    std::int32_t placement = 0;
    perReadRaw(in, placement);
    // Tested as an integer before the cast, so that an unknown placement fails the read. An
    // earlier failure is not overwritten.
    if (!in.failed() && (placement < VLLogActionCreateHandHeldObject::AT_LOCATION ||
                         placement > VLLogActionCreateHandHeldObject::GIVE_TO_ACTOR))
        in.fail("VLLogActionCreateHandHeldObject: placement out of range");
    action.placement_ = static_cast<VLLogActionCreateHandHeldObject::Placement>(placement);
    in >> action.objectName_;
    perReadRaw(in, action.kind_);
    // kind_ is a plain integer and has already been filled at this point; the test relies on FOOD
    // being the lowest kind and TALISMAN_OBJECT the highest.
    if (!in.failed() && (action.kind_ < FOOD || action.kind_ > TALISMAN_OBJECT))
        in.fail("VLLogActionCreateHandHeldObject: object kind out of range");
    in >> action.position_ >> action.near_.pointer() >> action.giveTo_.pointer() >> action.pVariable_ >>
        action.suppressPickUp_;
    // Both pointers were read directly into the holders without hold(), so each needs its own link
    // to this action.
    VLLogPersistence::instance().registerObserverLink(&action, action.near_.location());
    VLLogPersistence::instance().registerObserverLink(&action, action.giveTo_.location());
}

VLLogActionInventoryTransferOwnership::VLLogActionInventoryTransferOwnership(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

VLLogActionInventoryTransferOwnership::VLLogActionInventoryTransferOwnership(PerConstructor)
    : SimAction(PerConstructor{})
{
}

VLLogActionInventoryTransferOwnership::~VLLogActionInventoryTransferOwnership() = default;

// Gives back an action even when an actor or the name is missing; with either actor missing,
// perform does nothing. The finished text is reported once the whole block has been read.
SimAction* VLLogActionInventoryTransferOwnership::parse(SimCondition* pCondition, bool enabled,
                                                        UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionInventoryTransferOwnership(pCondition, enabled);
    vlscript::readBlock(tokeniser, "transfer_ownership", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        // Here the word after "type" is the object's name, while in create_object it is the kind
        // and the name follows it.
        if (word == "type")
            pAction->objectName_ = vlscript::wordAt(tokens, 1);
        else if (word == "from")
        {
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->from_.hold(pActor);
        }
        else if (word == "give_to")
        {
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->giveTo_.hold(pActor);
        }
    });
    std::ostringstream text;
    pAction->reportText(text);
    vlscript::reportAction(text.str());
    return pAction;
}

// Looks the objects up when it runs, so something the giver gained after the script was read can
// be passed on too. It can move two objects, one from each list, when both bear the name.
void VLLogActionInventoryTransferOwnership::perform()
{
    VLLogActor* pFrom = from_.get();
    VLLogActor* pTo = giveTo_.get();
    if (!pFrom || !pTo)
        return;
    // Records whether the usable object went over, so that the second object can be made quiet and
    // the pick-up shown for at most one of them.
    bool given = false;
    VLLogInventory& inventory = pFrom->inventory();
    if (VLLogUseableInventoryObject* pObject = firstNamed(inventory.useableObjects(), objectName_))
    {
        // Writes false here, which also clears a quiet flag the object may have kept from
        // create_object. The flag is set before giveTo so that it applies to this hand-over.
        pObject->setQuietPickUp(given);
        given = true;
        pObject->giveTo(*pTo);
    }
    // Quiet if a usable object has just been given. If the giver had only a non-usable one, given
    // is still false and its pick-up is shown.
    if (VLLogNonUseableInventoryObject* pObject = firstNamed(inventory.nonUseableObjects(), objectName_))
    {
        pObject->setQuietPickUp(given);
        pObject->giveTo(*pTo);
    }
}

bool VLLogActionInventoryTransferOwnership::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Both calls are made whatever the first returns, since one actor can be giver and receiver at
    // once.
    const bool keepFrom = from_.notified(pSubject, event);
    const bool keepGiveTo = giveTo_.notified(pSubject, event);
    return keepFrom && keepGiveTo;
}

// Shared by parse, for its report, and by print, which adds the base action's text. An actor that
// is gone is simply left out.
void VLLogActionInventoryTransferOwnership::reportText(std::ostream& out) const
{
    out << perClassName() << ' ';
    if (const VLLogActor* pFrom = from_.get())
        out << " from actor " << pFrom->physicalClassName();
    if (const VLLogActor* pTo = giveTo_.get())
        out << " give to actor " << pTo->physicalClassName();
    out << ' ' << objectName_;
}

void VLLogActionInventoryTransferOwnership::print(std::ostream& out) const
{
    reportText(out);
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLLogActionInventoryTransferOwnership& action)
{
    out << static_cast<const SimAction&>(action) << action.objectName_ << action.from_.get() << action.giveTo_.get();
}

void perRead(PerIstream& in, VLLogActionInventoryTransferOwnership& action)
{
    in >> static_cast<SimAction&>(action) >> action.objectName_ >> action.from_.pointer() >> action.giveTo_.pointer();
    // Registers the giver and the receiver separately, as either can be deleted without the other.
    VLLogPersistence::instance().registerObserverLink(&action, action.from_.location());
    VLLogPersistence::instance().registerObserverLink(&action, action.giveTo_.location());
}

VLLogActionRemoveFromPortmanteau::VLLogActionRemoveFromPortmanteau(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

VLLogActionRemoveFromPortmanteau::VLLogActionRemoveFromPortmanteau(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogActionRemoveFromPortmanteau::~VLLogActionRemoveFromPortmanteau() = default;

// Accepts an actor of any sort; whether it is a wizard is decided in perform. A block without an
// ingredient line leaves the name empty.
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
    // dynamic_cast gives null for a null pointer as well as for an actor of another type, so this
    // one test covers a missing actor and one that is no wizard.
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

// Reads its actor with readUsableActor, which knows the instance name, instead of the reader the
// other actions use. Without a lock or unlock line the mode stays USE, and with both the later one
// decides.
SimAction* VLLogActionUseActor::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionUseActor(pCondition, enabled);
    vlscript::readBlock(tokeniser, "use_actor", [&](const vlscript::Tokens& tokens) {
        if (tokens[0] == "actor")
        {
            VLLogActor* pActor = readUsableActor(tokeniser);
            // A mobile actor is not held. The report below then gives the same text as for an
            // actor that has died, and perform does nothing.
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
    // Null when the actor is gone or is not an immobile one, and the action ends.
    auto* pActor = dynamic_cast<VLLogImmobileActor*>(held_.get());
    if (!pActor)
        return;
    switch (mode_)
    {
    case USE:
        // Used where the world is owned, which tells the other computers.
        if (vlscript::ownsWorld())
            pActor->use();
        break;
    case LOCK:
        // Locking and unlocking are not tied to owning the world, unlike use above; they are done
        // wherever the action runs.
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
    // The pointer goes first and the mode after it as 4 raw bytes, matching the order in perRead.
    out << static_cast<const SimAction&>(action) << action.held_.get();
    perWriteRaw(out, static_cast<std::int32_t>(action.mode_));
}

void perRead(PerIstream& in, VLLogActionUseActor& action)
{
    in >> static_cast<SimAction&>(action) >> action.held_.pointer();
    // The link depends on the pointer alone, so it can be registered before the mode is read.
    VLLogPersistence::instance().registerObserverLink(&action, action.held_.location());
    std::int32_t mode = 0;
    perReadRaw(in, mode);
    // Rejects a mode outside USE to UNLOCK. The value is stored all the same, but it matches no
    // case in perform's switch.
    if (!in.failed() && (mode < VLLogActionUseActor::USE || mode > VLLogActionUseActor::UNLOCK))
        in.fail("VLLogActionUseActor: mode out of range");
    action.mode_ = static_cast<VLLogActionUseActor::Mode>(mode);
}
