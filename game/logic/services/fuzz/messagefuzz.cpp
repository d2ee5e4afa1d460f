// A peer's logic message: the broker takes it unbuffered, then again kept while buffering and
// dispatched when buffering stops; then a reader walks its payload field by field, each field's
// kind chosen by the byte before it. Nothing may read outside the message, and a reader that
// failed stays failed with zero values. The world has the demo level's navigation space, an actor
// of races 1 and 2 (ids 1 and 2), a tower of race 2 (id 3) and a goblin of race 1 with its
// navigation body (id 4), a wizard of race 1 that knows heal (id 5), a corpse (id 6) and a shrine
// with its used form (ids 2951 and 2952, used once a process); the first sender drives race 1,
// the second races 1 and 2. The spell messages' readers read every message too, whatever its
// type: a failed one leaves its record empty.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/spellmessages.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace
{
using Broker = logictest::QuietBroker;

VLLogMobileActor* pMover = nullptr;

class Corpse : public VLLogCorpse
{
public:
    using VLLogCorpse::VLLogCorpse;
    double update(const double&, std::uint32_t) override { return 1.0; }
};

// A shrine of race 1 (id 2951) and its used form (id 2952), for the uses (type 63). The first use
// ends the shrine for the process: the kernel deletes no dead actor here, whose pointers the
// harness keeps.
void standShrines()
{
    for (const auto& [id, className, y] : {std::tuple{2951u, "shrine", 6.0f}, std::tuple{2952u, "shrine_used", 12.0f}})
        VLLogActorMaker::createImmobileActorFromNetwork(id, static_cast<VLPhysRace>(1), className,
                                                        MexTransform3d(MexPoint3d(16.0f, y, 0.0f)), 1, 1,
                                                        VLLogActor::ARTIFACT);
}

// The world the receivers find, kept for the process.
void makeWorld()
{
    static W4dRoot root(1);
    static W4dScene scene(&root);
    static const std::unique_ptr<LevelInGame> pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.createRaces();
    scenario.gameData().setPlanetPath(scntest::demoPlanet());
    scenario.gameData().setLevel(pLevel.get());
    if (!pLevel->hasTerrain() || !scenario.setUpNavigation())
        __builtin_trap();
    static W4dEntity domain(nullptr, MexTransform3d());
    for (const std::int32_t race : {1, 2})
    {
        scenario.race(race).setType(VLLogRaceType::PC_REMOTE);
        auto* pEntity = new W4dEntity(&domain, MexTransform3d());
        pEntity->name("goblin");
        auto* pActor = new scntest::TestActor(&scenario.raceProcess(race),
                                              new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(race)),
                                              MexTransform3d(), VLLogActor::CREATURE);
        scenario.addActor(pActor);
    }
    // An immobile actor of race 2 (id 3), for the behaviours' messages.
    auto* pTowerEntity = new W4dEntity(&domain, MexTransform3d());
    pTowerEntity->name("tower");
    scenario.addActor(new scntest::TestActor(&scenario.raceProcess(2),
                                             new VLPhysImmobileActor(pTowerEntity, static_cast<VLPhysRace>(2)),
                                             MexTransform3d(), VLLogActor::ARTIFACT));
    // A goblin of race 1 with its navigation body (id 4), for the received moves.
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/creatures.enf").string()), true);
    pMover = VLLogActorMaker::createMobileActorFromNetwork(4, static_cast<VLPhysRace>(1), "goblin",
                                                           MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 10, 10,
                                                           VLLogActor::CREATURE);
    if (!pMover)
        __builtin_trap();
    // The wizard's class on the goblin's model (id 5), and a corpse (id 6).
    static VLLogCharacterData character(VLLogCharacterLabel("ann", "wizard_law"));
    W4dEntity* pWizardEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(20, 20, 0)));
    pWizardEntity->name("wizard_law");
    auto* pWizard = new VLLogWizard(5, &scenario.raceProcess(1), new VLPhysMobileActor(pWizardEntity, static_cast<VLPhysRace>(1)),
                                    pWizardEntity->globalTransform(), &character);
    scenario.addActor(pWizard);
    pWizard->addSpellByIndex(2);
    if (!pWizard->knowsSpell(2))
        __builtin_trap();
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/props.enf").string()), true);
    W4dEntity* pCorpseEntity = VLLogActorMaker::makeEntityOnGround("goblin", MexTransform3d(MexPoint3d(14, 10, 0)));
    pCorpseEntity->clientData(6);
    static Corpse* pCorpse = new Corpse(new VLPhysMobileActor(pCorpseEntity, static_cast<VLPhysRace>(2)),
                                        VLLogActor::CREATURE);
    // Before the teardown is registered: what the shrine's behaviour makes first (its pool) stays
    // until the teardown has run.
    standShrines();
    if (!scenario.hasActor(2951))
        __builtin_trap();
    // The processes own the actors; teardown deletes them before the level and domain go.
    std::atexit([] {
        delete pCorpse;
        VLLogScenarioImpl::instance().teardown();
    });
}

void walk(const std::vector<std::uint8_t>& message)
{
    VLLogMessageReader in(message.data(), message.size());
    while (in.ok() && in.remaining() > 0)
    {
        switch (in.u8() % 8)
        {
        case 0:
            in.u32();
            break;
        case 1:
            in.f32();
            break;
        case 2:
            in.f64();
            break;
        case 3:
            in.point();
            break;
        case 4:
            in.transform();
            break;
        case 5:
            in.text();
            break;
        case 6:
            in.race();
            break;
        default:
            in.className();
            break;
        }
    }
    if (!in.ok() && (in.u16() != 0 || in.ok()))
        __builtin_trap();
}
} // namespace

void readSpellLayouts(const std::vector<std::uint8_t>& message)
{
    using T = VLLogMessageType;
    for (const T type : {T::CAST_AT_ACTOR, T::CAST_AT_LOCATION, T::CAST_AT_CORPSE})
    {
        VLLogMessageReader in(message.data(), message.size());
        VLLogCastRecord record;
        vlLogReadCast(in, type, record);
    }
    for (const T type : {T::ENCHANTMENT_ADDED, T::RACE_ENCHANTMENT_ADDED, T::FEAR_ADDED, T::MORPH_ADDED,
                         T::ENCHANTMENT_REMOVED})
    {
        VLLogMessageReader in(message.data(), message.size());
        VLLogEnchantmentRecord record;
        const bool ok = vlLogReadEnchantment(in, type, record);
        if (ok != (record.code != 0) || (ok && record.code > vlLogHighestEnchantmentCode))
            __builtin_trap();
    }
    VLLogMessageReader in(message.data(), message.size());
    VLLogTornadoCatchRecord record;
    const bool ok = vlLogReadTornadoCatch(in, record);
    if ((!ok && record.count != 0) || record.count > VLLogTornadoCatchRecord::maximumCaught)
        __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        makeWorld();
        return true;
    }();
    (void)ready;
    if (size > 2048)
        return 0; // the network layer delivers nothing longer
    const std::vector<std::uint8_t> message(pData, pData + size); // exactly the message
    static Broker broker;
    broker.setRacesOfPlayer(1, Broker::raceBit(1));
    broker.setRacesOfPlayer(2, Broker::raceBit(1) | Broker::raceBit(2));
    const std::uint32_t dropped = broker.droppedCount();
    broker.messageReceived(1, message.data(), static_cast<std::uint32_t>(message.size()));
    broker.setBuffering(true);
    broker.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
    if (broker.bufferedCount() != 1)
        __builtin_trap();
    broker.setBuffering(false);
    if (broker.bufferedCount() != 0 || broker.droppedCount() - dropped > 2)
        __builtin_trap();
    // Received orders stay with the goblin no longer than their message.
    pMover->cancelOrders();
    walk(message);
    readSpellLayouts(message);
    return 0;
}
