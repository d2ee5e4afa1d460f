// What a player hears, on the game's own application with OpenAL Soft writing its output to a wave
// file: the main menu's music, the same music at half volume and silenced by the sound options'
// music slider, a button's click over the silenced music, and a quick battle's first seconds with a
// blow. The run (a child process) notes how far the output had come at each moment it cares for;
// the test measures the stretches between those marks. Pictures: <test folder>/run/NN_<step>.png.

#include "game/app/gameapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/data/actor.hpp"
#include "game/screens/core/tests/road.hpp"
#include "game/screens/core/tests/roadbattle.hpp"

#include "platform/audio/tests/audiofixture.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using roadtest::itemSpot;
using roadtest::Spot;

constexpr const char* runVariable = "VL2_SOUND_ROAD";
// The sound options (window pixels): the tab list's sound entry, the music slider's trough from x
// 320 (nothing) to 560 (full) on row 300, and OK.
constexpr Spot soundTab{50, 124}, okButton{400, 440};
constexpr int troughLeft = 320, troughRight = 560, musicRow = 300;
// The menu music is one track of 3 s played round: a stretch of whole turns has the same level
// wherever it starts.
constexpr double musicTurn = 3.0;

fs::path waveFile()
{
    return testsupport::workDir() / "road.out.wav";
}

fs::path marksFile()
{
    return testsupport::testRoot() / "run" / "marks.txt";
}

class SoundRoad : public roadtest::Road
{
public:
    explicit SoundRoad(const fs::path& folder) : roadtest::Road(folder) {}

private:
    void plan() override;
    // The bytes of output written so far, under the name.
    void mark(const std::string& name)
    {
        check("mark " + name, [this, name] {
            std::error_code error;
            marks_ << name << ' ' << fs::file_size(waveFile(), error) << '\n';
        });
    }
    // Frames run until that many seconds have passed on the wall clock.
    void waitSeconds(double seconds)
    {
        const auto pSince = std::make_shared<std::chrono::steady_clock::time_point>();
        step("wait " + std::to_string(seconds) + " s",
             [pSince, seconds] {
                 const auto now = std::chrono::steady_clock::now();
                 if (*pSince == std::chrono::steady_clock::time_point{})
                     *pSince = now;
                 return std::chrono::duration<double>(now - *pSince).count() >= seconds;
             },
             [] {});
    }
    void musicSliderAt(double fraction)
    {
        click(Spot{int(std::lround(troughLeft + (troughRight - troughLeft) * fraction)), musicRow});
    }

    std::ostringstream marks_;

public:
    std::string marks() const { return marks_.str(); }
};

void SoundRoad::plan()
{
    startUp();
    mark("menu");
    waitSeconds(1.0 + 2 * musicTurn);
    mark("menu_end");
    picture("main_menu");

    click([] { return itemSpot("Main_Menu", "Options_Button", -100.0f); });
    waitFor("VLGuiScreenOptionsMenuContext");
    click(soundTab);
    waitFor("VLGuiSoundOptionsMenuContext");
    musicSliderAt(0.5);
    waitSeconds(0.5);
    mark("half");
    waitSeconds(2 * musicTurn);
    mark("half_end");
    picture("music_half");
    // A hair from the trough's left end, which takes no click.
    musicSliderAt(0.01);
    waitSeconds(0.5);
    mark("silent");
    waitSeconds(1.0);
    mark("silent_end");
    picture("music_off");
    click(okButton);
    waitFor("VLGuiMainMenuContext");

    // The click of the Quick Battle button over the music that OK kept silent.
    waitSeconds(0.5);
    mark("quiet");
    waitSeconds(0.5);
    mark("click");
    click([] { return itemSpot("Main_Menu", "Quick_Battle_Button", -100.0f); });
    waitSeconds(0.3);
    mark("click_end");

    waitFor("VLGuiQuickBattleMenuContext");
    click([] { return itemSpot("Quick_Battle_Menu", "Single_Player_Button", -100.0f); });
    waitFor("VLGuiQBSPOptionsMenuContext");
    click([] { return itemSpot("Quick_Battle_Options_Menu", "Proceed_Button"); });
    waitFor("VLGuiQBSPPortmanteauContext", 20);
    click([] { return itemSpot("Portmanteau", "Proceed_Button"); });
    waitFor("VLGuiQBSPInGameContext", 10);
    picture("battle");
    waitSeconds(2.0);
    mark("blow");
    // A blow lands on the player's wizard, where the battle's camera starts.
    check("blow", [this] {
        VLLogActor* pWizard = roadtest::wizardOf(1);
        if (!pWizard)
        {
            failures.push_back("the player has no wizard");
            return;
        }
        MexPoint3d at = roadtest::positionOf(*pWizard);
        at.setZ(at.z() + 1.0f);
        pWizard->physicalActor().spurtBlood(at, 5);
    });
    waitSeconds(0.4);
    mark("blow_end");
    check("end", [this] {
        testsupport::writeFile(marksFile(), marks());
        reachedEnd = true;
        GameApp::instance().quit();
    });
}

// The marks of the run, as frames of the wave file.
std::map<std::string, sf_count_t> readMarks(sf_count_t headerBytes, sf_count_t frameBytes)
{
    std::map<std::string, sf_count_t> frames;
    std::ifstream in(marksFile());
    std::string name;
    std::uintmax_t bytes = 0;
    while (in >> name >> bytes)
        frames[name] = std::max<sf_count_t>(0, (sf_count_t(bytes) - headerBytes) / frameBytes);
    return frames;
}

// The root mean square of both channels over the frames from first to last.
double levelOf(const std::vector<float>& samples, sf_count_t first, sf_count_t last)
{
    last = std::min<sf_count_t>(last, sf_count_t(samples.size() / 2));
    if (last <= first)
        return -1.0;
    double sum = 0;
    for (sf_count_t i = first * 2; i < last * 2; ++i)
        sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
    return std::sqrt(sum / double((last - first) * 2));
}
// The same of what lies below about 150 Hz, where the blow's thud is and the battle's other sounds
// are not: left plus right averaged over a 150th of a second.
double lowLevelOf(const std::vector<float>& samples, sf_count_t first, sf_count_t last, int rate)
{
    const sf_count_t width = rate / 150;
    last = std::min<sf_count_t>(last, sf_count_t(samples.size() / 2));
    first = std::max<sf_count_t>(first, width);
    if (last <= first)
        return -1.0;
    double window = 0, sum = 0;
    for (sf_count_t f = first - width; f < first; ++f)
        window += samples[std::size_t(2 * f)] + samples[std::size_t(2 * f + 1)];
    for (sf_count_t f = first; f < last; ++f)
    {
        window += samples[std::size_t(2 * f)] + samples[std::size_t(2 * f + 1)] - samples[std::size_t(2 * (f - width))] -
                  samples[std::size_t(2 * (f - width) + 1)];
        const double mean = window / double(2 * width);
        sum += mean * mean;
    }
    return std::sqrt(sum / double(last - first));
}
} // namespace

TEST(SoundRoadChild, Run)
{
    if (!std::getenv(runVariable))
        GTEST_SKIP() << "the run of the sound road test";
    const fs::path folder = testsupport::testRoot() / "run";
    roadtest::useOwnFolders(folder);
    fs::copy(testsupport::gameRootDir(), folder / "gameroot", fs::copy_options::recursive);
    fs::current_path(folder / "gameroot");
    roadtest::setWindowedRegistry();
    // Sound on, panned by volume; music and effects as the options' defaults leave them.
    SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 1, SysRegistry::CURRENT_USER);
    SoundRoad road(folder);
    roadtest::runRoad(road, 'A');
}

TEST(SoundRoad, TheMenuMusicTheMusicSliderAButtonsClickAndABattlesBlowAreHeard)
{
    const std::string wave = platform::audio::test::renderToWave("SoundRoadChild.Run", runVariable, "road");
    SF_INFO info{};
    SNDFILE* pFile = sf_open(wave.c_str(), SFM_READ, &info);
    ASSERT_NE(pFile, nullptr) << wave;
    ASSERT_EQ(info.channels, 2);
    std::vector<float> samples(std::size_t(info.frames * 2));
    sf_readf_float(pFile, samples.data(), info.frames);
    sf_close(pFile);
    // OpenAL Soft writes 32-bit floats unless told otherwise.
    const sf_count_t frameBytes = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 4 : 8;
    const sf_count_t header = sf_count_t(fs::file_size(wave)) - info.frames * frameBytes;
    std::map<std::string, sf_count_t> at = readMarks(header, frameBytes);
    for (const char* name : {"menu", "menu_end", "half", "half_end", "silent", "silent_end", "quiet", "click",
                             "click_end", "blow", "blow_end"})
        ASSERT_TRUE(at.count(name)) << "no mark " << name << " in " << marksFile();
    const sf_count_t second = info.samplerate;

    // Past the second of its fade-in, two whole turns of the track.
    const double menu = levelOf(samples, at["menu"] + second, at["menu"] + second + sf_count_t(2 * musicTurn * second));
    const double half = levelOf(samples, at["half"], at["half"] + sf_count_t(2 * musicTurn * second));
    const double silent = levelOf(samples, at["silent"], at["silent_end"]);
    const double quiet = levelOf(samples, at["quiet"], at["click"]);
    const double click = levelOf(samples, at["click"], at["click_end"]);
    // The battle's other sounds (the computer's first summons, other creatures' blows) come when they
    // come: the blow is told by its low thud against the quietest third of a second of the 4/3 s
    // before it.
    double battle = lowLevelOf(samples, at["blow"] - second / 3, at["blow"], info.samplerate);
    for (sf_count_t k = 2; k <= 4 && at["blow"] - k * second / 3 >= 0; ++k)
        battle = std::min(battle, lowLevelOf(samples, at["blow"] - k * second / 3, at["blow"] - (k - 1) * second / 3,
                                             info.samplerate));
    const double blow = lowLevelOf(samples, at["blow"], at["blow"] + second / 3, info.samplerate);
    std::printf("levels: menu %.4f, half %.4f, silent %.4f, quiet %.4f, click %.4f, battle %.4f, blow %.4f\n", menu,
                half, silent, quiet, click, battle, blow);

    EXPECT_GT(menu, 0.02) << "the main menu's music";
    // Half of the stored 0.8: about 0.6 of the level.
    EXPECT_GT(half / menu, 0.45);
    EXPECT_LT(half / menu, 0.8);
    EXPECT_LT(silent, 0.05 * menu) << "the slider at nothing";
    EXPECT_LT(quiet, 0.05 * menu) << "OK kept the music silent";
    EXPECT_GT(click, 0.005) << "the button's click";
    EXPECT_GT(click, 4 * quiet);
    EXPECT_GT(blow, 0.003) << "the blow";
    EXPECT_GT(blow, 3 * battle);
}
