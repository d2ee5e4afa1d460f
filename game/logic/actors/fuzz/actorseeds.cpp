// actorseeds <folder>: writes the saved forms of the actor's parts that need no world into the
// folder as seeds of the actors harness's corpus, each behind the byte that chooses its reader:
// an empty strategy queue, queues holding animation, move, attack, follow and counterattack orders, an
// empty inventory, unlit burn data, an actor event of each type without its actor, a race callback
// event, a weapon's strike, an object's re-creation, each of the spells' timed steps without its spell and a summon
// missile without its launcher and creature.

#include "game/logic/actors/actorburndata.hpp"
#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/bedestroyedanimation.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/logic/actors/turnanimation.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/summonmissile.hpp"

#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/actor.hpp"
#include "simulation/discreteevent.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
// Set once in main before the first seed is written; seed reads it for each file, so no call to
// seed may come earlier.
std::filesystem::path folder;

// Saves the value into memory, then writes the kind byte and the saved form to a file named after
// the seed. T must be saved the way the reader for that kind reads it: through a pointer for kinds
// 0, 1, 3 and 4, in place for kind 2.
template <class T>
void seed(const std::string& name, std::uint8_t kind, const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope destroys the PerOstream before target.str() is taken, so whatever it
        // writes up to its end is in the copy.
        PerOstream out(target);
        out << value;
    }
    std::ofstream file(folder / name, std::ios::binary);
    // The kind is one raw byte outside the saved form; the harness takes it off and hands the
    // reader the bytes after it. It tests for 4 before taking the byte modulo 4, since 4 % 4 would
    // choose the strategy queue.
    file.put(static_cast<char>(kind));
    file << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: actorseeds <folder>\n";
        return 2;
    }
    // Made absolute before workDir() runs, so a relative argument keeps meaning the folder the
    // tool was started from even if the current directory changes later.
    folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    // The harness turns the meta file off as well; both sides must agree for the seeds to be read
    // as they were written.
    SysMetaFile::setUseMetaFile(false);
    // These registrations, down to the counterattack order, cover the same classes as the
    // harness's. A class seeded here needs registering there too.
    Persistence::instance().registerClass<VLLogActorEvent>();
    Persistence::instance().registerClass<VLLogIRaceCallbackEvent>();
    Persistence::instance().registerClass<VLLogIWeaponDelayedEvent>();
    Persistence::instance().registerClass<VLLogEventCreateObject>();
    vlLogRegisterSpellEvents(Persistence::instance());
    vlLogRegisterSummonMissile(Persistence::instance());
    Persistence::instance().registerClass<VLLogBeDestroyedAnimation>();
    Persistence::instance().registerClass<VLLogTurnAnimation>();
    Persistence::instance().registerClass<VLLogMoveToOperation>();
    Persistence::instance().registerClass<VLLogAttackOperation>();
    Persistence::instance().registerClass<VLLogFollowOperation>();
    Persistence::instance().registerClass<VLLogCounterattackOperation>();

    const VLLogIStrategyQueue queue(nullptr);
    // The address is passed, not the queue, because the harness reads kind 0 into a
    // VLLogIStrategyQueue pointer.
    seed("queue-empty", 0, &queue);
    VLLogIStrategyQueue ordered(nullptr);
    auto* pAnimation = new VLLogBeDestroyedAnimation(nullptr);
    pAnimation->setCommandId(VLLogCommandId(3, 4));
    ordered.appendOrder(pAnimation);
    seed("queue-animation", 0, &ordered);
    VLLogIStrategyQueue moves(nullptr);
    // Two orders of different classes share this queue, so its reader has to go on past the first
    // one.
    moves.appendOrder(new VLLogTurnAnimation(nullptr, MexRadians(0.5f)));
    auto* pMove = new VLLogMoveToOperation(nullptr, MexPoint3d(3.0f, 4.0f, 0.0f), false, 0.5f);
    pMove->setGiveUpTime(20.0);
    moves.appendOrder(pMove);
    seed("queue-turn-and-move", 0, &moves);
    VLLogIStrategyQueue fights(nullptr);
    // The actor and target stay null in these orders: the harness registers no actor class, so a
    // form naming an actor would fail to read.
    fights.appendOrder(new VLLogAttackOperation(nullptr, nullptr, VLLogAttackOperation::LURED));
    auto* pFollow = new VLLogFollowOperation(nullptr, nullptr, [] {}, 2.5f);
    pFollow->setFlag(true);
    pFollow->setGiveUpTime(30.0);
    fights.appendOrder(pFollow);
    fights.appendOrder(new VLLogCounterattackOperation(nullptr, nullptr, VLLogCounterattackOperation::SOS_RESPONSE));
    seed("queue-attack-follow-counterattack", 0, &fights);
    const VLLogInventory inventory(nullptr);
    seed("inventory-empty", 1, &inventory);
    const VLLogActorBurnData burn(nullptr);
    // Passed by value, unlike the other seeds, because kind 2 is read into burn data that already
    // exists.
    seed("burn-unlit", 2, burn);
    // Both ends are included, and the loop counts through the integers between them, so a type
    // placed after FLINCH_FINISH gets no seed until the bound is moved.
    for (std::int32_t type = UPDATE_COMPOSITE_BOUNDING_VOLUME; type <= FLINCH_FINISH; ++type)
    {
        // Each type gets its own time: type 2, for example, is saved at 14.5 in "event-2".
        const VLLogActorEvent event(12.5 + type, nullptr, static_cast<VLLogActorEventType>(type));
        // The cast makes T a pointer to the base class, matching the SimDiscreteEvent pointer that
        // the harness reads for kind 3.
        seed("event-" + std::to_string(type), 3, static_cast<const SimDiscreteEvent*>(&event));
    }
    const VLLogIRaceCallbackEvent callback(5.0, nullptr);
    seed("race-callback", 3, static_cast<const SimDiscreteEvent*>(&callback));
    const VLLogIWeaponDelayedEvent strike(7.25, nullptr);
    seed("weapon-strike", 3, static_cast<const SimDiscreteEvent*>(&strike));
    UtlLineTokeniser::Tokens line;
    for (const char* word : {"enchanted_item", "wand", "position", "10", "20", "regen", "any_type", "radius", "5", "time",
                             "30", "random_location"})
        line.push_back(string(word));
    // The object's description comes from parsing the words above, so their order and spelling
    // must stay what parse accepts. The event's time of 30.0 is the same number as the one after
    // "time".
    const VLLogEventCreateObject create(30.0, VLLogRegenHandHeldObjectI::parse(line));
    seed("create-object", 3, static_cast<const SimDiscreteEvent*>(&create));
    // The spells' timed steps, without a spell (as every read one is).
    const VLLogISpellCtdPtr none;
    // The five steps share the one empty spell pointer but have times of their own, 3.5 to 7.5.
    // The first two take a null target, the delivery a 2D point, and the impact and detonation 3D
    // points.
    const VLLogIActorTargetedSpellDetonationDelay actorStep(3.5, none, nullptr);
    seed("spell-actor-step", 3, static_cast<const SimDiscreteEvent*>(&actorStep));
    const VLLogICorpseTargetedSpellDetonationDelay corpseStep(4.5, none, nullptr);
    seed("spell-corpse-step", 3, static_cast<const SimDiscreteEvent*>(&corpseStep));
    const VLLogISpellDeliveryDelay delivery(5.5, none, MexPoint2d(1.0f, 2.0f));
    seed("spell-delivery", 3, static_cast<const SimDiscreteEvent*>(&delivery));
    const VLLogISpellImpactDelay impact(6.5, none, MexPoint3d(1.0f, 2.0f, 3.0f));
    seed("spell-impact", 3, static_cast<const SimDiscreteEvent*>(&impact));
    const VLLogILocationTargetedSpellDetonationDelay detonation(7.5, none, MexPoint3d(1.0f, 2.0f, 3.0f));
    seed("spell-detonation", 3, static_cast<const SimDiscreteEvent*>(&detonation));
    // Built with the persistence constructor, which asks for no launcher or creature; the arrival
    // time is then set by hand.
    VLLogSummonMissile missile{PerConstructor{}};
    missile.setArrivalTime(12.5);
    // Kind 4 is read through a SimActor pointer, hence the cast to that base rather than to the
    // event base used above.
    seed("summon-missile", 4, static_cast<const SimActor*>(&missile));
    return 0;
}
