/*
 * Moves a collectable object between the world and an actor's hands, and keeps its entity,
 * tracker, sight record, store entry and scenario variable in step. placeInWorld builds those
 * parts and removeFromWorld takes them down; pickUp runs the latter after telling the other
 * computers and the derived kind. The world id in the client data is carried across both changes
 * of entity. canBePickedUpBy and isWantedBy answer for an actor looking for something to collect.
 * A read restores the plain state and leaves the placing to the persistence service.
 */
#include "game/logic/actors/handheldobject.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/immobilesight.hpp"
#include "network/network.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <ostream>
#include <string>

namespace
{
// The base of a kind that never asks to be updated.
constexpr double neverDue = 9999999.0;
// A found place nearer than 0.01 leaves the given one as it is.
constexpr float samePlace = 0.0001f;
constexpr float trackerRadius = 12.5f;
constexpr float trackerInnerRadius = 2.0f;
constexpr std::int32_t trackerMode = 1;
constexpr float lineLift = 1.0f;
// Event 1 of the subject with this data: the object left the world.
constexpr std::int32_t leftWorld = 4;

enum VariableState : std::int32_t
{
    LEFT_WORLD = 0,
    IN_WORLD = 1,
    PICKED_UP = 2
};

// The variable's slot in the saved form.
struct SavedVariable
{
    SimMetaVariable* pVariable = nullptr;

    static const char* perClassName() { return "UtlProperty"; }
    friend void perWrite(PerOstream& out, const SavedVariable& saved)
    {
        out << static_cast<const SimMetaVariable*>(saved.pVariable);
    }
    friend void perRead(PerIstream& in, SavedVariable& saved) { in >> saved.pVariable; }
};

struct KindName
{
    const char* name;
    VLLogHandHeldObjectType kind;
};

// Several spellings lead to one kind. The names must stay in upper case, because the lookup raises
// its argument to upper case and then compares exactly.
constexpr std::array<KindName, 10> kindNames{{{"FOOD", FOOD},
                                             {"CAMPAIGN_ARTIFACT", CAMPAIGN_ARTIFACT},
                                             {"CAMPAIGN_ARTEFACT", CAMPAIGN_ARTIFACT},
                                             {"ENCHANTED_ITEM", ENCHANTED_ITEM},
                                             {"MANA_SPRITE", MANA_SPRITE},
                                             {"INGREDIENT_OBJECT", INGREDIENT_OBJECT},
                                             {"INGREDIENT", INGREDIENT_OBJECT},
                                             {"SPELL_INGREDIENT", INGREDIENT_OBJECT},
                                             {"TALISMAN_OBJECT", TALISMAN_OBJECT},
                                             {"TALISMAN", TALISMAN_OBJECT}}};
} // namespace

VLLogHandHeldObject::VLLogHandHeldObject() : SimActor(&VLLogScenario::instance().neutralProcess())
{
    clientData(VLLogScenario::instance().allocateObjectId(this));
}

VLLogHandHeldObject::VLLogHandHeldObject(std::uint32_t worldId) : SimActor(&VLLogScenario::instance().neutralProcess())
{
    // The given id is claimed in the scenario before the object carries it; the default
    // constructor has a new one allocated instead.
    VLLogScenario::instance().reserveActorId(worldId);
    clientData(worldId);
}

VLLogHandHeldObject::VLLogHandHeldObject(PerConstructor) : SimActor(PerConstructor{})
{
}

VLLogHandHeldObject::~VLLogHandHeldObject()
{
    // Leaving the world comes first, because removeFromWorld still uses the id and tells the
    // observers; the id is given back afterwards.
    if (inWorld_)
        removeFromWorld();
    // Client data 0 means there is no id to give back; perRead refuses 0 as an id too.
    if (clientData() != 0)
        VLLogScenario::instance().freeActorId(clientData());
}

double VLLogHandHeldObject::update(const double&, std::uint32_t)
{
    return neverDue;
}

bool VLLogHandHeldObject::isCollectableBy(const VLLogActor&) const
{
    return true;
}

void VLLogHandHeldObject::onPickedUp(VLLogActor&)
{
}

void VLLogHandHeldObject::onPlacedInWorld(const MexTransform3d&)
{
}

bool VLLogHandHeldObject::appealsTo(const VLLogActor&) const
{
    return false;
}

// An object without a variable is normal and the call then does nothing. It is const because the
// variable changes, not the object.
void VLLogHandHeldObject::setVariable(std::int32_t value) const
{
    if (pMetaVariable_)
        pMetaVariable_->value(value);
}

void VLLogHandHeldObject::placeInWorld(const MexTransform3d& transform)
{
    MexTransform3d place(transform);
    const MexPoint3d wanted = place.position();
    MexPoint3d found;
    // When no free place is found, the wanted one is used as it is.
    if (VLLogActorMaker::findFreePosition("dragon", MexPoint2d(wanted.x(), wanted.y()), &found))
    {
        const float dx = found.x() - wanted.x();
        const float dy = found.y() - wanted.y();
        // Compares squared distances, which saves the root. A shift of 0.006 on both axes gives
        // 0.000072 and is ignored; 0.01 on both gives 0.0002 and moves the object.
        if (dx * dx + dy * dy > samePlace)
            place.setPosition(found);
    }
    // The hook hears the final place, after a possible shift, while the object still has no
    // entity.
    onPlacedInWorld(place);
    inWorld_ = true;

    VLLogScenario& scenario = VLLogScenario::instance();
    // Kept aside and set again once the entity is bound, since the destructor, the save and the
    // network messages all take the object's id from the client data.
    const std::uint32_t id = clientData();
    W4dEntity* pModel = VLLogActorMaker::makeEntityOnGround(typeData().name().c_str(), place);
    // A world without a level has no domain for the model: the object stays out of the world.
    if (!pModel)
    {
        inWorld_ = false;
        return;
    }
    pModel->meshInstanceFlag(true, 1);
    entity(pModel);
    clientData(id);
    VLPhysEntityIdRegistry::instance().assignScenarioObjectId(*pModel);

    // The tracker is centred where the model ended up, not on the transform asked for.
    const MexPoint3d at = pModel->globalTransform().position();
    pPlaceTracker_ =
        new VLLogILocalActorsTracker(0, MexPoint2d(at.x(), at.y()), trackerRadius, trackerInnerRadius, trackerMode);
    scenario.worldObjectsStore().add(this);

    // Without navigation there is no sight record: pVisibility_ stays null, and removeFromWorld
    // deletes that without harm.
    if (scenario.hasNavigation())
    {
        pVisibility_ = new NavImmobileSight(pModel, scenario.navigation(), 0);
        pVisibility_->updateSight();
        // The 0 is a filler. With no local race the condition below is already true, so wasSeenBy
        // is not asked and the entity is shown.
        const std::int32_t race = scenario.hasLocalRace() ? scenario.localRace() : 0;
        VLLogNavRaceHandler::showEntity(*pModel, !scenario.hasLocalRace() || pVisibility_->wasSeenBy(race, 0.0));
    }

    // Gives a kind that overrides update one run at its new place. The returned time is dropped
    // and the next update set to 0.0 instead.
    update(0.0, 0);
    setNextUpdateTime(0.0);
    setVariable(IN_WORLD);
}

void VLLogHandHeldObject::pickUp(VLLogActor& actor, bool fromNetwork)
{
    // Told by the computer that drives the picker, or by the host (a client wizard's starting sprites).
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker();
        pBroker && !fromNetwork && inWorld_ &&
        (VLLogNetwork::instance().isLocalRace(actor.race()) || NetNetwork::instance().isHost()))
        pBroker->sendPickedUp(static_cast<std::uint16_t>(actor.clientData()), static_cast<std::uint16_t>(clientData()));
    // Runs while the object may still lie in the world, so a kind can read its place here; after
    // removeFromWorld the entity is gone.
    onPickedUp(actor);
    if (inWorld_)
        removeFromWorld();
    // The replacement is a matter for a scheduled event; this object stays with its holder and is
    // not used again for it.
    if (regenData_.regenerates())
        VLLogEventCreateObject::schedule(regenerationDelay(), regenData_);
    // Has to come last, because removeFromWorld sets the variable to LEFT_WORLD: an object taken
    // from the world passes through 0 and ends at 2.
    setVariable(PICKED_UP);
}

void VLLogHandHeldObject::removeFromWorld()
{
    VLLogScenario::instance().worldObjectsStore().remove(this);
    // The sight record was made on the entity, so it goes before the entity does.
    delete pVisibility_;
    pVisibility_ = nullptr;
    if (W4dEntity* pOwnEntity = pEntity())
    {
        // The subject lets go of the entity before it is deleted, so it does not point at freed
        // memory, and the id is put back for the observers and for a later placing.
        const std::uint32_t id = clientData();
        clearEntity();
        delete pOwnEntity;
        clientData(id);
    }
    delete pPlaceTracker_;
    pPlaceTracker_ = nullptr;
    inWorld_ = false;
    // Told after everything is taken down: an observer that asks finds the object out of the
    // world, with its id still in place.
    notifyObservers(1, leftWorld);
    setVariable(LEFT_WORLD);
}

MexPoint3d VLLogHandHeldObject::position() const
{
    MexPoint3d point;
    W4dSubject::position(&point);
    return point;
}

std::int32_t VLLogHandHeldObject::weight() const
{
    return typeData().weight();
}

// Answers by elimination, with the plain refusals first and the two tests against the surroundings
// last.
bool VLLogHandHeldObject::canBePickedUpBy(VLLogActor& actor) const
{
    // Outside a session this does not apply, so an actor of another race may also pass.
    if (NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(actor.race()))
        return false;
    if (!isCollectableBy(actor))
        return false;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor);
    if (!pMobile || !pMobile->canPickUp(*this) || !inWorld_)
        return false;
    if (pPlaceTracker_ && pPlaceTracker_->isApproachedByRace(actor.race()))
        return false;
    // Reads the entity, which is why inWorld_ had to be tested above.
    const MexPoint3d at = position();
    return VLLogAIHelper::hasClearLineTo(*pMobile, MexPoint3d(at.x(), at.y(), at.z() + lineLift)) &&
           VLLogAIHelper::canStandAt(*pMobile, at);
}

bool VLLogHandHeldObject::isWantedBy(const VLLogActor& actor) const
{
    const VLLogHandHeldObjectType kind = objectType();
    if (kind != FOOD && kind != ENCHANTED_ITEM && kind != MANA_SPRITE)
        return false;
    // An actor that is not mobile, or is not collecting now, falls through to the kind's own wish.
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    if (pMobile && pMobile->collectsObjectsNow())
        return true;
    return appealsTo(actor);
}

bool VLLogHandHeldObject::wasCollectedByRace(std::int32_t race) const
{
    // One bit stands for one race: a stored 9 (8 + 1) means races 3 and 0. The range test comes
    // before the shift, which a negative or too large race would make undefined.
    return race >= 0 && race <= 15 && (collectedByRaces_ & (1u << race)) != 0;
}

void VLLogHandHeldObject::markCollectedByRace(std::int32_t race)
{
    // Marking a race twice changes nothing, as its bit is already set.
    if (race >= 0 && race <= 15)
        collectedByRaces_ = static_cast<std::uint16_t>(collectedByRaces_ | (1u << race));
}

double VLLogHandHeldObject::updateVisibility(bool hidden)
{
    // Without an entity there is nothing to fade, so 0.0 seconds are left.
    if (!pEntity())
        return 0.0;
    return VLLogNavRaceHandler::updateVisibility(*pEntity(), hidden, fadeState_, fadeStartTime_);
}

void VLLogHandHeldObject::parseVariable(const UtlLineTokeniser::Tokens& tokens)
{
    // The word may stand anywhere on the line and its first appearance counts. In "variable
    // relic_taken" the name bound is relic_taken.
    const auto found = std::find(tokens.begin(), tokens.end(), string("variable"));
    if (found == tokens.end() || found + 1 == tokens.end())
        return;
    const string& name = *(found + 1);
    SimManager& manager = SimManager::instance();
    // A variable that exists already is shared and keeps its value here; a missing one is added
    // first, so that the lookup below finds it in both cases.
    if (!manager.isVariableDefined(name))
    {
        manager.pConditionsManager()->variables().add(new SimMetaVariable(name, 0));
        const std::string text =
            std::string("Created a NEW metavariable for the handheld object named ") + name.c_str() + "\n";
        utlReportInformation(text.c_str());
    }
    pMetaVariable_ = manager.variable(name);
    // An object bound after it was placed reads as lying in the world.
    if (inWorld_)
        setVariable(IN_WORLD);
}

VLLogHandHeldObjectType VLLogHandHeldObject::handHeldObjectTypeFromName(std::string_view name)
{
    std::string upper(name);
    // The character goes through unsigned char because toupper is undefined for negative values.
    // "Talisman" becomes "TALISMAN" and gives TALISMAN_OBJECT.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const KindName& entry : kindNames)
        if (upper == entry.name)
            return entry.kind;
    return FOOD;
}

// The order of the fields is the saved format: perRead takes them in the same order, so a change
// here needs the same change there.
void perWrite(PerOstream& out, const VLLogHandHeldObject& object)
{
    out << static_cast<const SimActor&>(object);
    perWriteRaw(out, static_cast<std::uint32_t>(object.clientData()));
    out << object.inWorld_;
    // The flag just written tells the reader whether a transform follows. Outside the world there
    // is no entity to take one from.
    if (object.inWorld_)
    {
        const MexTransform3d& place = object.pEntity()->globalTransform();
        place.perWriteData(out);
    }
    out << SavedVariable{object.pMetaVariable_};
    out << object.noScore_ << object.quietPickUp_ << object.collectedByRaces_ << object.regenData_;
}

// The id, the place and the variable are read into locals and taken up once the whole form has
// been read and the id checked, so a failed read claims nothing in the scenario.
void perRead(PerIstream& in, VLLogHandHeldObject& object)
{
    in >> static_cast<SimActor&>(object);
    std::uint32_t worldId = 0;
    perReadRaw(in, worldId);
    bool inWorld = false;
    in >> inWorld;
    MexTransform3d place;
    // After a failure the flag cannot be relied on, so no transform is read on its word.
    if (inWorld && !in.failed())
        place.perReadData(in);
    SavedVariable saved;
    in >> saved >> object.noScore_ >> object.quietPickUp_ >> object.collectedByRaces_ >> object.regenData_;
    if (in.failed())
        return;
    VLLogScenario& scenario = VLLogScenario::instance();
    // The limit itself is excluded: with a limit of 1000, ids 1 to 999 pass while 0 and 1000 fail
    // the read.
    if (worldId == 0 || worldId >= scenario.actorIdLimit())
    {
        in.fail("a saved hand-held object's world id " + std::to_string(worldId) + " is 0 or past the limit");
        return;
    }
    scenario.reserveActorId(worldId);
    object.clientData(worldId);
    object.pMetaVariable_ = saved.pVariable;
    // Stays false until placeInWorld runs, even for an object saved in the world: it has no entity
    // yet, and the destructor would otherwise try to take it out.
    object.inWorld_ = false;
    // The id is set by now, which the later placeInWorld needs, as it carries the client data over
    // to the new entity.
    if (inWorld)
        VLLogPersistence::instance().registerHandHeldPlacement(&object, place);
}

std::ostream& operator<<(std::ostream& out, const VLLogHandHeldObject& object)
{
    const void* pAddress = &object;
    return out << "VLLogHandHeldObject " << pAddress << " start\n"
               << "VLLogHandHeldObject " << pAddress << " end\n";
}
