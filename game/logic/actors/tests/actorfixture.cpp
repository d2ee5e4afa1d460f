/*
 * Builds the small world the actor tests run in and takes it down again. SetUp copies and edits
 * the demo data, registers the classes that can be saved, loads the creature models, sets the
 * clock to 10.0 and creates the races. After that, make puts actors under a domain entity, each
 * with a physical actor and the process of its race. TestActor passes its work on to VLLogActor
 * and counts updates and releases on the way. Time stands still until a test calls at, and due
 * events run when the test asks the simulation manager for them.
 */
#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/transform3d.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace acttest
{
TestActor::TestActor(VLLogProcess* pProcess, VLPhysActor* pPhysical, const MexTransform3d& start, ActorType type)
    : VLLogActor(pProcess, pPhysical, start, type)
{
}

TestActor::TestActor(VLLogProcess* pProcess, VLPhysActor* pPhysical, const MexTransform3d& start, ActorType type,
                     std::uint32_t worldId)
    : VLLogActor(pProcess, pPhysical, start, type, worldId)
{
}

// For the persistence code, which creates an empty actor and then fills it through perRead.
TestActor::TestActor(PerConstructor) : VLLogActor(PerConstructor{}) {}

double TestActor::update(const double& budget, std::uint32_t flag)
{
    ++updates;
    return VLLogActor::update(budget, flag);
}

void TestActor::releaseActivities()
{
    // The counter lies outside the actor, so a test can read it after the actor is gone. Null
    // means nobody is counting.
    if (pReleases)
        ++*pReleases;
    VLLogActor::releaseActivities();
}

// Saves the base part alone. The test's counters stay out of the stream, and perRead has to match
// this.
void perWrite(PerOstream& out, const TestActor& actor)
{
    out << static_cast<const VLLogActor&>(actor);
}

void perRead(PerIstream& in, TestActor& actor)
{
    in >> static_cast<VLLogActor&>(actor);
}

namespace
{
// The class's block (its head line may name the model it uses) with one more line after its
// opening brace.
void addToClass(std::string& text, const std::string& className, const std::string& line)
{
    // The line break before and after keeps "wolf" from matching a longer class name that starts
    // the same way.
    std::size_t at = text.find("\nclass " + className + "\n");
    if (at == std::string::npos)
        at = text.find("\nclass " + className + " use_model ");
    ASSERT_NE(at, std::string::npos) << className;
    const std::size_t brace = text.find("\n{\n", at + 1);
    ASSERT_NE(brace, std::string::npos) << className;
    // The match "\n{\n" is three characters long, so brace + 3 is the start of the first line
    // inside the block.
    text.insert(brace + 3, "    " + line + "\n");
}
} // namespace

ActorWorldTest::ActorWorldTest() = default;
ActorWorldTest::~ActorWorldTest() = default;

void ActorWorldTest::SetUp()
{
    SysMetaFile::setUseMetaFile(false);
    // Tests edit this copy, not the demo's files. Overwriting matters: a copy left by an earlier
    // test would already hold the added lines and get them twice.
    fs::copy(testsupport::demoDir() / "data", "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is emptied and rewritten below.
    in.close();
    addToClass(text, "wolf", "general_military_value 65");
    addToClass(text, "bat", "general_military_value 66");
    // The stream is a temporary, so the text is written out and the file closed by the end of this
    // statement, before editData runs.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    editData();

    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    VLPhysPersistence::instance();
    Persistence& persistence = Persistence::instance();
    // Reading through a base pointer can only create classes registered here, so a new saved class
    // in these tests needs its own line.
    persistence.registerClass<TestActor>();
    persistence.registerClass<VLLogActorEvent>();
    persistence.registerClass<VLLogIRaceCallbackEvent>();
    persistence.registerClass<VLLogHTHWeaponCreature>();
    persistence.registerClass<VLLogArcedProjectileWeapon>();
    persistence.registerClass<VLLogLinearProjectileWeapon>();
    persistence.registerClass<VLLogIWeaponDelayedEvent>();
    persistence.registerClass<VLLogProcess>();
    persistence.registerClass<VLLogController>();
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/creatures.enf").string()),
                                         true);
    // Looked at just once, so a fixture that wants the alias has to set the flag before SetUp
    // runs.
    if (boxWolf_)
        W4dEntityRepository::instance().alias(string("wolf"), string("dragon"));

    // Set before the races exist, since their events are timed from the present. The tests' due
    // times all count from this 10.0.
    at(10.0);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.createRaces();
    scenario.race(1).setType(VLLogRaceType::PC);
    scenario.race(2).setType(VLLogRaceType::PC);
    scenario.setLocalRace(1);
    // The world race's first think is not what these tests look at.
    SimManager::instance().clearEvents();
    pDomain_ = std::make_unique<W4dEntity>(nullptr, MexTransform3d());
}

void ActorWorldTest::TearDown()
{
    SimManager::instance().deleteAll();
    // Deleting an actor leaves its disarmed events in the queue, so they are cleared after the
    // deletion.
    SimManager::instance().clearEvents();
    VLLogScenarioImpl::instance().teardown();
    // A read actor's registrations die with it: the next test's load starts with none.
    VLPhysPersistence::instance().clear();
    // The persistence object outlives the test and must not keep a pointer to the level deleted on
    // the next line.
    VLPhysPersistence::instance().setLevel(nullptr);
    // The reverse of the order in loadLevel: the level uses the scene, and the scene its root. In
    // a test that loaded no level these are empty.
    pLevel_.reset();
    pScene_.reset();
    delete pSceneRoot_;
    pDomain_.reset();
}

TestActor* ActorWorldTest::make(const std::string& className, VLPhysRace race, VLLogActor::ActorType type,
                                std::uint32_t worldId)
{
    CtlCountedPtr<W4dEntity> model;
    // The body is the goblin's model whatever the className; the entity's name is what differs.
    W4dEntityRepository::instance().prototypeEntity(&model, string("goblin"));
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(model.isSet());
    auto* pEntity = new W4dEntity(*model, pDomain_.get(), MexTransform3d());
    pEntity->name(className);
    // An artifact gets an immobile body and the other types a mobile one. The cast gives both
    // branches one common pointer type.
    VLPhysActor* pPhysical = type == VLLogActor::ARTIFACT ? static_cast<VLPhysActor*>(new VLPhysImmobileActor(pEntity, race))
                                                          : new VLPhysMobileActor(pEntity, race);
    VLLogProcess* pProcess = &VLLogScenario::instance().raceProcess(race);
    // An id of 0 means none was asked for, so the constructor without an id is used.
    if (worldId != 0)
        return new TestActor(pProcess, pPhysical, MexTransform3d(), type, worldId);
    return new TestActor(pProcess, pPhysical, MexTransform3d(), type);
}

void ActorWorldTest::loadLevel()
{
    const fs::path models = testsupport::workDir() / "models";
    fs::create_directories(models);
    fs::copy_file(testsupport::demoDir() / "models/ground.tqm", models / "ground.tqm",
                  fs::copy_options::overwrite_existing);
    fs::copy(testsupport::demoDir() / "models/planets", models / "planets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(testsupport::workDir() / "pdata");
    // Held by a plain pointer: TearDown deletes it once the scene is gone.
    pSceneRoot_ = new W4dRoot(1);
    pScene_ = std::make_unique<W4dScene>(pSceneRoot_);
    pLevel_ = std::make_unique<LevelInGame>(
        pScene_.get(), makeTerrainFileSet(SysPathName("models\\planets\\greenvale\\greenvale.psf"), "mesh_set_low", 0));
    ASSERT_TRUE(pLevel_->hasTerrain());
    VLPhysPersistence::instance().setLevel(pLevel_.get());
}

void ActorWorldTest::at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    // Paused, so time moves by these calls and not by itself. Both the simulation and the world
    // clock get the same value, and no event runs here.
    clock.pause();
    clock.time(t);
    W4dManager::instance().setTime(t);
}
void ActorWorldTest::deleteWithProcess(VLLogActor* pActor)
{
    // Fetched first, because it is reached through the actor. This is for an actor read from a
    // stream; one from make shares its race's process, which the scenario still uses.
    SimProcess* pProcess = &pActor->SimActor::process();
    delete pActor;
    delete pProcess;
}
} // namespace acttest
