// Who may change what: one row for each logic message type that changes an actor, a race or the
// world. From the sender its layout names (the driver of the race it acts for, the host, or the
// player whose casters could have done it) it takes effect; the same message from a rogue player
// that drives race 2, which neither the message's race is nor hosts, is dropped and counted, and
// nothing else in the world changes. The world: the demo level, hosted here; this computer drives
// race 1, the client race 3 (a wizard that knows heal and raise dead, goblins, a shifter, a tower,
// a shrine), the rogue race 2 (no actors); a corpse, a place of power, food and mana sprites.

#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchantment.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/creationmessages.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/spellmessages.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/classdata.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using logictest::Bytes;
using logictest::bytesOf;
using T = VLLogMessageType;

namespace
{
// Builds one hosted world and feeds it hand-made messages under three player ids: the host, the
// client that drives race 3, and the rogue. Small encoders make the bytes, the fixture sets up the
// actors that the messages name, and a text snapshot of the world shows whether anything moved.
// The large test walks a table whose rows share that world, so each row starts from what the
// earlier ones left. The smaller tests each take a fresh world and look at hit points: how far
// another computer's word on damage, healing and fire counts.
constexpr std::uint16_t wizard3 = 2902;
constexpr std::uint16_t goblin3 = 601;
constexpr std::uint16_t victim3 = 602;
constexpr std::uint16_t shifter3 = 603;
constexpr std::uint16_t bat3 = 604;
constexpr std::uint16_t goblin1 = 5;
constexpr std::uint16_t tower3 = 2950;
constexpr std::uint16_t shrine3 = 2951;
// Set by hand on the corpse's entity in SetUp, as no actor dies to leave this corpse.
constexpr std::uint16_t corpseId = 3333;
// Not assigned in this code: SetUp asserts that the place has this id once it is registered at 0.
constexpr std::uint16_t placeId = 7000;

// Looks the index up by name, so the tests don't depend on the order of the spell data. The result
// is used unchecked, so the name must exist in the demo data.
std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// For message types whose body is nothing but 16-bit fields, written in the order given. Object
// ids are 32 bits wide, so callers cast them: a braced list does not accept a narrowing
// conversion.
Bytes fields(T type, std::initializer_list<std::uint16_t> values)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, type);
    for (const std::uint16_t value : values)
        out.u16(value);
    return bytesOf(out);
}

// For the types that carry one actor and one number. Rows such as the death or the damaged form
// give no number, and 0 is sent.
Bytes value(T type, std::uint32_t id, std::int32_t number = 0)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorValue(buffer, type, {id, number}));
}

// Requests pass 0 as the id because the asker does not know which id the new actor will get; their
// rows therefore count the race's actors. Messages that report a creation name the id, and their
// rows look for it.
Bytes creation(T type, std::uint32_t id, std::int32_t race, const char* className)
{
    VLLogActorCreationRecord record;
    record.id = id;
    record.className = className;
    record.race = race;
    record.transform = MexTransform3d(MexPoint3d(18.0f, 4.0f, 0.0f));
    record.hitPoints = record.maxHitPoints = 30;
    record.mana = record.maxMana = 30;
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorCreation(buffer, type, record));
}

Bytes placement(T type, std::uint32_t id, const char* name)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteObjectPlacement(
        buffer, type, {MexTransform3d(MexPoint3d(4.0f, 16.0f, 0.0f)), id, string(name), 1, 0}));
}

// The number is the hit points left after the blow, not the size of the blow: 20 for a goblin at
// 30 means that it lost 10. The second field, the attacker's id, is 0, so only the race says who
// struck.
Bytes damage(std::uint32_t victim, std::int32_t hitPoints, std::int32_t race)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteActorDamage(buffer, {victim, 0, hitPoints, false, race}));
}

// The target is an actor's or a corpse's id, or 0 for a cast at a point. The point is the same in
// every case.
Bytes cast(T type, std::uint32_t caster, std::uint32_t target, std::int32_t spell)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteCast(buffer, type,
                                  {caster, target, MexPoint3d(6.0f, 7.0f, 0.0f), static_cast<std::uint32_t>(spell)}));
}

// The race matters to the row for the magic eye and the form to the one for the morph; the other
// rows leave both at 0.
Bytes enchant(T type, std::uint32_t actor, std::int32_t code, std::int32_t spell, std::int32_t race = 0,
              std::uint32_t form = 0)
{
    VLLogEnchantmentRecord record;
    record.actor = actor;
    record.code = code;
    record.spellIndex = static_cast<std::uint32_t>(spell);
    record.race = race;
    record.x = 1.0f;
    record.y = 1.0f;
    record.formActor = form;
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogWriteEnchantment(buffer, type, record));
}

// A fire of 4 s at 40 %, asked for (52, the count the burning race) or shown (53).
Bytes burn(T type, std::uint32_t id, std::uint32_t race)
{
    const bool shown = type == T::BURN_EFFECT;
    VLLogMessageBuffer buffer;
    // The two types state the same strength differently: a fire asked for carries 40.0 and a count
    // of 0, a fire shown carries 0.4 and a count of 40.
    return bytesOf(vlLogWriteBurn(buffer, type,
                                  {id, 4.0, shown ? 0.4 : 40.0, shown ? 40 : 0, MexPoint3d(1, 1, 0), race, "flame_small"}));
}

// Takes the message by value and stamps the command id on the copy. The caller must have set the
// actor id already, since the command id is built from it. The sequence number is 77 for each
// order, which the order-ended row relies on to name the order it ends.
template <typename Message>
Bytes order(Message message)
{
    message.commandId = VLLogCommandId(message.actorId, 77);
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogEncode(buffer, message));
}

// A type 31 message of world time 10 and horizon 0.1 with one record: the actor at (x, y),
// heading 0.
Bytes navigation(std::uint16_t id, float x, float y)
{
    // The header is five bytes long with the type in the second. This message is laid out byte by
    // byte rather than through a writer, so it must be changed by hand if the layout changes.
    Bytes bytes = {0, 31, 0, 0, 0};
    for (const double value : {10.0, 0.1})
    {
        std::uint8_t raw[8];
        std::memcpy(raw, &value, sizeof raw);
        bytes.insert(bytes.end(), raw, raw + sizeof raw);
    }
    // The number of records, as 16 bits with the low byte first.
    bytes.push_back(1);
    bytes.push_back(0);
    const auto u16 = [&bytes](std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Coordinates go in hundredths: 8.0 becomes 800, which is 0x0320 and is sent as 0x20, 0x03.
    // The value must not be negative and must stay below 655.36 to fit 16 bits.
    u16(static_cast<std::uint32_t>(x * 100.0f));
    u16(static_cast<std::uint32_t>(y * 100.0f));
    // The heading is offset by half the 16-bit range, so 0 is sent as 32768.
    u16(32768);
    u16(id);
    u16(0);
    u16(0);
    return bytes;
}

Bytes worldTime(double time)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, T::WORLD_TIME);
    out.f64(time);
    return bytesOf(out);
}

// The 32-bit counterpart of fields, for bodies made only of such words. A disposition takes three:
// the race, the other race and the new stance.
Bytes words(T type, std::initializer_list<std::uint32_t> values)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, type);
    for (const std::uint32_t value : values)
        out.u32(value);
    return bytesOf(out);
}

class SenderAuthority : public logictest::MovingWorld
{
protected:
    // The base must come first, as it supplies the broker, the host's id and the world used below.
    // Races are made remote before any actor exists, and the wizard before the goblin that gets it
    // as master.
    void SetUp() override
    {
        MovingWorld::SetUp();
        rogue = host + 2;
        // The broker now takes the rogue as the driver of race 2, so it is a known player with a
        // race of its own. What it sends is refused for lack of a right to the actor or race
        // named, not because the sender is unknown.
        broker.setRacesOfPlayer(rogue, VLLogMessageBroker::raceBit(2));
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.race(2).setType(VLLogRaceType::PC_REMOTE);
        // Both races are driven elsewhere. The setting lives in an object that outlasts the
        // fixture, so TearDown puts it back.
        for (const std::int32_t race : {2, 3})
            VLLogNetwork::instance().setLocalRace(race, false);
        // Set before any fire is asked for, as the row for type 52 needs the goblin to burn.
        VLPhysSavingThrowTable::instance().set("fire", 0);
        // The navigation space of a network game, which moves copies by the records received.
        ASSERT_TRUE(scenario.setUpNavigation());
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        // The cast has race 3's wizard character, for the host to make one asked for.
        pCast_ = std::make_unique<VLLogCastOfCharacters>();
        pCast_->add(new VLLogCharacterData(VLLogCharacterLabel(string(), string("wizard_law")), "start"));
        // The scenario gets a bare pointer while the fixture keeps ownership, so TearDown must
        // clear it there before the cast goes.
        scenario.setCastOfCharacters(pCast_.get());

        pWizard = VLLogActorMaker::createWizardFromNetwork(wizard3, RACE_3, "wizard_law",
                                                           MexTransform3d(MexPoint3d(4.0f, 12.0f, 0.0f)),
                                                           character("wizard_law"), 40, 30);
        ASSERT_NE(pWizard, nullptr);
        // The rows for a heal, haste or fear on race 1's goblin count on the client having a
        // caster of that spell. Tornado is left out on purpose: the row for type 36 teaches it and
        // must find it unknown beforehand.
        for (const char* spell : {"heal", "raise_dead", "haste", "fear", "magic_eye"})
            pWizard->addSpell(spell);
        for (const auto& [id, className, x, y, race] :
             {std::tuple{goblin3, "goblin", 6.0f, 6.0f, 3}, std::tuple{victim3, "goblin", 8.0f, 4.0f, 3},
              std::tuple{shifter3, "shifter", 20.0f, 40.0f, 3}, std::tuple{bat3, "bat", 4.0f, 4.0f, 3},
              std::tuple{goblin1, "goblin", 16.0f, 16.0f, 1}})
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(id, static_cast<VLPhysRace>(race), className,
                                                                    MexTransform3d(MexPoint3d(x, y, 0.0f)), 30, 30,
                                                                    VLLogActor::CREATURE),
                      nullptr)
                << className;
        for (const auto& [id, className, x, y] :
             {std::tuple{tower3, "tower", 12.0f, 4.0f}, std::tuple{shrine3, "shrine", 16.0f, 6.0f}})
            ASSERT_NE(VLLogActorMaker::createImmobileActorFromNetwork(id, RACE_3, className,
                                                                      MexTransform3d(MexPoint3d(x, y, 0.0f)), 200,
                                                                      200, VLLogActor::ARTIFACT),
                      nullptr)
                << className;
        // Needed by the row for type 15, which names the goblin and expects the mana to reach this
        // wizard.
        actor(goblin3).setMasterWizard(pWizard);
        W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(8, 14, 0)));
        // The id is put on the entity before the corpse is built around it, so the messages can
        // name the corpse by it.
        pEntity->clientData(corpseId);
        pCorpse = new Corpse(new VLPhysMobileActor(pEntity, RACE_3), VLLogActor::CREATURE);
        pPlace = VLLogPlaceOfPower::createFromLine(VLLogPlaceOfPowerLine{10.0f, 8.0f, 200.0, string()});
        scenario.registerPlaceOfPower(pPlace, 0);
        ASSERT_EQ(pPlace->clientData(), placeId);
        // Bread held by the client's goblin, an apple lying where it stands.
        pBread = new VLLogFoodObject("bread");
        pBread->setQuietPickUp(true);
        // The rows for types 45 to 47 follow this bread: the goblin eats from it, gives it to the
        // other goblin, and that one drops it.
        pBread->pickUp(actor(goblin3), true);
        pApple = VLLogActorMaker::createFood("apple", MexTransform3d(MexPoint3d(6.0f, 6.5f, 0.0f)));
        ASSERT_NE(pApple, nullptr);
    }
    void TearDown() override
    {
        // The corpse goes while the world it belongs to still stands; the base's TearDown comes
        // after. The cast is released last, once the scenario no longer points to it.
        delete pCorpse;
        MovingWorld::TearDown();
        VLLogScenarioImpl::instance().setCastOfCharacters(nullptr);
        pCast_.reset();
        for (const std::int32_t race : {2, 3})
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    class Corpse : public VLLogCorpse
    {
    public:
        using VLLogCorpse::VLLogCorpse;
        // Does nothing but return a fixed number, so the corpse stays as it was made while the
        // rows move the clock from 10 to 15. Otherwise it could change on its own and spoil the
        // rows that name it.
        double update(const double&, std::uint32_t) override { return 1.0; }
    };

    static VLLogActor& actor(std::uint32_t id) { return VLLogScenarioImpl::instance().actor(id); }
    static bool has(std::uint32_t id) { return VLLogScenarioImpl::instance().hasActor(id); }
    // Casts to a reference, so an actor that is not mobile throws std::bad_cast and fails the test
    // at once instead of handing back null.
    static VLLogMobileActor& mobile(std::uint32_t id) { return dynamic_cast<VLLogMobileActor&>(actor(id)); }
    static std::size_t orders(std::uint32_t id) { return actor(id).strategyQueue().size(); }
    // Lets a row detect an actor whose id it can't know in advance, by comparing the count before
    // and after.
    static std::size_t actorsOf(std::int32_t race)
    {
        return VLLogScenarioImpl::instance().raceActors(race).size();
    }
    // The copies of the flames that the actor's entity shows.
    std::size_t flamesOn(const VLLogActor& burning) const
    {
        // Without a register there are no timed flames at all, and the answer is 0. This has to be
        // asked before the register is read.
        if (!pSceneRoot_->hasTimedChildRegister())
            return 0;
        // The register holds one tracker for each owner entity, so the first match decides the
        // count.
        for (const W4dTimedAttachments* pTracker : pSceneRoot_->timedChildRegister())
            if (&pTracker->owner() == burning.pEntity())
                return pTracker->entries().size();
        return 0;
    }
    // Reads the target through the tower's behaviour. Null means that it has none, which is what
    // the row for type 29 expects after the target was set in the row before it.
    static VLLogActor* emplacementTarget()
    {
        auto& tower = dynamic_cast<VLLogImmobileActor&>(actor(tower3));
        return dynamic_cast<VLLogIEmplacementBehaviour&>(tower.behaviour()).target();
    }

    // What a message may change, written out: every actor, corpse and object in the world, the races'
    // records, the places of power and the world time.
    static std::string snapshot()
    {
        std::ostringstream out;
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        std::vector<VLLogActor*> actors(scenario.allActors().begin(), scenario.allActors().end());
        // Sorting by id makes the text independent of the order in which the container yields the
        // actors, so two snapshots differ only when the world does.
        std::sort(actors.begin(), actors.end(),
                  [](const VLLogActor* a, const VLLogActor* b) { return a->clientData() < b->clientData(); });
        char position[64];
        for (const VLLogActor* pActor : actors)
        {
            const MexPoint3d at = pActor->globalTransform().position();
            // Positions are rounded to hundredths, which hides the last digits of floating-point
            // noise but shows a real move.
            std::snprintf(position, sizeof position, "%.2f %.2f", at.x(), at.y());
            out << pActor->clientData() << ' ' << pActor->physicalData().name() << " race " << pActor->race()
                << " hp " << pActor->hitPoints() << '/' << pActor->maxHitPoints() << " dead " << pActor->isDead()
                << " activity " << static_cast<int>(pActor->activity()) << " orders "
                << pActor->strategyQueue().size() << " burning " << pActor->isBurning() << " at " << position
                << " held " << pActor->inventory().useableObjects().size() << " master "
                << (pActor->hasMasterWizard() ? pActor->masterWizard()->clientData() : 0);
            // Both conditions guard the loop: an actor without an enchantment collection is passed
            // over rather than dereferenced.
            if (pActor->isSelectable() && pActor->enchantments())
                for (const VLLogActorEnchantmentI* pEnchantment : pActor->enchantments()->list())
                    out << " enchanted " << static_cast<int>(pEnchantment->code());
            // The number of spells and not their names is written, so a book that swaps one spell
            // for another of the same count would look unchanged.
            if (const auto* pWizard = dynamic_cast<const VLLogWizard*>(pActor))
                out << " mana " << pWizard->mana() << " spells " << pWizard->spellBook().size();
            if (const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(pActor))
                out << " transformed " << pMobile->isTransformed() << " held mode "
                    << pMobile->navActor().isMotionModeHeld();
            if (const auto* pBuilding = dynamic_cast<const VLLogImmobileActor*>(pActor))
                out << " used " << pBuilding->isUsed();
            out << '\n';
        }
        for (const VLLogCorpse* pCorpse : scenario.worldObjectsStore().objects())
            out << "corpse " << pCorpse->clientData() << " dead " << pCorpse->isDead() << '\n';
        for (const VLLogHandHeldObject* pObject : scenario.worldObjectsStore().handHeldObjects())
            out << "object " << pObject->clientData() << '\n';
        // Covers the three races of this world and their stance towards races 0 to 3. A test that
        // brings in a further race must widen these bounds for the snapshot to notice it.
        for (std::int32_t race = 1; race <= 3; ++race)
        {
            out << "race " << race << " blobs " << scenario.race(race).gooeyBlobCount();
            for (std::int32_t other = 0; other <= 3; ++other)
                out << ' ' << static_cast<int>(scenario.disposition(race, other));
            // The whole score block is written byte by byte, so a change in any field shows, even
            // one without an accessor used here.
            for (const std::uint8_t byte : scenario.raceScore(race).block())
                out << ' ' << static_cast<int>(byte);
            out << '\n';
        }
        for (VLLogPlaceOfPower* pPlace : scenario.placesOfPower())
            out << "place " << pPlace->clientData() << " occupier "
                << (pPlace->isOccupied() ? pPlace->occupier()->clientData() : 0) << '\n';
        // The world time is compared in whole hundredths: 15.001 and 15.004 both give 1500.
        out << "scoring " << scoringSystemOption() << " world time " << std::lround(worldTimeNow() * 100.0) << '\n';
        return out.str();
    }

    std::uint32_t rogue = 0;
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
    VLLogWizard* pWizard = nullptr;
    // The only one of these bare pointers that TearDown deletes itself.
    Corpse* pCorpse = nullptr;
    VLLogPlaceOfPower* pPlace = nullptr;
    VLLogFoodObject* pBread = nullptr;
    VLLogFoodObject* pApple = nullptr;
};
} // namespace

TEST_F(SenderAuthority, EachChangeIsTakenFromItsSenderAndDroppedFromARogueWithNothingElseChanged)
{
    // The same time that navigation writes into its message, so the record is current when it
    // arrives.
    at(10.0);
    const std::int32_t heal = spellIndex("heal");
    const std::int32_t haste = spellIndex("haste");
    const std::int32_t fear = spellIndex("fear");
    const std::int32_t eye = spellIndex("magic_eye");
    // These three are captured by reference in the rows and refreshed before each one, so a row
    // compares against the state just before its own message and not against the start of the
    // test.
    std::size_t casts = 0;
    std::size_t wizards3 = 0;
    std::size_t actors3 = 0;
    // The message and the check are functions because they must run late: ids such as the apple's
    // and the results of earlier rows are read only when the row's turn comes.
    struct Row
    {
        const char* what;
        std::uint32_t sender;
        std::function<Bytes()> message;
        std::function<bool()> taken;
        // The rogue's message when it is not the same.
        std::function<Bytes()> rogueMessage = {};
    };
    // Must run before the rogue's message is received, or an actor it made would already be part
    // of the count.
    const auto rowsBefore = [&] {
        wizards3 = 0;
        for (const VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(3))
            wizards3 += pActor->isWizard() ? 1 : 0;
        actors3 = actorsOf(3);
        casts = broker.casts.size();
    };
    // The number that opens each label is the message type. The order of rows is part of the test:
    // what one row sets up another takes down, such as a target set and cleared or haste added and
    // removed. The rows that kill an actor or change its race stand at the end, since after them
    // the client no longer drives that goblin, or the actor is dead, and earlier rows would fail
    // behind them.
    const Row rows[] = {
        {"1 a wizard asked for by its race's driver", client,
         [] { return creation(T::REQUEST_WIZARD, 0, 3, "wizard_law"); },
         [&] {
             // Counts wizards only. One made by the request has an id that the row doesn't know,
             // so exactly one more than before is the proof.
             std::size_t now = 0;
             for (const VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(3))
                 now += pActor->isWizard() ? 1 : 0;
             return now == wizards3 + 1;
         }},
        {"3 a creature made by the host", host, [] { return creation(T::CREATE_MOBILE_ACTOR, 610, 3, "goblin"); },
         [] { return has(610); }},
        {"4 a creature asked for by its race's driver", client,
         [] { return creation(T::REQUEST_MOBILE_ACTOR, 0, 3, "goblin"); }, [&] { return actorsOf(3) == actors3 + 1; }},
        {"5 damage dealt where the victim is driven", client, [] { return damage(goblin3, 20, 3); },
         [] { return actor(goblin3).hitPoints() == 20; }},
        {"6 hit points from the actor's race's driver", client, [] { return value(T::HIT_POINTS, goblin3, 25); },
         [] { return actor(goblin3).hitPoints() == 25; },
         // -500 for the goblin driven here: dropped, and it stays alive with its hit points.
         [] { return value(T::HIT_POINTS, goblin1, -500); }},
        {"6 a heal of the actor driven here by the client's healer, at most its heal", client,
         [] {
             // Making the message also puts the goblin at 5, so both senders start from the same
             // hit points. The client claims 30, more than a heal may give.
             actor(goblin1).setHitPoints(5, true);
             return value(T::HIT_POINTS, goblin1, 30);
         },
         [heal] {
             // The claim is cut to what the heal spell can restore: with a heal value of 10 the
             // result would be 15, and from 25 upwards the full 30.
             return actor(goblin1).hitPoints() ==
                    std::min(30, 5 + VLPhysSpellDataStore::instance().spellData(heal)->healValue());
         }},
        {"7 mana from the wizard's race's driver", client, [] { return value(T::MANA, wizard3, 12); },
         [this] { return pWizard->mana() == 12; }},
        {"8 food placed by the host", host, [] { return placement(T::CREATE_FOOD, 3100, "apple"); },
         [] { return VLLogScenarioImpl::instance().isIdInUse(3100); }},
        {"9 an enchanted item placed by the host", host, [] { return placement(T::CREATE_ENCHANTED_ITEM, 3103, "fire_wand"); },
         [] { return VLLogScenarioImpl::instance().isIdInUse(3103); }},
        {"10 a campaign artifact placed by the host", host,
         [] { return placement(T::CREATE_CAMPAIGN_ARTIFACT, 3104, "crown"); },
         [] { return VLLogScenarioImpl::instance().isIdInUse(3104); }},
        {"11 a mana sprite placed by the host", host, [] { return placement(T::CREATE_MANA_SPRITE, 3101, ""); },
         [] { return VLLogScenarioImpl::instance().isIdInUse(3101); }},
        {"12 an ingredient placed by the host", host, [] { return placement(T::CREATE_INGREDIENT, 3102, "toadstool"); },
         [] { return VLLogScenarioImpl::instance().isIdInUse(3102); }},
        {"13 a pick-up order from the picker's driver", client,
         [this] {
             VLLogPickUpMessage message;
             message.actorId = goblin3;
             message.point = pApple->position();
             return order(message);
         },
         [] { return orders(goblin3) == 1; }},
        {"21 the order's end from its driver", client,
         [] {
             // Names the command id that order gave the pick-up in the row before, goblin 601 and
             // sequence 77. The queue must be empty again for the attack row further down, which
             // expects exactly one order.
             VLLogOrderEndedMessage message;
             message.commandId = VLLogCommandId(goblin3, 77);
             VLLogMessageBuffer buffer;
             return bytesOf(vlLogEncode(buffer, message));
         },
         [] { return orders(goblin3) == 0; }},
        {"14 a pick-up by the picker's driver", client,
         [this] { return fields(T::PICKED_UP, {goblin3, static_cast<std::uint16_t>(pApple->clientData())}); },
         [this] { return !VLLogScenarioImpl::instance().worldObjectsStore().containsObject(pApple); }},
        {"15 mana for the master wizard from the host", host,
         [this] {
             // The mana is put at 10 each time the message is made, which leaves room for a gain.
             // The check asks only for more than 10 and not for an exact amount.
             pWizard->setMana(10);
             VLLogMessageBuffer buffer;
             VLLogMessageWriter out(buffer, T::MANA_TO_MASTER);
             out.u16(goblin3);
             out.i32(5);
             return bytesOf(out);
         },
         [this] { return pWizard->mana() > 10; }},
        {"17 a place of power occupied by the host's word", host, [] { return fields(T::PLACE_OF_POWER_OCCUPIED, {goblin3, 0}); },
         [this] { return pPlace->isOccupied(); }},
        {"16 the place released by the host's word", host, [] { return fields(T::PLACE_OF_POWER_RELEASED, {placeId}); },
         [this] { return !pPlace->isOccupied(); }},
        {"18 an attack order from the attacker's driver", client,
         [] {
             // The goblin's queue was emptied by the order-ended row, so this is its only order.
             VLLogAttackMessage message;
             message.actorId = goblin3;
             message.targetId = goblin1;
             return order(message);
         },
         [] { return orders(goblin3) == 1; }},
        {"19 a move from the mover's driver", client,
         [] {
             // The first order of the second goblin. The four kinds of order that follow use mode
             // 1 and pile up behind it, so their rows expect 2, 3, 4 and 5 in turn.
             VLLogMoveToMessage message;
             message.actorId = victim3;
             message.destination = MexPoint3d(9.0f, 9.0f, 0.0f);
             message.tolerance = 0.5f;
             return order(message);
         },
         [] { return orders(victim3) == 1; }},
        {"20 a follow order from the follower's driver", client,
         [] {
             VLLogFollowMessage message;
             message.actorId = victim3;
             message.targetId = goblin3;
             message.mode = 1;
             return order(message);
         },
         [] { return orders(victim3) == 2; }},
        {"30 a move and turn from the mover's driver", client,
         [] {
             VLLogMoveAndTurnMessage message;
             message.actorId = victim3;
             message.position = MexPoint3d(9.0f, 5.0f, 0.0f);
             message.facePoint = MexPoint3d(10.0f, 5.0f, 0.0f);
             message.mode = 1;
             return order(message);
         },
         [] { return orders(victim3) == 3; }},
        {"38 a counterattack from the defender's driver", client,
         [] {
             VLLogCounterattackMessage message;
             message.actorId = victim3;
             message.attackerId = goblin1;
             message.mode = 1;
             return order(message);
         },
         [] { return orders(victim3) == 4; }},
        {"48 a corpse eaten on its eater's driver's order", client,
         [] {
             // The fifth and last in that queue. The corpse is named by its id, and it must still
             // be there, so the row that ends the corpse comes much later.
             VLLogEatCorpseMessage message;
             message.actorId = victim3;
             message.corpseId = corpseId;
             message.mode = 1;
             return order(message);
         },
         [] { return orders(victim3) == 5; }},
        {"22 a building made by the host", host, [] { return creation(T::CREATE_IMMOBILE_ACTOR, 2960, 3, "tower"); },
         [] { return has(2960); }},
        {"23 a building asked for by its race's driver", client,
         [] { return creation(T::REQUEST_IMMOBILE_ACTOR, 0, 3, "tower"); }, [&] { return actorsOf(3) == actors3 + 1; }},
        {"24 a cast at an actor by the caster's driver", client, [heal] { return cast(T::CAST_AT_ACTOR, wizard3, goblin3, heal); },
         [&] { return broker.casts.size() == casts + 1; }},
        {"25 a cast at a point by the caster's driver", client, [heal] { return cast(T::CAST_AT_LOCATION, wizard3, 0, heal); },
         [&] { return broker.casts.size() == casts + 1; }},
        {"26 a cast on a corpse by the caster's driver", client,
         [] { return cast(T::CAST_AT_CORPSE, wizard3, corpseId, spellIndex("raise_dead")); },
         [&] { return broker.casts.size() == casts + 1; }},
        {"28 a tower's target from its driver", client, [] { return fields(T::BEHAVIOUR_TARGET_SET, {tower3, goblin1}); },
         [] { return emplacementTarget() == &actor(goblin1); }},
        {"29 the target dropped by its driver", client, [] { return fields(T::BEHAVIOUR_TARGET_CLEARED, {tower3}); },
         [] { return emplacementTarget() == nullptr; }},
        {"31 a navigation record from the actor's driver", client, [] { return navigation(victim3, 8.0f, 16.0f); },
         [] {
             // The copy, 12 from the record's place, is pulled to within its reach of it by the next
             // navigation step.
             at(10.5);
             // A received record only becomes a move when navigation is updated, so the check
             // itself runs a step. It does so after the rogue's message too, where the goblin must
             // stay out of reach of (8, 16).
             VLLogScenario::instance().navigation().update();
             return mobile(victim3).navActor().position().euclideanDistance(MexPoint3d(8.0f, 16.0f, 0.0f)) < 4.0f;
         }},
        {"32 the world time from the host", host, [] { return worldTime(15.0); },
         [] { return std::abs(worldTimeNow() - 15.0) < 0.01; }},
        {"36 a wizard's spells from its driver", client,
         [] {
             // The record carries a map with just this one spell marked.
             VLLogWizardSpellsRecord record{wizard3, VLLogSpellMap().set(spellIndex("tornado"))};
             VLLogMessageBuffer buffer;
             return bytesOf(vlLogWriteWizardSpells(buffer, record));
         },
         [this] { return pWizard->knowsSpell(spellIndex("tornado")); }},
        {"37 a race's disposition from its driver", client, [] { return words(T::DISPOSITION, {3, 1, 2}); },
         [] { return VLLogScenarioImpl::instance().disposition(3, 1) == static_cast<Disposition>(2); }},
        {"39 haste on the client's goblin from its driver", client,
         [haste] { return enchant(T::ENCHANTMENT_ADDED, goblin3, 5, haste); },
         [] { return actor(goblin3).hasEnchantment(VLLogEnchantmentCode::HASTE); }},
        {"39 haste on the goblin driven here by the client's caster of it", client,
         [haste] { return enchant(T::ENCHANTMENT_ADDED, goblin1, 5, haste); },
         [] { return actor(goblin1).hasEnchantment(VLLogEnchantmentCode::HASTE); }},
        {"40 a magic eye of the enchanting race's driver", client,
         [eye] { return enchant(T::RACE_ENCHANTMENT_ADDED, goblin1, 12 + 3, eye, 3); },
         [] { return actor(goblin1).hasEnchantment(static_cast<VLLogEnchantmentCode>(15)); }},
        {"41 fear laid by the client's caster of it", client,
         [fear] { return enchant(T::FEAR_ADDED, goblin1, 3, fear); },
         [] { return actor(goblin1).hasEnchantment(VLLogEnchantmentCode::FEAR); }},
        {"42 a morph of the wizard from its driver", client,
         [] { return enchant(T::MORPH_ADDED, wizard3, 9, spellIndex("morph"), 0, goblin3); },
         [] { return actor(wizard3).hasEnchantment(VLLogEnchantmentCode::MORPH); }},
        {"43 haste removed by the goblin's driver", client, [] { return enchant(T::ENCHANTMENT_REMOVED, goblin3, 5, 0); },
         [] { return !actor(goblin3).hasEnchantment(VLLogEnchantmentCode::HASTE); }},
        {"44 a motion mode held by the actor's driver", client, [] { return fields(T::HOLD_MOTION_MODE, {bat3, 0}); },
         [] { return mobile(bat3).navActor().isMotionModeHeld(); }},
        {"45 bread eaten by its holder's driver", client,
         [this] { return fields(T::OBJECT_USED, {goblin3, static_cast<std::uint16_t>(pBread->clientData())}); },
         [this] { return pBread->usesLeft() == 1; }},
        {"46 the bread given by its holder's driver", client,
         [this] {
             // Needs the goblin to hold the bread still, with a use left after the row before. The
             // receiver's id comes last.
             return fields(T::OBJECT_GIVEN, {goblin3, static_cast<std::uint16_t>(pBread->clientData()), victim3});
         },
         [this] { return pBread->owner() == &actor(victim3); }},
        {"47 the bread dropped by its holder's driver", client,
         [this] {
             // The layout mixes a 16-bit id, a transform and another 16-bit id, so neither of the
             // plain list builders fits. The dropper is now the second goblin, which was given the
             // bread one row earlier.
             VLLogMessageBuffer buffer;
             VLLogMessageWriter out(buffer, T::OBJECT_DROPPED);
             out.u16(victim3);
             out.transform(MexTransform3d(MexPoint3d(9.0f, 3.0f, 0.0f)));
             out.u16(static_cast<std::uint16_t>(pBread->clientData()));
             return bytesOf(out);
         },
         [this] { return !pBread->hasOwner(); }},
        {"49 an upgrade from the actor's driver", client, [] { return value(T::UPGRADED, goblin3, 1); },
         [] { return actor(goblin3).physicalData().name() == "goblin_chief"; }},
        {"50 the upgraded actor's return home from the host", host,
         [] {
             // Depends on the row before, which made the goblin a chief. The return home turns it
             // back, and the class name shows that.
             VLLogMessageBuffer buffer;
             return bytesOf(vlLogWriteRevived(buffer, {goblin3, MexPoint3d(6.0f, 5.0f, 0.0f), 0}));
         },
         [] { return actor(goblin3).physicalData().name() == "goblin"; }},
        {"51 a tornado's catch from its caster's race's driver", client,
         [] {
             // The list of caught actors is passed as a pointer and a count, here a single one.
             // The race after the centre point is the caster's, the one whose driver may send
             // this.
             VLLogMessageBuffer buffer;
             const VLLogCaughtActor caught{victim3, false, {}};
             return bytesOf(vlLogWriteTornadoCatch(buffer, MexPoint3d(8.0f, 4.0f, 0.0f), 3, &caught, 1));
         },
         [] { return actor(victim3).activity() != VLLogActivityCode::NONE; }},
        {"52 a fire asked by the burning race's driver", client, [] { return burn(T::SET_ON_FIRE, goblin1, 3); },
         [] { return actor(goblin1).isBurning(); }},
        {"53 flames shown by the burning actor's driver", client, [] { return burn(T::BURN_EFFECT, victim3, 0); },
         [this] { return flamesOn(actor(victim3)) > 0; }},
        {"54 a transformation from the actor's driver", client, [] { return value(T::TRANSFORMATION, shifter3, 1); },
         [] { return mobile(shifter3).isTransformed(); }},
        {"55 a damaged form from the host", host, [] { return value(T::DAMAGED_FORM, tower3); },
         [] { return actor(tower3).physicalData().name() == "gate"; }},
        {"56 an activity started by the actor's driver", client, [] { return value(T::ACTIVITY_STARTED, goblin3, 6); },
         [] { return actor(goblin3).activity() == static_cast<VLLogActivityCode>(6); }},
        {"57 the activity ended by the actor's driver", client, [] { return value(T::ACTIVITY_ENDED, goblin3, 6); },
         [] { return actor(goblin3).activity() == VLLogActivityCode::NONE; }},
        {"59 a race's score from its driver", client,
         [] {
             // Starts from the block of a fresh score of race 3, so the fields other than the
             // gross are valid and the race is already right.
             VLLogScore::Block block = VLLogScore(3).block();
             const std::int32_t gross = 1234;
             // Overwrites only the four bytes of the gross. Copying them avoids writing an integer
             // through a byte pointer that may not be aligned for it.
             std::memcpy(block.data() + VLLogScore::grossOffset, &gross, sizeof gross);
             VLLogMessageBuffer buffer;
             VLLogMessageWriter out(buffer, T::RACE_SCORE);
             out.bytes(block.data(), block.size());
             return bytesOf(out);
         },
         [] { return VLLogScenarioImpl::instance().raceScore(3).gross() == 1234; }},
        {"61 a race's blob count from its driver", client,
         [] {
             VLLogMessageBuffer buffer;
             VLLogMessageWriter out(buffer, T::RACE_BLOB_COUNT);
             // The count comes first, in 16 bits, and the race after it in 32.
             out.u16(4);
             out.u32(3);
             return bytesOf(out);
         },
         [] { return VLLogScenarioImpl::instance().race(3).gooeyBlobCount() == 4; }},
        {"62 the scoring system from the host", host, [] { return words(T::SCORING_SYSTEM, {1}); },
         [] { return scoringSystemOption() == 1; }},
        {"63 the shrine used by the client's goblin", client, [] { return fields(T::IMMOBILE_USED, {goblin3, shrine3, 0}); },
         [] { return dynamic_cast<VLLogImmobileActor&>(actor(shrine3)).isUsed() && actor(shrine3).isDead(); }},
        {"27 a raised corpse's end from the raiser's driver", client, [] { return fields(T::CORPSE_GONE, {corpseId}); },
         [this] { return pCorpse->isDead(); }},
        {"58 a burial credited to its caster's race", client, [] { return value(T::BURIED, victim3, 3); },
         [] { return actor(victim3).hitPoints() == 0; }},
        {"33 a race change asked by the actor's driver", client, [] { return value(T::REQUEST_CHANGE_RACE, goblin3, 1); },
         [] { return actor(goblin3).race() == RACE_1; }},
        {"34 a race change from the host", host, [] { return value(T::CHANGE_RACE, shifter3, 1); },
         [] { return actor(shifter3).race() == RACE_1; }},
        {"60 a death from the host", host, [] { return value(T::DIED, goblin1); }, [] { return actor(goblin1).isDead(); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Made before the counts and the snapshot because some message functions also set the
        // world up, such as the one that puts a goblin at 5 hit points. Made later, that change
        // would be blamed on the rogue.
        const Bytes rogueMessage = row.rogueMessage ? row.rogueMessage() : row.message();
        rowsBefore();
        const std::string before = snapshot();
        receive(rogue, rogueMessage);
        EXPECT_EQ(droppedByLast(), 1u) << "from the rogue";
        // Compared before the check below is called, as the check for type 31 moves the clock and
        // runs navigation.
        EXPECT_EQ(snapshot(), before) << "the rogue's message changed the world";
        // This also proves that the condition does not hold beforehand, so when it holds after the
        // real sender's message, that message is the cause.
        EXPECT_FALSE(row.taken()) << "the rogue's message took effect";
        // The message is made afresh, which repeats any setup it does, and then goes out from the
        // player entitled to send it.
        receive(row.sender, row.message());
        EXPECT_EQ(droppedByLast(), 0u);
        EXPECT_TRUE(row.taken()) << "the sender's message did not take effect";
    }
}

TEST_F(SenderAuthority, HitPointsAtOrBelowZeroFromTheDriverTakeTheActorDownTheDeathPath)
{
    at(10.0);
    // The number is far below zero, but the goblin ends at exactly 0. The client drives it, so the
    // message is taken and not counted as dropped.
    receive(client, value(T::HIT_POINTS, victim3, -500));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(actor(victim3).hitPoints(), 0);
    EXPECT_TRUE(actor(victim3).isDead()) << "the host finishes it";
    // The shrine's class cannot die: its last hit point stays.
    receive(client, value(T::HIT_POINTS, shrine3, 0));
    // The client's word is accepted here too, but 0 becomes 1 and the death is not carried out.
    EXPECT_EQ(actor(shrine3).hitPoints(), 1);
    EXPECT_FALSE(actor(shrine3).isDead());
}

TEST_F(SenderAuthority, DamageFromTheAttackersComputerNeverRaisesAndIsAnsweredWithTheHitPointsHere)
{
    at(10.0);
    // Race 1's goblin is driven here at 12; the client's copy struck it from hit points it had
    // before: what it says is left counts for no more than the blow, and the hit points here go back.
    actor(goblin1).setHitPoints(12, true);
    // The reply to each blow is measured against this count, as earlier traffic of the broker is
    // of no interest.
    const std::uint32_t sent = broker.sentCount();
    // The goblin has 12 and the message claims 25 are left. The lower number wins, so nothing
    // changes, but an answer still goes out.
    receive(client, damage(goblin1, 25, 3));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(actor(goblin1).hitPoints(), 12) << "no raise from the attacker's computer";
    EXPECT_EQ(broker.sentCount(), sent + 1) << "its hit points go back (type 6)";
    // Now 8 is below 12 and the blow counts. This computer answers again, even though both sides
    // already agree on 8.
    receive(client, damage(goblin1, 8, 3));
    EXPECT_EQ(actor(goblin1).hitPoints(), 8);
    EXPECT_EQ(broker.sentCount(), sent + 2) << "a message of this computer's may cross the blow";
    // A victim driven elsewhere is the driver's to answer for.
    receive(host, damage(goblin3, 20, 1));
    // It falls from 30 to 20 as told, and the count of sent messages stays where it was because
    // this computer doesn't answer for race 3.
    EXPECT_EQ(actor(goblin3).hitPoints(), 20);
    EXPECT_EQ(broker.sentCount(), sent + 2);
    // The attacker named is of the attacking race, or the blow is not taken.
    VLLogMessageBuffer buffer;
    // The message names the client's goblin of race 3 as the one that struck, but gives race 2.
    // The mismatch alone gets it dropped, although the hit points claimed are lower than those
    // here.
    receive(client, bytesOf(vlLogWriteActorDamage(buffer, {goblin1, goblin3, 2, false, 2})));
    EXPECT_EQ(droppedByLast(), 1u);
    EXPECT_EQ(actor(goblin1).hitPoints(), 8);
    // The client's healer's heal that crossed a blow here raises nothing, and is no forgery.
    receive(client, value(T::HIT_POINTS, goblin1, 6));
    // A number of 6 is below the 8 here, so as a heal it has no effect. It must not lower the
    // goblin either, and the sender is not charged with a dropped message.
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(actor(goblin1).hitPoints(), 8);
}

TEST_F(SenderAuthority, AnotherComputersBlowAndFireAreTakenOnlyAsFarAsItsActorsReach)
{
    at(10.0);
    // The rogue's one goblin stands 14 from race 1's goblin, its claw and its fire far short.
    ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(620, RACE_2, "goblin",
                                                            MexTransform3d(MexPoint3d(30.0f, 16.0f, 0.0f)), 30, 30,
                                                            VLLogActor::CREATURE),
              nullptr);
    // Taken after the rogue's goblin is in the world, so that its arrival is not counted as a
    // change.
    const std::string before = snapshot();
    // The rogue does drive race 2, the race named, so its right to speak for it is not in
    // question. Only the distance, 30 - 16 = 14 along x, gets the blow refused.
    receive(rogue, damage(goblin1, 0, 2));
    EXPECT_EQ(droppedByLast(), 1u) << "a blow from 14 away";
    receive(rogue, burn(T::SET_ON_FIRE, goblin1, 2));
    EXPECT_EQ(droppedByLast(), 1u) << "a fire from 14 away";
    EXPECT_EQ(snapshot(), before);

    // The client's wizard, 12.6 away, holds a firebolt (range 12, splash 1.5, damage 15): its blow
    // that the client says took the goblin to 0 takes 15 at the most, and its fire is taken.
    receive(client, damage(goblin1, 0, 3));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(actor(goblin1).hitPoints(), 15);
    EXPECT_FALSE(actor(goblin1).isDead());
    // The fire is judged by the same reach and taken, with race 3 named as the one that lit it.
    receive(client, burn(T::SET_ON_FIRE, goblin1, 3));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_TRUE(actor(goblin1).isBurning());
    // A blow within the reach is taken whole.
    receive(client, damage(goblin1, 11, 3));
    EXPECT_EQ(actor(goblin1).hitPoints(), 11);
}
