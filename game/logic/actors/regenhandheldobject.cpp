/*
 * Turns a scenario line or a saved record into a hand-held object on the map, and tries again
 * later when no free place is found. A parsed or read record holds kind, name, position and
 * timing; creating from it picks a place, draws a name if none is fixed, makes the object and
 * hands it the record. The event carries its own copy of the record, runs the same creation at its
 * simulation time and schedules a successor only when placing failed. Places of power share their
 * obstacle state with the placement search, which switches it on and then off.
 */
#include "game/logic/actors/regenhandheldobject.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/ingredientobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/talismanobject.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scenarioreading.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/data/ingredientdata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "terrain/levelingame.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string_view>

namespace
{
// A kind that a rate of 0 stops comes back after this long.
constexpr double neverAgain = 10000000.0;
// The rate of a kind outside the table.
constexpr double otherKindRate = 50.0;
// Random points tried anywhere in the level when the wanted one has no free place near it.
constexpr int placeTries = 100;
// The share of the level, about its centre, that those points are drawn from.
constexpr double searchShare = 0.9;

// One generator for the whole run, its seed through the recorder on first use.
MexBasicRandom& placementRandom()
{
    static MexBasicRandom random;
    return random;
}

// Scales a draw by the generator's range. Both operands are cast to double first, since an integer
// division would drop the fraction.
double unitDraw()
{
    return static_cast<double>(placementRandom().next()) / static_cast<double>(MexBasicRandom::range());
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// An index past the end gives a static empty string, so a short line can be parsed without bounds
// checks at each call, and the returned reference outlives the function.
const string& tokenAt(const UtlLineTokeniser::Tokens& tokens, std::size_t index)
{
    static const string none;
    return index < tokens.size() ? tokens[index] : none;
}

// Every place of power's obstacle on or off.
void switchPlaceObstacles(bool on)
{
    for (VLLogPlaceOfPower* pPlace : VLLogScenarioImpl::instance().placesOfPower())
        pPlace->setObstacleEnabled(on);
}

// Gives an empty name for mana sprites, whose creation takes no name, for kinds outside the
// enumeration, and when the ingredient selection comes back empty.
string randomName(VLLogHandHeldObjectType kind)
{
    const VLPhysHandHeldObjectDataStore& store = VLPhysHandHeldObjectDataStore::instance();
    switch (kind)
    {
    case FOOD:
        return store.randomFoodName();
    case CAMPAIGN_ARTIFACT:
        return store.randomCampaignArtifactName();
    case ENCHANTED_ITEM:
        return store.randomEnchantedItemName();
    case TALISMAN_OBJECT:
        return store.randomTalismanName();
    case INGREDIENT_OBJECT:
    {
        const ctl_vector<string> names = VLPhysIngredientDataStore::instance().randomSelection(1);
        return names.empty() ? string() : names.front();
    }
    default:
        return string();
    }
}
} // namespace

// Asks the store that belongs to the kind. A mana sprite accepts whatever name it is given because
// its creation ignores it; a value outside the six kinds answers false.
bool vlLogIsHandHeldObjectType(VLLogHandHeldObjectType kind, std::string_view name)
{
    const VLPhysHandHeldObjectDataStore& store = VLPhysHandHeldObjectDataStore::instance();
    switch (kind)
    {
    case FOOD:
        return store.isFood(name);
    case CAMPAIGN_ARTIFACT:
        return store.isCampaignArtifact(name);
    case ENCHANTED_ITEM:
        return store.isEnchantedItem(name);
    case MANA_SPRITE:
        return true;
    case INGREDIENT_OBJECT:
        return VLPhysIngredientDataStore::instance().isIngredient(name);
    case TALISMAN_OBJECT:
        return store.isTalisman(name);
    }
    return false;
}

// Null for a kind outside the six; the name is not used for a mana sprite.
VLLogHandHeldObject* vlLogCreateHandHeldObject(VLLogHandHeldObjectType kind, std::string_view name,
                                               const MexTransform3d& transform)
{
    switch (kind)
    {
    case FOOD:
        return VLLogActorMaker::createFood(name, transform);
    case CAMPAIGN_ARTIFACT:
        return VLLogActorMaker::createCampaignArtifact(name, transform);
    case ENCHANTED_ITEM:
        return VLLogActorMaker::createEnchantedItem(name, transform);
    case MANA_SPRITE:
        return VLLogActorMaker::createManaSprite(transform, false, false);
    case INGREDIENT_OBJECT:
        return VLLogActorMaker::createIngredient(name, transform);
    case TALISMAN_OBJECT:
        return VLLogActorMaker::createTalisman(name, transform);
    }
    return nullptr;
}

// Token 0 is the kind. A named kind has its name at 1 and its coordinates at 3 and 4; a mana
// sprite has no name, so its coordinates move down to 2 and 3. The options count only after the
// word "regen".
VLLogRegenHandHeldObjectI VLLogRegenHandHeldObjectI::parse(const UtlLineTokeniser::Tokens& tokens)
{
    VLLogRegenHandHeldObjectI record;
    record.objectType_ = VLLogHandHeldObject::handHeldObjectTypeFromName(tokenAt(tokens, 0).view());
    const bool sprite = record.objectType_ == MANA_SPRITE;
    const std::size_t xAt = sprite ? 2 : 3;
    record.position_ = MexPoint3d(static_cast<float>(vlLogScenarioNumber(tokenAt(tokens, xAt))),
                                  static_cast<float>(vlLogScenarioNumber(tokenAt(tokens, xAt + 1))), 0.0f);
    if (!sprite)
        record.objectName_ = tokenAt(tokens, 1);

    const auto regen = std::find(tokens.begin(), tokens.end(), string("regen"));
    record.regenerates_ = regen != tokens.end();
    if (!record.regenerates_)
        return record;
    // The options may come in any order, and unknown words are passed over. A "radius" or "time"
    // as the last token has no value and is ignored; otherwise the extra step of the iterator
    // consumes the value, so that it is not read as an option itself.
    for (auto at = regen + 1; at != tokens.end(); ++at)
    {
        const bool hasValue = at + 1 != tokens.end();
        if (*at == "random_location")
            record.randomLocation_ = true;
        else if (*at == "any_type")
            record.objectName_ = string();
        else if (*at == "radius" && hasValue)
            record.radius_ = static_cast<float>(vlLogScenarioNumber(*++at));
        else if (*at == "time" && hasValue)
            record.delay_ = vlLogScenarioNumber(*++at);
    }
    return record;
}

// Single-player games use the record's delay as it stands; other game types stretch or shorten it
// by the rate that the game data hold for the kind.
double VLLogRegenHandHeldObjectI::regenerationDelay() const
{
    const VLLogGameData& game = VLLogScenarioImpl::instance().gameData();
    if (game.gameType() == VLLogGameType::SINGLE_PLAYER_GAME)
        return delay_;
    double rate = otherKindRate;
    switch (objectType_)
    {
    case FOOD:
        rate = game.food_;
        break;
    case MANA_SPRITE:
        rate = game.manaSprites_;
        break;
    case CAMPAIGN_ARTIFACT:
    case ENCHANTED_ITEM:
    case INGREDIENT_OBJECT:
    case TALISMAN_OBJECT:
        rate = game.enchantedItems_;
        break;
    }
    // Zero needs its own case: the formula below would merely double the delay.
    if (rate == 0.0)
        return neverAgain;
    // A rate of 100 keeps the delay, a lower one lengthens it: with a delay of 60, a rate of 50
    // gives 60 + 60 * 0.5 = 90, and a rate of 150 gives 30.
    return delay_ + delay_ * (1.0 - rate / 100.0);
}

// A random location takes precedence over the radius. The chosen point is tried first, then up to
// placeTries points elsewhere; false means that all of them failed.
bool VLLogRegenHandHeldObjectI::findPlace(MexPoint3d& place) const
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    place = position_;
    if (randomLocation_)
        place = scenario.findPlacement(0, string("dragon"));
    else if (radius_ > 0.0f)
    {
        // The draw covers a square, not a circle: with x 100 and radius 10, x falls between 90 and
        // 110, and y is drawn on its own, so a corner lies further off than the radius.
        const double x = place.x() - radius_ + 2.0 * radius_ * unitDraw();
        const double y = place.y() - radius_ + 2.0 * radius_ * unitDraw();
        place = MexPoint3d(static_cast<float>(x), static_cast<float>(y), place.z());
    }

    const LevelInGame* pLevel = scenario.gameData().level();
    const double width = pLevel ? pLevel->xLength() : 0.0;
    const double depth = pLevel ? pLevel->yLength() : 0.0;
    // A draw near the edge can leave the level: x 5 with radius 20 may give -15, which becomes 0.
    // Without a level both lengths are 0 and the point ends at the origin.
    place = MexPoint3d(static_cast<float>(std::clamp(static_cast<double>(place.x()), 0.0, width)),
                       static_cast<float>(std::clamp(static_cast<double>(place.y()), 0.0, depth)), place.z());

    // No object lands on a place of power.
    switchPlaceObstacles(true);
    MexPoint2d wanted(place.x(), place.y());
    bool found = VLLogActorMaker::findFreePosition("dragon", wanted, &place);
    for (int attempt = 0; !found && attempt < placeTries; ++attempt)
    {
        // Keeps the draw clear of the borders: for a width of 1000 it is 500 - 450 + 900 * draw,
        // so from 50 to 950.
        const double x = width / 2.0 - searchShare / 2.0 * width + searchShare * width * unitDraw();
        const double y = depth / 2.0 - searchShare / 2.0 * depth + searchShare * depth * unitDraw();
        wanted = MexPoint2d(static_cast<float>(x), static_cast<float>(y));
        found = VLLogActorMaker::findFreePosition("dragon", wanted, &place);
    }
    // Reached whether or not a place was found. An early return added above would leave the
    // obstacles on.
    switchPlaceObstacles(false);
    return found;
}

VLLogHandHeldObject* VLLogRegenHandHeldObjectI::createObject() const
{
    bool noPlace = false;
    return createObject(noPlace);
}

// Null has two meanings, which noPlace tells apart: true when no free place was found and a later
// try may succeed, false when the kind is invalid or the maker returned nothing.
VLLogHandHeldObject* VLLogRegenHandHeldObjectI::createObject(bool& noPlace) const
{
    noPlace = false;
    // Relies on FOOD and TALISMAN_OBJECT being the lowest and highest kinds. Reading a save casts
    // the stored number unchecked, so this is where a foreign value is stopped.
    if (objectType_ < FOOD || objectType_ > TALISMAN_OBJECT)
        return nullptr;
    MexPoint3d place;
    if (!findPlace(place))
    {
        noPlace = true;
        return nullptr;
    }
    // The drawn name stays local and the record keeps its empty one, so each later creation from
    // it draws afresh.
    const string name = objectName_.empty() ? randomName(objectType_) : objectName_;
    VLLogHandHeldObject* pObject = vlLogCreateHandHeldObject(objectType_, name.view(), MexTransform3d(place));
    if (pObject)
        pObject->setRegenData(*this);
    return pObject;
}

// The kind goes last, as a 32-bit integer; perRead takes the fields in this same order, so the two
// must change together.
void perWrite(PerOstream& out, const VLLogRegenHandHeldObjectI& record)
{
    out << record.regenerates_ << record.position_ << record.radius_ << record.randomLocation_ << record.objectName_
        << record.delay_ << static_cast<std::int32_t>(record.objectType_);
}

void perRead(PerIstream& in, VLLogRegenHandHeldObjectI& record)
{
    std::int32_t kind = 0;
    in >> record.regenerates_ >> record.position_ >> record.radius_ >> record.randomLocation_ >> record.objectName_ >>
        record.delay_ >> kind;
    if (in.failed())
        return;
    // A kind outside the six makes nothing when its time comes; a delay must be a number.
    if (!std::isfinite(record.delay_) || !std::isfinite(record.radius_))
    {
        in.fail("a saved regeneration record's delay or radius is not a number");
        return;
    }
    record.objectType_ = static_cast<VLLogHandHeldObjectType>(kind);
}

// The event pointer given to the manager takes ownership; the returned raw pointer does not own
// the event.
VLLogEventCreateObject* VLLogEventCreateObject::schedule(double delay, const VLLogRegenHandHeldObjectI& record)
{
    auto* pEvent = new VLLogEventCreateObject(delay, record);
    SimManager::instance().add(SimDiscreteEvent::Ptr(pEvent));
    return pEvent;
}

// Takes a delay relative to now and gives the base an absolute simulation time. The record is
// copied, so the caller's may go away before the event runs.
VLLogEventCreateObject::VLLogEventCreateObject(double delay, const VLLogRegenHandHeldObjectI& record)
    : SimDiscreteEvent(simulationNow() + delay), record_(record)
{
}

VLLogEventCreateObject::VLLogEventCreateObject(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}

// Only a failed placement is retried, as a new event with the delay worked out again from the game
// data. An invalid kind ends here, since trying again could not help.
void VLLogEventCreateObject::execute()
{
    bool noPlace = false;
    record_.createObject(noPlace);
    if (noPlace)
        schedule(record_.regenerationDelay(), record_);
}

void VLLogEventCreateObject::print(std::ostream& out) const
{
    out << "VLLogEventCreateObject at " << time() << '\n';
}

void perWrite(PerOstream& out, const VLLogEventCreateObject& event)
{
    out << static_cast<const SimDiscreteEvent&>(event) << event.record_;
}

void perRead(PerIstream& in, VLLogEventCreateObject& event)
{
    in >> static_cast<SimDiscreteEvent&>(event) >> event.record_;
}
