// A battle of greenvale's single-player scenario written into a saved game at 60 simulated seconds
// and read back in fresh processes: the game data of the GUI state field by field, the model sets,
// the actors, the camera and the overlay as saved; the read recorded and played back alike; the
// version word not checked; a read under a progress tracker in three tasks, and without one; a
// save cut short refused.

#include "game/screens/core/database.hpp"
#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/impl/guipersistenceimpl.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/tests/savedworld.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "base/tests/recordingreporter.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "recorder/recorder.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/camera.hpp"
#include "world/entityrepository.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
using ingametest::describe;
using ingametest::SavedBattle;
using ingametest::runPhase;

// Battles are saved in one phase and read in others, and the files under the test root are what
// passes between the phases. saved turns a battle with its cast and score sheet into bytes, and
// Loaded does the reverse and holds the result until its scope ends. The phases write text
// descriptions and resaved bytes, which the first test compares at its end, outside the child
// processes. Because the scenario, the persistence and the clock are singletons, a phase takes
// down its battle and then clears the scenario's cast before the local objects go.
std::filesystem::path file(const std::string& name)
{
    return testsupport::testRoot() / name;
}

std::string readFile(const std::filesystem::path& path)
{
    return testsupport::readFile(path);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    testsupport::writeFile(path, bytes);
}

std::string saved(const VLGuiIngame& battle, VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet)
{
    std::ostringstream target(std::ios::binary);
    SavedBattle game{&cast, &sheet, &battle};
    {
        // The inner scope destroys the output stream before the bytes are taken, so that
        // target.str() includes whatever it may still write on closing.
        PerOstream out(target);
        out << game;
    }
    EXPECT_TRUE(game.done);
    return target.str();
}

// The battle read from the bytes; null when the read failed.
struct Loaded
{
    // Reads straight into the cast and sheet members, to which the battle stays tied. A failed
    // read does not throw here: it leaves read false, pBattle null and the reason in error.
    explicit Loaded(const std::string& bytes)
    {
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        SavedBattle game{&cast, &sheet};
        in >> game;
        // Both conditions count: the item must have run to its end, and the stream must not have
        // failed on the way.
        read = game.done && !in.failed();
        // A battle whose item failed is gone with it.
        if (read)
            pBattle.reset(game.pRead);
        error = in.failed() ? in.errorText() : "";
    }
    ~Loaded()
    {
        // The battle goes first, then the scenario lets go of the cast. The cast is a member and
        // dies after this body, so the scenario would otherwise keep a pointer to a destroyed
        // object.
        pBattle.reset();
        VLLogScenario::instance().setCastOfCharacters(nullptr);
    }
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    std::unique_ptr<VLGuiIngame> pBattle;
    bool read = false;
    std::string error;
};

// The paths of the file name, written with either separator.
std::size_t count(const ctl_vector<SysPathName>& paths, const std::string& name)
{
    return std::size_t(std::count_if(paths.begin(), paths.end(), [&](const SysPathName& path) {
        const std::string text(path.c_str());
        // The name must be the whole last part of the path: "models/portals.lod" counts for
        // "portals.lod", but "oldportals.lod" does not, and neither does the bare name without a
        // separator before it.
        return text.size() > name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0 &&
               (text[text.size() - name.size() - 1] == '/' || text[text.size() - name.size() - 1] == '\\');
    }));
}

// The version word: the first raw item, before the planet path.
std::size_t versionOffset(const std::string& bytes)
{
    // The bytes 0b 01 00 00 are 267 with the lowest byte first. The length 4 has to be given,
    // since the string would otherwise end at the first zero byte.
    const std::size_t at = bytes.find(std::string("\x0b\x01\x00\x00", 4));
    // A match behind the first "greenvale" is some other data and counts as not found. If the word
    // is missing altogether, find gives npos, the comparison fails and npos is returned as well.
    return at < bytes.find("greenvale") ? at : std::string::npos;
}
} // namespace

TEST(VLGuiSavedBattle, ReadInFreshProcessesAsSavedAndPlayedBackAlike)
{
    const std::string recording = file("load.rec").string();

    runPhase("save", "", [](screentest::ScreenApp&) {
        ingametest::readModels();
        VLLogCastOfCharacters cast;
        VLLogScoreSheet sheet;
        const VLLogGameData data = ingametest::savedBattleData();
        auto pBattle = std::make_unique<VLGuiIngame>(data, cast, sheet, false);
        ASSERT_FALSE(pBattle->mainMenuRequested());
        VLLogScenario& scenario = VLLogScenario::instance();
        EXPECT_EQ(count(scenario.modelSetFiles(), "portals.lod"), 1u);
        SimTime& clock = SimManager::instance().simTime();
        // The high rate makes the cap on frame time decide the step. At 0.25 simulated seconds per
        // update, 60 seconds take about 240 updates.
        clock.rate(1000.0);
        clock.maxFrameTime(0.25);
        // The frame limit ends the loop if the clock should stand still; the assertion after it
        // then fails instead of the test hanging.
        for (long frames = 0; frames < 100000000 && clock.time() < 60.0; ++frames)
            pBattle->update();
        ASSERT_GE(clock.time(), 60.0);
        // Values set by hand just before saving, so that the loaded data must have them from the
        // file and not from the scenario's own defaults.
        scenario.gameData().timeLimit_ = 300.0;
        scenario.gameData().timeRemaining_ = 240.5;

        const std::string bytes = saved(*pBattle, cast, sheet);
        const VLGuiPersistenceImpl& state = VLGuiPersistence::instance().impl();
        EXPECT_TRUE(VLGuiPersistence::instance().restorable());
        EXPECT_EQ(state.raceWizardClasses.size(), 9u) << "nine entries for a battle of two races";
        EXPECT_EQ(state.raceLives.size(), 9u);
        EXPECT_EQ(state.raceWizardDied.size(), 9u);
        const std::size_t at = versionOffset(bytes);
        EXPECT_LT(at, bytes.find("greenvale")) << "267, raw, first";

        // Built from the set-up data and not from the scenario's present data, so a field that the
        // battle or the save altered unexpectedly shows up as a difference.
        VLLogGameData expected = data;
        expected.timeLimit_ = 300.0;
        expected.timeRemaining_ = 240.5;
        // The lives and died flags as the battle left them (a wizard may have fallen by now).
        for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
        {
            expected.setLives(slot, scenario.gameData().lives(slot));
            expected.setWizardDied(slot, scenario.gameData().wizardDied(slot));
        }
        writeFile(file("save.bin"), bytes);
        writeFile(file("saved.txt"), describe(expected) + ingametest::describeWorld());
        pBattle.reset();
        scenario.setCastOfCharacters(nullptr);
    });

    // Read twice, recorded and then played back, each time under a tracker of three tasks.
    for (const char* phase : {"record", "play"})
        runPhase(phase, recording, [phase](screentest::ScreenApp&) {
            ingametest::readModels();
            // The saving phase ran with a cap of 0.25 seconds. The 50 ms set here must win over
            // it, which the check for 0.05 after the load confirms.
            SysRegistry::instance().setIntegerValue("SimTime", "Max Frame Time (ms)", 50, SysRegistry::LOCAL_MACHINE);
            BaseProgressTaskSequence sequence("Load_Saved_Battle", 1);
            for (const char* task : {"Read_Gui_State", "Read_World", "Finish_Load"})
                sequence.addTask(new BaseProgressTask(task, 0.1));
            RecordingReporter reporter;
            BaseProgressTracker tracker(sequence, reporter);
            // The current tracker is a local object registered for the whole process, so it is
            // cleared again straight after the read.
            BaseProgressTracker::setCurrent(&tracker);
            const Loaded loaded(readFile(file("save.bin")));
            BaseProgressTracker::clearCurrent();
            ASSERT_TRUE(loaded.read) << loaded.error;
            // Index 3 after three tasks means that the load moved through all of them.
            EXPECT_EQ(tracker.taskIndex(), 3u);
            VLGuiIngame& battle = *loaded.pBattle;
            EXPECT_EQ(VLGuiPersistence::instance().ingame(), &battle);
            // The list of model sets in the GUI state is used up by the restore; the scenario
            // holds the files from then on.
            EXPECT_TRUE(VLGuiPersistence::instance().impl().modelSetFiles.empty());
            EXPECT_EQ(count(VLLogScenario::instance().modelSetFiles(), "portals.lod"), 1u);
            EXPECT_NE(battle.overlay(), nullptr) << "law has its wizard";
            VLLogPersistence& logic = VLLogPersistence::instance();
            EXPECT_EQ(VLLogCameras::instance().currentCamera().globalTransform(), logic.savedCameraTransform());
            EXPECT_DOUBLE_EQ(SimManager::instance().simTime().maxFrameTime(), 0.05) << "the clock read, limited";
            writeFile(file(std::string("loaded-") + phase + ".txt"), describe(battle.gameData()) + ingametest::describeWorld());
            // The battle is saved again at once, without an update in between, so the bytes of the
            // two phases can be compared. The casts are needed because loaded is const while saved
            // takes changeable references.
            writeFile(file(std::string("resaved-") + phase + ".bin"), saved(battle, const_cast<VLLogCastOfCharacters&>(loaded.cast), const_cast<VLLogScoreSheet&>(loaded.sheet)));
        });

    // Without a tracker; a version word of 268; a save cut short.
    runPhase("other", "", [](screentest::ScreenApp&) {
        ingametest::readModels();
        std::string bytes = readFile(file("save.bin"));
        const std::size_t at = versionOffset(bytes);
        // Also fails when the version word was not found, unless npos plus 4 wraps round to a
        // small number; the save phase has already checked that the word is there.
        ASSERT_LT(at + 4, bytes.size());
        VLGuiIngame* pFirst = nullptr;
        {
            ASSERT_FALSE(BaseProgressTracker::hasCurrent());
            const Loaded loaded(bytes);
            ASSERT_TRUE(loaded.read) << loaded.error;
            pFirst = loaded.pBattle.get();
            EXPECT_EQ(VLGuiPersistence::instance().ingame(), pFirst);
        }
        // Changes the lowest byte from 0b to 0c, which turns 267 into 268 and leaves the rest of
        // the save as it was.
        bytes[at] = '\x0c';
        {
            const Loaded loaded(bytes);
            ASSERT_TRUE(loaded.read) << loaded.error;
            EXPECT_EQ(VLGuiPersistence::instance().ingame(), loaded.pBattle.get());
            writeFile(file("loaded-268.txt"), describe(loaded.pBattle->gameData()));
        }
        // In the GUI state, and in the world's last byte.
        for (const std::size_t length : {at + 40, bytes.size() - 1})
        {
            // A shortened save has to fail with an error text and no battle, whether it loses most
            // of its content or just the final byte.
            const Loaded loaded(bytes.substr(0, length));
            EXPECT_FALSE(loaded.read) << length;
            EXPECT_EQ(loaded.pBattle, nullptr);
            EXPECT_FALSE(loaded.error.empty());
        }
    });
    // The children run this test body too, each for its own phase. The comparisons need the files
    // of all phases, so they are left to the parent.
    if (testsupport::inTestChild())
        return;

    const std::string expected = readFile(file("saved.txt"));
    // Without this, two empty files would compare equal below and the test would pass with nothing
    // saved.
    ASSERT_FALSE(expected.empty());
    const std::string recorded = readFile(file("loaded-record.txt"));
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(readFile(file("loaded-play.txt")), recorded);
    const std::string resaved = readFile(file("resaved-record.bin"));
    EXPECT_FALSE(resaved.empty());
    EXPECT_EQ(readFile(file("resaved-play.bin")), resaved) << "the same world bytes";
    // This phase described the game data alone, so the expected text is cut off where the first
    // actor of the world description begins.
    EXPECT_EQ(readFile(file("loaded-268.txt")), expected.substr(0, expected.find("actor ")));
}

TEST(VLGuiSavedBattle, RestoreLoadsTheModelSetsOfTheGuiStateAgain)
{
    // The GUI states of greenvale's single-player battle, whose scenario loads the portals' model
    // set, and of its skirmish, which loads none.
    const struct
    {
        // Serves both as the name of the phase and as the file that the phase leaves for the
        // restore.
        const char* file;
        const char* scenario;
        std::size_t portals;
    } cases[] = {{"with-models.bin", "data/scenarios/greenvale/sp_greenvale.scn", 1},
                 {"without-models.bin", ingametest::skirmishScenario, 0}};
    for (const auto& c : cases)
        runPhase(c.file, "", [&c](screentest::ScreenApp&) {
            ingametest::readModels();
            VLLogGameData data = ingametest::savedBattleData();
            data.setScenarioPath(SysPathName(c.scenario));
            VLLogCastOfCharacters cast;
            VLLogScoreSheet sheet;
            auto pBattle = std::make_unique<VLGuiIngame>(data, cast, sheet, false);
            EXPECT_EQ(count(VLLogScenario::instance().modelSetFiles(), "portals.lod"), c.portals);
            VLGuiPersistence& gui = VLGuiPersistence::instance();
            // Takes the GUI state from the running battle; writing gui afterwards stores that
            // state alone, without the world.
            gui.capture(*pBattle);
            std::ostringstream bytes(std::ios::binary);
            {
                PerOstream out(bytes);
                out << gui;
            }
            writeFile(file(c.file), bytes.str());
            pBattle.reset();
            VLLogScenario::instance().setCastOfCharacters(nullptr);
        });

    // Restored one after the other in a fresh process.
    runPhase("restore", "", [&cases](screentest::ScreenApp&) {
        ingametest::readModels();
        VLGuiPersistence& gui = VLGuiPersistence::instance();
        // Kept as an address to compare with and not dereferenced, for the battle it points to is
        // deleted at the end of each round.
        VLGuiIngame* pEarlier = nullptr;
        for (const auto& c : cases)
        {
            std::istringstream source(readFile(file(c.file)), std::ios::binary);
            PerIstream in(source);
            in >> gui;
            ASSERT_FALSE(in.failed()) << c.file << ": " << in.errorText();
            // Reading a state does not yet change which battle the persistence names: it is null
            // in the first round and the deleted battle's address in the second, until restore
            // sets the new one.
            EXPECT_EQ(gui.ingame(), pEarlier) << "until the next restore";
            VLLogCastOfCharacters cast;
            VLLogScoreSheet sheet;
            std::unique_ptr<VLGuiIngame> pBattle(gui.restore(cast, sheet));
            EXPECT_EQ(gui.ingame(), pBattle.get());
            // The second state expects 0 after the first has loaded the portals, so the scenario's
            // list must follow the restored state and not pile up.
            EXPECT_EQ(count(VLLogScenario::instance().modelSetFiles(), "portals.lod"), c.portals) << c.file;
            EXPECT_TRUE(gui.impl().modelSetFiles.empty()) << c.file;
            pEarlier = pBattle.get();
            pBattle.reset();
            VLLogScenario::instance().setCastOfCharacters(nullptr);
        }
        // The persistence still names the last battle, which is already deleted, so that pointer
        // is cleared before the phase ends.
        gui.forgetIngame();
    });
}
