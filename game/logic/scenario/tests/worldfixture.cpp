/*
 * Builds the world a test runs in and the actors it asks for. The constructor picks the demo data,
 * SetUp makes a domain and the races, and TearDown undoes both. Between them, the actor makers
 * derive an actor's type and body from its class name alone and place it in its race's process.
 */
#include "game/logic/scenario/tests/worldfixture.hpp"

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "game/data/actor.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

namespace scntest
{
namespace
{
// Wizards are looked up first, then mobile classes. A name found in neither becomes an ARTIFACT,
// so a misspelt class yields an immobile actor here, not an error.
VLLogActor::ActorType typeOf(const std::string& className)
{
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    if (parser.wizardObjectData(className))
        return VLLogActor::WIZARD;
    return parser.hasMobileClass(className) ? VLLogActor::CREATURE : VLLogActor::ARTIFACT;
}

VLPhysActor* physicalActorOf(W4dEntity* pEntity, const std::string& className, std::int32_t race)
{
    const auto physRace = static_cast<VLPhysRace>(race);
    if (typeOf(className) == VLLogActor::ARTIFACT)
        return new VLPhysImmobileActor(pEntity, physRace);
    return new VLPhysMobileActor(pEntity, physRace);
}
} // namespace

WorldTest::WorldTest()
{
    useDemoData();
}

void WorldTest::SetUp()
{
    pDomain_ = new W4dEntity(nullptr, MexTransform3d());
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // The races must exist before their types can be set; race 0 keeps the type it was made with.
    scenario.createRaces();
    for (std::int32_t race = 1; race <= 8; ++race)
        scenario.race(race).setType(VLLogRaceType::AI);
}

void WorldTest::TearDown()
{
    // The actors go first, while the entities they stand on, children of the domain, still exist.
    VLLogScenarioImpl::instance().teardown();
    delete pDomain_;
}

W4dEntity* WorldTest::entityOf(const std::string& className)
{
    auto* pEntity = new W4dEntity(pDomain_, MexTransform3d());
    pEntity->name(className);
    return pEntity;
}

TestActor* WorldTest::makeActor(const std::string& className, std::int32_t race, bool registered)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    auto* pActor = new TestActor(&scenario.raceProcess(race), physicalActorOf(entityOf(className), className, race),
                                 MexTransform3d(), typeOf(className));
    if (registered)
        scenario.addActor(pActor);
    return pActor;
}

TestActor* WorldTest::makeActorWithId(const std::string& className, std::int32_t race, std::uint32_t id)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    auto* pActor = new TestActor(&scenario.raceProcess(race), physicalActorOf(entityOf(className), className, race),
                                 MexTransform3d(), typeOf(className), id);
    scenario.addActor(pActor);
    return pActor;
}
} // namespace scntest
