// The scenario's world content blocks on the demo planet: collectable objects, models with their
// model-set files and texture groups, entities and instances files, the instances step,
// milestones, the sound, music and volumetric lists, and the lists a saved game copies out and
// takes back.

#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/tests/scenariofixture.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/data/handheldobjectdata.hpp"

#include "base/tests/recordingreporter.hpp"
#include "game/data/actor.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/entityidtable.hpp"
#include "maths/point3d.hpp"
#include "network/network.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "system/metafile.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Scenario text read as the scenario reader reads it, the first line current.
struct ScenarioText
{
    // The tokeniser turns everything to lower case, so scenario text may be written in mixed case
    // while expectations use the lowered form: "identifier Shrine" yields the milestone "shrine".
    explicit ScenarioText(const std::string& text)
        : stream(text), tokeniser(stream, SysPathName("test.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE)
    {
    }
    // Must stay declared before the tokeniser: members are initialised in declaration order, and
    // the tokeniser's constructor is handed this stream.
    std::istringstream stream;
    UtlLineTokeniser tokeniser;
};

// Relative to the working directory, so a test has to copy the demo's data/scenarios folder there
// before it reads this file.
const char* const demoInstances = "data/scenarios/greenvale/greenvale.ins";

// Fixture for the single block readers: it puts the demo's model-set and sound files where the
// scenario's relative paths find them and records reported messages, so a test can feed one block
// of text and look at the scenario singleton afterwards.
class ContentTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the copies below go to relative paths, and copy_file
        // creates no folders, so the models folder must already be there. Only sounds/levels is
        // made here.
        acttest::MobileWorldTest::SetUp();
        for (const char* file : {"models/greenvale.mesh_set_low.bin", "models/portals.mesh_set_low.bin"})
            fs::copy_file(testsupport::demoDir() / file, file, fs::copy_options::overwrite_existing);
        fs::create_directories("sounds/levels");
        for (const char* file : {"sounds/levels/greenvale.dat", "sounds/levels/greenvale_effects.dat"})
            fs::copy_file(testsupport::demoDir() / file, file, fs::copy_options::overwrite_existing);
        // Installed last, so that messages of the set-up itself do not land in reporter_ and
        // satisfy a later reported() check.
        setErrorReporter(&reporter_);
    }
    void TearDown() override
    {
        // The reporter is a member of the fixture, so it is unhooked before the base tears the
        // world down and before the fixture is destroyed.
        clearErrorReporter();
        acttest::MobileWorldTest::TearDown();
    }

    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    // Runs one block reader over the text and returns true on success. The readers themselves
    // return true on failure, hence the negation; tests that call a reader directly have to expect
    // false for a good read.
    static bool read(bool (VLLogScenarioImpl::*reader)(UtlLineTokeniser&), const std::string& text)
    {
        ScenarioText scenarioText(text);
        const bool ok = !(scenario().*reader)(scenarioText.tokeniser);
        if (ok)
        {
            // A successful reader must stop on the closing brace rather than step past it. This is
            // checked for successful reads only, as a failed one may stop on another line.
            EXPECT_EQ(scenarioText.tokeniser.tokens()[0], "}") << "the block's end stays current";
        }
        return ok;
    }
    static bool readInstances(const std::string& lines)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the scenario opens it. Truncation keeps lines of an earlier call out.
        std::ofstream("test.ins", std::ios::trunc) << lines;
        return !scenario().readInstancesFile(SysPathName("test.ins"));
    }
    bool reported(const std::string& text) const
    {
        // The recorder stores each message behind a "0 " prefix, and the comparison is for the
        // whole text, so callers must give the message complete with its trailing newline.
        return std::find(reporter_.texts.begin(), reporter_.texts.end(), "0 " + text) != reporter_.texts.end();
    }

    RecordingReporter reporter_;
};

const W4dEntity::Domains& domainsOf(const W4dEntity& entity)
{
    return entity.intersectingDomains();
}

// Hands out the store's own container, not a snapshot, so a condition polled while the network is
// pumped sees objects as they arrive.
const VLLogWorldObjectsStore::Objects& lyingObjects()
{
    return VLLogScenarioImpl::instance().worldObjectsStore().handHeldObjects();
}

// Steps through the container from its start; i must be below its size, since nothing here checks
// it.
const VLLogHandHeldObject& lyingObject(std::size_t i)
{
    return **std::next(lyingObjects().begin(), static_cast<std::ptrdiff_t>(i));
}

// "kind name x y regenerates" of each object lying in the world, in order.
std::string lyingText()
{
    std::ostringstream text;
    for (const VLLogHandHeldObject* pObject : lyingObjects())
    {
        const MexPoint3d at = pObject->position();
        // Coordinates are rounded to whole numbers, so a small shift at placement does not change
        // the text: 3.4 prints as 3. The flag prints as 1 or 0, giving for instance "0 apple 3 17
        // 1;".
        text << pObject->objectType() << ' ' << pObject->typeData().name() << ' ' << std::lround(at.x()) << ' '
             << std::lround(at.y()) << ' ' << pObject->regenData().regenerates() << ';';
    }
    return text.str();
}

// One line for each case the reader has to tell apart: regeneration tied to a variable,
// regeneration after a time, a kind without a name of its own (the sprite), plain named kinds, and
// an object that is not placed at once (no_placement).
const char* const objectsBlock = "objects\n{\n"
                                 "food apple position 3 17 regen variable first_apple\n"
                                 "mana_sprite position 9 17 regen time 30\n"
                                 "talisman talisman_law position 14 4\n"
                                 "ingredient toadstool position 17 7\n"
                                 "enchanted_item heal_charm position 15 5\n"
                                 "food bread position 6 14 no_placement\n"
                                 "}\n";

// Adds the prop models and an empty event queue to the content fixture. The tests compare the
// event count with exact numbers, so events left by the base set-up or by an earlier test would
// spoil them.
class ObjectsTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        SimManager::instance().clearEvents();
        at(0.0);
    }
    void TearDown() override
    {
        // Events still queued, such as the bread's first appearance, are dropped before the world
        // they would act on is torn down.
        SimManager::instance().clearEvents();
        ContentTest::TearDown();
    }
};

TEST_F(ObjectsTest, AnObjectsBlockMakesEachObjectWithItsRecordAndVariableOrSchedulesItsFirstAppearance)
{
    ASSERT_TRUE(read(&VLLogScenarioImpl::readObjectsBlock, objectsBlock));
    // Five of the six lines lie in the world at once, in the order of the block. Only the apple
    // and the sprite have "regen" in their lines, so only they end in 1.
    EXPECT_EQ(lyingText(), "0 apple 3 17 1;3 manasprite 9 17 1;5 talisman_law 14 4 0;4 toadstool 17 7 0;2 heal_charm 15 5 0;");
    EXPECT_EQ(SimManager::instance().variable(string("first_apple"))->value(), 1);
    EXPECT_DOUBLE_EQ(lyingObject(1).regenerationDelay(), 30.0);
    // The single event belongs to the bread. The apple and the sprite regenerate too, but while
    // they are lying there they have nothing scheduled.
    EXPECT_EQ(SimManager::instance().eventCount(), 1u) << "the bread comes later";

    // By 120 s the bread's event is due; running the due events adds it behind the five objects
    // already there.
    at(120.0);
    SimManager::instance().executeDueEvents();
    ASSERT_EQ(lyingObjects().size(), 6u);
    EXPECT_EQ(lyingObjects().back()->typeData().name(), "bread");
    EXPECT_FALSE(lyingObjects().back()->regenData().regenerates()) << "it appears once";

    struct Case
    {
        const char* line;
        const char* why;
    };
    // Each bad line gets a block of its own, so that one refusal cannot hide another line being
    // accepted.
    for (const Case c : {Case{"food crown position 3 4", "no food of that name"},
                         Case{"mana_sprite position 3", "too few tokens"}, Case{"food apple at 3 4", "no position"},
                         Case{"ingredient apple position 3 4", "no ingredient"}, Case{"chest gold position 1 1", "no kind"},
                         Case{"talisman position 1 1", "a talisman needs its type"}})
        EXPECT_FALSE(read(&VLLogScenarioImpl::readObjectsBlock, std::string("objects\n{\n") + c.line + "\n}\n"))
            << c.why;
    // Still the five placed objects and the bread: a refused line leaves nothing behind in the
    // world.
    EXPECT_EQ(lyingObjects().size(), 6u);
}

using ClientObjectsChild = ObjectsTest;

// The fixture alias gives this test its own suite name, so the host's test can select exactly this
// one with a filter when it starts the program a second time.
TEST_F(ClientObjectsChild, Run)
{
    using namespace std::chrono_literals;
    // In an ordinary run the variable is not set and the test is skipped. Only its presence
    // matters here, not its value.
    if (!std::getenv("VL2_OBJECTS_ROLE"))
        GTEST_SKIP() << "runs as a child of the host's test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    logictest::TestBroker broker;
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    logictest::pumpUntil([&] { return net.players().size() >= 2; }, 10s);
    ScenarioText text(objectsBlock);
    // The reader is called directly so that its raw flag can be printed: 0 means the block was
    // read without failure.
    const bool failed = scenario().readObjectsBlock(text.tokeniser);
    // Printed before the "read" signal, and so before the host makes anything: what is counted
    // here could only come from this process reading the block. The host compares the line word
    // for word, so both places must change together.
    std::printf("C failed %d made %zu events %zu\n", failed ? 1 : 0, lyingObjects().size(),
                SimManager::instance().eventCount());
    std::fflush(stdout);
    testsupport::signalMeeting("read");
    // Four, because of the five objects the host places at once the talisman is not announced. On
    // a timeout the child still prints what it has, and the host's comparison then fails with that
    // text in its trace.
    logictest::pumpUntil([] { return lyingObjects().size() >= 4; }, 20s);
    std::printf("C copies %s\n", lyingText().c_str());
    std::fflush(stdout);
    testsupport::signalMeeting("copies");
    // The session is kept open until the host has seen the copies; leaving earlier would change
    // the session under the host's checks.
    logictest::pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    // The broker is a local of this test, so the network must let go of it before the function
    // ends.
    net.setMessageHandler(nullptr);
    net.closeSession();
}

TEST_F(ObjectsTest, OnANetworkClientTheBlockMakesNothingAndTheHostAnnouncesAllButTalismans)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(logictest::hostSession());
    logictest::TestBroker broker;
    NetNetwork::instance().setMessageHandler(&broker);
    // Running the child blocks until it exits, so it happens on another thread; this one has to
    // keep pumping the network, or the child could neither join nor receive its copies. The child
    // is this same executable with a filter for the client's half.
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=ClientObjectsChild.Run"},
                                {"VL2_OBJECTS_ROLE=client"}, &out);
        return out;
    });
    const bool clientRead = logictest::pumpUntil([] { return testsupport::hasMeeting("read"); }, 30s);
    // Done only once the client has read its block and printed its counts, so the host's objects
    // cannot be mistaken for ones the client made.
    EXPECT_TRUE(read(&VLLogScenarioImpl::readObjectsBlock, objectsBlock));
    const bool copied = logictest::pumpUntil([] { return testsupport::hasMeeting("copies"); }, 30s);
    // Signalled whatever the waits returned, and ahead of the assertion on them, so that a failure
    // here does not leave the child waiting for its timeout.
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    ASSERT_TRUE(clientRead && copied);
    EXPECT_NE(out.find("C failed 0 made 0 events 0\n"), std::string::npos) << "the host's to make";
    // The same objects in the same order as on the host, without "5 talisman_law 14 4 0;" and with
    // the apple's and the sprite's last figure 0 instead of 1.
    EXPECT_NE(out.find("C copies 0 apple 3 17 0;3 manasprite 9 17 0;4 toadstool 17 7 0;2 heal_charm 15 5 0;\n"), std::string::npos)
        << "the copies never regenerate; the talisman stays on the host";
    NetNetwork::instance().setMessageHandler(nullptr);
    NetNetwork::instance().closeSession();
}

TEST_F(ContentTest, AModelsBlockLocksTheTextureGroupsTheSetManagerDefinesAndLoadsEachModelSet)
{
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    // Makes levelprops a group the manager knows, while nosuchgroup stays undefined; the block
    // below names both to show the difference.
    sets.defineSet("levelprops", {});
    // Other sets may be pinned already, so the later checks compare against this count instead of
    // a fixed number.
    const std::uint32_t pinned = sets.pinnedCount();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    const SysPathName modelSet("models/greenvale.mesh_set_low.bin");
    ASSERT_FALSE(repository.isFileLoaded(modelSet));

    // The block names the .lod file, but what gets loaded is the matching mesh_set_low.bin. The
    // scenario's own list keeps the .lod name, as the checks below show.
    EXPECT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n"
                                                          "textures\n{\nlevelprops\nnosuchgroup\n}\n}\n"));
    EXPECT_EQ(scenario().textureGroups(), ctl_vector<string>{string("levelprops")}) << "the unknown group is skipped";
    EXPECT_EQ(sets.pinnedCount(), pinned + 1);
    EXPECT_TRUE(reported("Loading texture group levelprops for this level.\n"));
    EXPECT_TRUE(repository.isFileLoaded(modelSet));
    EXPECT_TRUE(repository.contains(string("box")));
    ASSERT_EQ(scenario().modelSetFiles().size(), 1u);
    EXPECT_EQ(scenario().modelSetFiles()[0], SysPathName("models/greenvale.lod"));
    EXPECT_TRUE(reported(std::string("Scenario is loading persisted file ") + SysPathName("models/greenvale.lod").c_str() +
                         "\n"));

    // The first text has a sub-block the reader does not know; the second ends before either of
    // its braces is closed.
    for (const char* text : {"models\n{\nsounds\n}\n", "models\n{\nmeshes\n{\nmodels/greenvale.lod\n"})
        EXPECT_FALSE(read(&VLLogScenarioImpl::readModelsBlock, text)) << text;

    // Teardown unlocks the groups and unloads the model sets.
    scenario().teardown();
    EXPECT_EQ(sets.pinnedCount(), pinned);
    EXPECT_FALSE(repository.isFileLoaded(modelSet));
    EXPECT_TRUE(scenario().textureGroups().empty());
    EXPECT_TRUE(scenario().modelSetFiles().empty());
}

TEST_F(ContentTest, AnEntitiesBlockTakesDefinesOfThreeTokensAndInstancesOfTwo)
{
    // An instances file holding nothing but a comment is valid, so the first case tests the
    // entities block itself and not the placing of instances.
    std::ofstream("empty.ins") << "// nothing\n";
    const struct
    {
        const char* lines;
        bool ok;
    } cases[] = {
        {"define crate box\ndefine barrel box\ninstances empty.ins\n", true},
        {"instances empty.ins now\n", false},
        {"define crate\n", false},
        {"define crate box big\n", false},
        {"objects box\n", false},
    };
    // The frame of the block is added here, closing brace included, so each case holds only the
    // lines whose token count or keyword is in question.
    for (const auto& each : cases)
        EXPECT_EQ(read(&VLLogScenarioImpl::readEntitiesBlock, std::string("entities\n{\n") + each.lines + "}\n"), each.ok)
            << each.lines;
}

TEST_F(ContentTest, InstancesStandOnTheTerrainTurnedByTheirOrientationWithTheirRace)
{
    fs::copy(testsupport::demoDir() / "data/scenarios", "data/scenarios",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The models come first: an instance line whose name matches no known model is refused, as the
    // crate line of a later test shows.
    ASSERT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n}\n"));
    ASSERT_FALSE(scenario().readInstancesFile(SysPathName(demoInstances)));
    const ctl_pvector<W4dEntity>& instances = scenario().instances();
    ASSERT_EQ(instances.size(), 5u);

    // "box position 12.5 16 -300 orientation 90 attributes no_race": on the slope.
    const W4dEntity& turned = *instances[2];
    const MexPoint3d at = turned.globalTransform().position();
    EXPECT_FLOAT_EQ(at.x(), 12.5f);
    EXPECT_FLOAT_EQ(at.y(), 16.0f);
    // The file asks for a height of -300. A value that low means "stand on the ground", so the
    // terrain height at (12.5, 16) takes its place; a height above -250 would be kept.
    EXPECT_FLOAT_EQ(at.z(), pLevel_->terrainHeight(12.5f, 16.0f));
    EXPECT_GT(at.z(), 0.0f);
    MexVec3 xAxis;
    turned.globalTransform().xBasis(xAxis);
    // Orientation is in degrees about the vertical: at 90 the x axis becomes (cos 90, sin 90) =
    // (0, 1). The tolerance is there because the cosine is not exactly zero in floating point.
    EXPECT_NEAR(xAxis.x(), 0.0f, 1e-6);
    EXPECT_NEAR(xAxis.y(), 1.0f, 1e-6);
    EXPECT_EQ(turned.pParent(), pLevel_->domainAt(12.5f, 16.0f));
    // Until the instances step runs, the entity's owner data carries the race from the line:
    // no_race gives 0, and race_2 gives 2, as the goblin shows below.
    EXPECT_EQ(turned.ownerData(), 0);
    EXPECT_EQ(turned.name().text(), "box");

    EXPECT_EQ(instances[4]->ownerData(), 2) << "the goblin's race_2";
    EXPECT_EQ(instances[4]->name().text(), "goblin");
}

TEST_F(ContentTest, AFailedInstancesLineFailsTheFileAndTheLinesAfterItMakeNothing)
{
    ASSERT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n}\n"));
    // The model name, position with three values, orientation with one, and a keyword pair the
    // reader does not know: 1 + 4 + 2 + 2 = 9 tokens.
    ASSERT_TRUE(readInstances("box position 1 2 3 orientation 0 colour red\n"));
    ASSERT_EQ(scenario().instances().size(), 1u) << "nine tokens, the unknown pair skipped";
    EXPECT_FLOAT_EQ(scenario().instances()[0]->globalTransform().position().z(), 3.0f)
        << "a height above -250 is kept";

    const char* const failures[] = {
        "box position 1 2 3 orientation",              // six tokens
        "box position 1 2 3 orientation 0 attributes", // eight
        "box position 1 2 3 size 4 5",                 // no orientation
        "box orientation 0 size 4 5 position",         // a keyword without its values
        "box position 1 2 3 orientation 0 attributes race_9", // no race: would index past the nine
        "box position 30 2 3 orientation 0",           // off the level
        "box position 1 two 3 orientation 0",          // not a number
        "box position 1 2 3 orientation inf",          // not finite
        "crate position 1 2 3 orientation 0",          // no such model
    };
    for (const char* line : failures)
    {
        // Every bad line is followed by a good one. The count has to stay at the single box made
        // before the loop, which shows both that the bad line made nothing and that reading
        // stopped there.
        EXPECT_FALSE(readInstances(std::string(line) + "\nbox position 5 5 0 orientation 0\n")) << line;
        EXPECT_EQ(scenario().instances().size(), 1u) << line;
    }
}

TEST_F(ContentTest, TheInstancesStepMakesActorsOfClassesAndSceneryOfTheRest)
{
    fs::copy(testsupport::demoDir() / "data/scenarios", "data/scenarios",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n}\n"));
    ASSERT_TRUE(read(&VLLogScenarioImpl::readEntitiesBlock,
                     std::string("entities\n{\ninstances ") + demoInstances + "\n}\n"));
    // A copy on purpose: the step empties the scenario's list, and the pointers are needed
    // afterwards to see where each entity went.
    const ctl_pvector<W4dEntity> instances = scenario().instances();
    ASSERT_EQ(instances.size(), 5u);

    // A goblin needs its race to become an actor, so without the races the step must leave the
    // list untouched for a later call rather than drop it.
    scenario().setRacesRead(false);
    scenario().createInstances();
    EXPECT_EQ(scenario().instances().size(), 5u) << "nothing before the races are known";
    EXPECT_TRUE(scenario().entities().empty());

    // The world fixture may already hold actors, so only the difference is checked.
    const std::size_t actorsBefore = scenario().allActors().size();
    scenario().setRacesRead(true);
    scenario().createInstances();
    EXPECT_TRUE(scenario().instances().empty());
    ASSERT_EQ(scenario().allActors().size(), actorsBefore + 1);
    const VLLogActor& goblin = *scenario().allActors().back();
    EXPECT_EQ(&goblin.physicalActor().entity(), instances[4]) << "the actor stands on the instance's entity";
    EXPECT_EQ(goblin.race(), 2);
    EXPECT_EQ(goblin.actorType(), VLLogActor::CREATURE);
    // The race has moved to the actor, so the owner data that carried it is set back to 0.
    EXPECT_EQ(instances[4]->ownerData(), 0);

    const ctl_pvector<W4dEntity>& scenery = scenario().entities();
    // The first four instances are boxes, which name no class of actor. They become scenery in
    // file order, and the goblin, the fifth, is missing from the list.
    ASSERT_EQ(scenery, ctl_pvector<W4dEntity>(instances.begin(), instances.begin() + 4));
    // Scenery gets the id its model name has in the scenario object table; all four are boxes, so
    // they share one id.
    const auto boxId =
        static_cast<std::uint32_t>(VLPhysEntityIdRegistry::instance().scenarioObjectTable().idOf("box"));
    for (const W4dEntity* pEntity : scenery)
    {
        EXPECT_TRUE(pEntity->meshInstanceFlag());
        EXPECT_EQ(pEntity->externalId(), boxId);
    }
}

// The demo model set's meshes carry no bounds: the skinned goblin stands in for a prop with a
// footprint.
const char* const acrossTiles = "goblin_skin position 10 4 1 orientation 45\n"
                                "goblin_skin position 4 4 1 orientation 0\n";

TEST_F(ContentTest, SceneryIntersectsTheDomainsItsFootprintCoversAndTakesThemBackFromASave)
{
    ASSERT_TRUE(readInstances(acrossTiles));
    scenario().setRacesRead(true);
    scenario().createInstances();
    ctl_pvector<W4dEntity> saved;
    // A stale entry, to show that copying out replaces the contents of the list instead of adding
    // to them.
    saved.push_back(nullptr);
    scenario().copyEntitiesOut(saved);
    ASSERT_EQ(saved, scenario().entities());
    ASSERT_EQ(saved.size(), 2u);
    // The first object stands at x = 10, and these points to either side of it fall in different
    // domains, so its footprint reaches into both.
    W4dDomain* const pLeft = pLevel_->domainAt(9.0f, 4.0f);
    W4dDomain* const pRight = pLevel_->domainAt(11.0f, 4.0f);
    ASSERT_NE(pLeft, pRight);
    // One of the two domains is the object's parent. Only the other belongs in its intersecting
    // list, and which is which depends on how the point x = 10 is assigned, so it is worked out
    // here instead of assumed.
    W4dDomain* const pOther = saved[0]->pParent() == pLeft ? pRight : pLeft;
    EXPECT_EQ(domainsOf(*saved[0]), W4dEntity::Domains{pOther}) << "across the first two columns of tiles";
    // The second object, at x = 4, stays inside its parent's domain and so has nothing to list.
    EXPECT_TRUE(domainsOf(*saved[1]).empty());

    std::vector<W4dEntity::Domains> domains;
    for (W4dEntity* pEntity : saved)
    {
        // The lists are noted down first, then wiped along with the mesh flag. Restoring gets only
        // the bare entities, so the lists have to be found again from where each one stands.
        domains.push_back(domainsOf(*pEntity));
        pEntity->clearIntersectingDomains();
        pEntity->meshInstanceFlag(false, 1);
    }
    scenario().restoreEntities(saved);
    EXPECT_EQ(scenario().entities(), saved);
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ(domainsOf(*saved[i]), domains[i]) << i;
        EXPECT_TRUE(saved[i]->meshInstanceFlag()) << i;
    }
}

TEST_F(ContentTest, OnTheMachineOwningTheWorldEachRacesActorsWithoutAMasterServeTheRacesWizard)
{
    VLLogCastOfCharacters cast;
    scenario().setCastOfCharacters(&cast);
    // The instance line needs a model under the name wizard_chaos; the goblin's is made to answer
    // to it, as only the actor's class matters here.
    W4dEntityRepository::instance().alias(string("wizard_chaos"), string("goblin"));
    const std::size_t before = scenario().allActors().size();
    // The wizard and a goblin share race 2, a goblin of race 1 has no wizard to serve, and one of
    // race 3 cannot be held. The new actors follow the order of these lines, which the indices
    // from "before" rely on.
    ASSERT_TRUE(readInstances("wizard_chaos position 15 6 -300 orientation 0 attributes race_2\n"
                              "goblin position 14 16 -300 orientation 180 attributes race_2\n"
                              "goblin position 6 4 -300 orientation 0 attributes race_1\n"
                              "goblin position 8 4 -300 orientation 0 attributes race_3\n"));
    scenario().setRacesRead(true);
    scenario().createInstances();
    ASSERT_EQ(scenario().allActors().size(), before + 3) << "race 3 has no process to hold a goblin";
    // The goblin of race 3 is not turned into scenery either: its name is that of a class, so it
    // is simply not made.
    EXPECT_TRUE(scenario().entities().empty());
    const ctl_pvector<VLLogActor>& actors = scenario().allActors();
    VLLogActor* pWizard = actors[before];
    EXPECT_EQ(pWizard->actorType(), VLLogActor::WIZARD);
    EXPECT_EQ(pWizard->race(), 2);
    ASSERT_TRUE(scenario().raceController(2).hasWizard());
    EXPECT_EQ(scenario().raceController(2).wizard(), pWizard);
    EXPECT_EQ(static_cast<VLLogActor*>(actors[before + 1]->masterWizard()), pWizard);
    EXPECT_FALSE(actors[before + 2]->hasMasterWizard()) << "race 1 has no wizard";
    // The cast is a local of this test, so the scenario must not keep its address beyond it.
    scenario().setCastOfCharacters(nullptr);
}

using ClientInstancesChild = ContentTest;

// The client's half of the test below, started by it in a second process under this suite name and
// skipped in an ordinary run.
TEST_F(ClientInstancesChild, Run)
{
    using namespace std::chrono_literals;
    if (!std::getenv("VL2_CONTENT_ROLE"))
        GTEST_SKIP() << "runs as a child of the host's test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    ASSERT_TRUE(logictest::joinFirstSession());
    ASSERT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n}\n"));
    const bool failed = scenario().readInstancesFile(SysPathName("client.ins"));
    std::string names;
    // Each name brings its own leading space, so the line reads "instances box" for one and ends
    // right after "instances" for none.
    for (const W4dEntity* pEntity : scenario().instances())
        names += " " + std::string(pEntity->name().text().c_str());
    std::printf("C host %d failed %d instances%s\n", net.isHost() ? 1 : 0, failed ? 1 : 0, names.c_str());
    std::fflush(stdout);
    testsupport::signalMeeting("read");
    logictest::pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.closeSession();
}

TEST_F(ContentTest, OnANetworkClientTheInstancesOfClassesAreLeftToTheHost)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(read(&VLLogScenarioImpl::readModelsBlock, "models\n{\nmeshes\n{\nmodels/greenvale.lod\n}\n}\n"));
    // Written before the child starts, as the child reads this very file. It holds one instance
    // that names a class and one that is plain scenery, so the two treatments show up side by
    // side.
    std::ofstream("client.ins") << "goblin position 14 16 -300 orientation 0 attributes race_2\n"
                                   "box position 12 14 -300 orientation 0\n";
    ASSERT_TRUE(logictest::hostSession());
    auto child = nettest::startChild("ClientInstancesChild.Run", {"VL2_CONTENT_ROLE=client"});
    // From here on this flag hides the fixture's read() helper, so the rest of the test has to
    // call the scenario's reader directly.
    const bool read = logictest::pumpUntil([] { return testsupport::hasMeeting("read"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(read);
    EXPECT_NE(out.find("C host 0 failed 0 instances box\n"), std::string::npos) << "the goblin is the host's to make";

    // The host makes both.
    EXPECT_FALSE(scenario().readInstancesFile(SysPathName("client.ins")));
    EXPECT_EQ(scenario().instances().size(), 2u);
    NetNetwork::instance().closeSession();
}

TEST_F(ContentTest, AMilestoneNeedsItsValuesAndADescriptionOfTheStringTable)
{
    VLLogScoreSheet sheet;
    scenario().setScoreSheet(&sheet);
    // The identifier is written with a capital but looked up as "shrine" below, since the text is
    // lowered on its way in.
    EXPECT_TRUE(read(&VLLogScenarioImpl::readMilestoneBlock,
                     "milestone\n{\nidentifier Shrine\ndescription IDS_MILESTONE_SHRINE\n"
                     "experience_points_for_completion 40\n}\n"));
    ASSERT_TRUE(sheet.hasMilestone(string("shrine")));
    EXPECT_EQ(sheet.milestone(string("shrine")).textId(), 1900u);
    EXPECT_EQ(sheet.milestone(string("shrine")).experience(), 40);

    // The first block names a text the string table does not have, the second leaves out the
    // experience points.
    for (const char* values : {"identifier tower\ndescription IDS_NO_SUCH_TEXT\nexperience_points_for_completion 5\n",
                               "identifier tower\ndescription IDS_MILESTONE_SHRINE\n"})
        EXPECT_FALSE(read(&VLLogScenarioImpl::readMilestoneBlock, std::string("milestone\n{\n") + values + "}\n"))
            << values;
    // Only the shrine: neither of the refused blocks leaves a "tower" on the sheet.
    EXPECT_EQ(sheet.milestoneCount(), 1u);
    scenario().setScoreSheet(nullptr);
}

TEST_F(ContentTest, SoundCataloguesMusicChannelsAndVolumetricFilesAreListsOfOneTokenLines)
{
    using Reader = bool (VLLogScenarioImpl::*)(UtlLineTokeniser&);
    const Reader music = &VLLogScenarioImpl::readMusicChannelsBlock;
    const Reader volumetric = &VLLogScenarioImpl::readVolumetricFilesBlock;
    const Reader sounds = &VLLogScenarioImpl::readSoundCataloguesBlock;
    // The refusals cover a repeated entry, also when it differs only in case, a name starting with
    // a digit (a later digit, as in calm_2, is fine), two tokens on a line, a missing or shared
    // opening brace, a file that does not exist, and a block that is never closed.
    const struct
    {
        Reader reader;
        const char* text;
        bool ok;
    } cases[] = {
        {music, "music_channels\n{\nbattle\ncalm_2\n}\n", true},
        {music, "music_channels\n{\nbattle\nBattle\n}\n", false},
        {music, "music_channels\n{\n2nd\n}\n", false},
        {music, "music_channels\n{\nbattle calm\n}\n", false},
        {music, "music_channels\nbattle\n}\n", false},
        {music, "music_channels\n{ battle\n}\n", false},
        {volumetric, "volumetric_files\n{\nsounds/levels/greenvale.dat\n}\n", true},
        {volumetric, "volumetric_files\n{\nsounds/levels/greenvale.dat\nSounds/Levels/GREENVALE.dat\n}\n", false},
        {volumetric, "volumetric_files\n{\nsounds/levels/nowhere.dat\n}\n", false},
        {sounds, "sound_catalogues\n{\nsounds/levels/greenvale_effects.dat\n}\n", true},
        {sounds, "sound_catalogues\n{\nsounds/levels/nowhere.dat\n}\n", false},
        {sounds, "sound_catalogues\n{\nsounds/levels/greenvale_effects.dat\n", false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(read(each.reader, each.text), each.ok) << each.text;

    ASSERT_TRUE(read(music, "music_channels\n{\nbattle\ncalm\n}\n"));
    EXPECT_EQ(scenario().musicChannels(), (ctl_vector<string>{string("battle"), string("calm")})) << "emptied first";
    ASSERT_TRUE(read(volumetric, "volumetric_files\n{\nsounds/levels/greenvale.dat\n}\n"));
    // The same file was already read among the cases, and a repeated entry is refused, so this
    // read could only succeed because the list is emptied first.
    EXPECT_EQ(scenario().volumetricFiles().size(), 1u);
    // Through the archive any catalogue path is taken.
    SysMetaFile::setUseMetaFile(true);
    EXPECT_TRUE(read(sounds, "sound_catalogues\n{\nsounds/levels/nowhere.dat\n}\n"));
    // The switch is global to the process and has to be put back, or later tests would look for
    // their files in the archive.
    SysMetaFile::setUseMetaFile(false);
    // Unlike the other two lists, this one grows from block to block. Only two of the catalogue
    // blocks succeeded, with one line each, so the third entry comes from a block that failed: a
    // failure does not take back what was already added.
    EXPECT_EQ(scenario().soundCatalogues().size(), 3u) << "the catalogues read by every block";

    scenario().teardown();
    EXPECT_TRUE(scenario().soundCatalogues().empty());
    EXPECT_TRUE(scenario().volumetricFiles().empty());
}

TEST_F(ContentTest, RestoredRacesMakeThePCRaceLocalAndTakePartWithRaceZero)
{
    scenario().createRaces();
    scenario().race(3).setType(VLLogRaceType::PC);
    scenario().race(5).setType(VLLogRaceType::AI);
    // Deliberately not the race of type PC, so that the change to 3 after restoring, and the lack
    // of change after a refusal, can both be seen.
    scenario().setLocalRace(1);
    ctl_pvector<VLLogIRace> races;
    races.push_back(nullptr);
    scenario().copyRacesOut(races);
    ASSERT_EQ(races.size(), 9u);

    // A list the registry could not index is refused before it replaces the races.
    ctl_pvector<VLLogIRace> eight(races.begin(), races.end() - 1);
    // The right number of races but with 1 and 2 exchanged, so that an entry's place no longer
    // matches its race number. The list above keeps the order but is one short of the nine.
    ctl_pvector<VLLogIRace> swapped = races;
    std::swap(swapped[1], swapped[2]);
    EXPECT_FALSE(scenario().restoreRaces(eight));
    EXPECT_FALSE(scenario().restoreRaces(swapped));
    EXPECT_EQ(scenario().localRace(), 1);

    ASSERT_TRUE(scenario().restoreRaces(races));
    EXPECT_EQ(scenario().localRace(), 3);
    // The registry takes over the very objects of the list rather than copies of them.
    EXPECT_EQ(&scenario().race(3), races[3]);
    const NavRaceMask present = scenario().navRaceHandler()->presentRaces();
    // One bit for each race taking part: 1 + 8 + 32 = 41 for the races 0, 3 and 5. The count
    // beside it has to agree with the number of set bits.
    EXPECT_EQ(present.mask, (1u << 0) | (1u << 3) | (1u << 5));
    EXPECT_EQ(present.count, 3u);
    EXPECT_TRUE(reported("copy from logical races gives 9 races \n"));
    EXPECT_TRUE(scenario().fogOfWarHandler()->tracksRace(3));
}

TEST_F(ContentTest, ModelSetFilesAndTextureGroupsAreTakenBackAndTheOtherListsReplaced)
{
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    sets.defineSet("levelprops", {});
    const std::uint32_t pinned = sets.pinnedCount();
    scenario().restoreModelSetFiles({SysPathName("models/greenvale.lod")});
    EXPECT_TRUE(W4dEntityRepository::instance().isFileLoaded(SysPathName("models/greenvale.mesh_set_low.bin")));
    EXPECT_EQ(scenario().modelSetFiles().size(), 1u);
    scenario().restoreTextureGroups({string("levelprops")});
    scenario().restoreTextureGroups({string("menu")});
    EXPECT_EQ(scenario().textureGroups(), (ctl_vector<string>{string("levelprops"), string("menu")})) << "appended";
    // Two groups are now listed but only one pin was added: "menu" enters the list without pinning
    // a set.
    EXPECT_EQ(sets.pinnedCount(), pinned + 1);

    // Restored twice with different channels, so that the copy taken below, holding only "calm",
    // shows the second list replaced the first.
    scenario().restoreMusicChannels({string("battle")});
    scenario().restoreMusicChannels({string("calm")});
    scenario().restoreVolumetricFiles({SysPathName("sounds/levels/greenvale.dat")});
    // Neither file is created here: restoring takes the paths as they are, whereas reading a block
    // outside the archive refuses a catalogue that does not exist.
    scenario().restoreSoundCatalogues({SysPathName("a.dat"), SysPathName("b.dat")});
    // The "old" entries here and in the files list must be gone after copying out, which replaces
    // whatever the caller's list held.
    ctl_vector<string> channels{string("old")};
    ctl_vector<string> groups;
    ctl_vector<SysPathName> files{SysPathName("old")};
    ctl_vector<SysPathName> catalogues;
    ctl_vector<SysPathName> modelSets;
    scenario().copyMusicChannelsOut(channels);
    scenario().copyTextureGroupsOut(groups);
    scenario().copyVolumetricFilesOut(files);
    scenario().copySoundCataloguesOut(catalogues);
    scenario().copyModelSetFilesOut(modelSets);
    EXPECT_EQ(channels, ctl_vector<string>{string("calm")});
    EXPECT_EQ(groups, scenario().textureGroups());
    EXPECT_EQ(files, ctl_vector<SysPathName>{SysPathName("sounds/levels/greenvale.dat")});
    EXPECT_EQ(catalogues, (ctl_vector<SysPathName>{SysPathName("a.dat"), SysPathName("b.dat")}));
    EXPECT_EQ(modelSets, ctl_vector<SysPathName>{SysPathName("models/greenvale.lod")});
}
// Uses the fixture for whole scenarios instead of the one for single blocks, since here the demo's
// scenario file is loaded from start to end.
class DemoContent : public scntest::ScenarioTest
{
protected:
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
};

TEST_F(DemoContent, TheDemoScenarioPlacesItsPropsAndListsItsMilestoneSoundsAndMusic)
{
    VLLogScoreSheet sheet;
    scenario().setScoreSheet(&sheet);
    scenario().setCastOfCharacters(pCast_.get());
    // Returns true on success, the opposite of the block readers above.
    ASSERT_TRUE(scenario().load(gameData("data/scenarios/greenvale/sp_greenvale.scn")));

    // The instances file has five entries; the goblin among them has become an actor, which leaves
    // the four boxes as scenery.
    ASSERT_EQ(scenario().entities().size(), 4u);
    for (const W4dEntity* pEntity : scenario().entities())
        EXPECT_EQ(pEntity->name().text(), "box");
    EXPECT_EQ(scenario().modelSetFiles(),
              (ctl_vector<SysPathName>{SysPathName("models/greenvale.lod"), SysPathName("models/portals.lod")}));
    ASSERT_EQ(scenario().entryExitPortals().size(), 2u);
    EXPECT_TRUE(scenario().hasEntryExitPortal("east_gate"));
    EXPECT_TRUE(scenario().entryExitPortal("east_gate").isActive());
    EXPECT_FALSE(scenario().entryExitPortal("west_gate").isActive()) << "hidden until the rules show it";
    EXPECT_FALSE(scenario().hasEntryExitPortal("north_gate"));
    EXPECT_TRUE(sheet.hasMilestone(string("keep_shrine")));
    EXPECT_EQ(scenario().musicChannels(), (ctl_vector<string>{string("battle"), string("calm")}));
    EXPECT_EQ(scenario().soundCatalogues(),
              ctl_vector<SysPathName>{SysPathName("sounds/levels/greenvale_effects.dat")});
    EXPECT_EQ(scenario().volumetricFiles(), ctl_vector<SysPathName>{SysPathName("sounds/levels/greenvale.dat")});

    // The raiders' goblin of the instances file serves the wizard of their race block.
    const VLLogActor* pGoblin = scenario().raceActors(2).back();
    EXPECT_EQ(pGoblin->physicalData().name(), "goblin");
    ASSERT_TRUE(scenario().raceController(2).hasWizard());
    EXPECT_EQ(static_cast<const VLLogActor*>(pGoblin->masterWizard()), scenario().raceController(2).wizard());

    // The apple that comes back and the sprite at the northern edge lie in the world; the bread
    // appears after 120 s.
    std::vector<std::string> objects;
    for (const VLLogHandHeldObject* pObject : lyingObjects())
        objects.emplace_back(pObject->typeData().name().c_str());
    // The order is that of the lines in the scenario, with the bread missing because its time has
    // not come yet.
    EXPECT_EQ(objects, (std::vector<std::string>{"apple", "manasprite"}));
    EXPECT_TRUE(lyingObject(0).regenData().regenerates());
    EXPECT_DOUBLE_EQ(lyingObject(1).regenerationDelay(), 30.0);
    EXPECT_GE(lyingObject(1).position().y(), 18.0f) << "near the edge it asked for";

    // Never made on a place of power.
    const VLLogPlaceOfPower& place = *scenario().placesOfPower().front();
    UtlLineTokeniser::Tokens line;
    // The tokens are put together by hand, in the lower case the tokeniser would have delivered,
    // to ask for an apple at (10, 8).
    for (const char* word : {"food", "apple", "position", "10", "8", "regen"})
        line.push_back(string(word));
    const VLLogHandHeldObject* pNear = VLLogRegenHandHeldObjectI::parse(line).createObject();
    ASSERT_NE(pNear, nullptr);
    const MexPoint3d at = pNear->position();
    // Distance on the ground only, height left out. The apple has to end up outside the inner
    // radius whatever position its line asked for.
    EXPECT_GT(std::hypot(at.x() - place.centre().x(), at.y() - place.centre().y()), place.innerRadius());
    // Torn down while the score sheet still exists, and only then is the scenario's pointer to
    // this local cleared.
    scenario().teardown();
    scenario().setScoreSheet(nullptr);
}
} // namespace
