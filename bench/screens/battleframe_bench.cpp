// The battle frame as the player sees it: the battle's update (cameras, the kernel's clock, the
// scenario, the kernel's cycle, the network bookkeeping, the camera's domain, the cursor, the
// deletions) and the game GUI's frame that draws it, on a hidden 640 x 480 window (headless GL on
// llvmpipe, LP_NUM_THREADS 4). Every repetition runs in a child process forked before anything
// loads, which sends its frames' figures back; the table's time is the median frame.
//
// BM_BattleFrame: greenvale's skirmish with 200 goblins of law in a block of 20 by 10 on its south
// half besides the two wizards (made after the load, as the scenario makes its creatures), at peace.
// Argument 1 draws the heads-up overlay (law's spell icons, the remove-top icon, the cursor);
// argument 0 is the same battle with the overlay's scene not drawn (its icons still updated).
// 10 frames to settle, then 120 timed.
//
// BM_BattleFight: the fighting case on a battle this program writes into the game root copy: a
// flat field of 8 x 8 grass tiles, its own light, and two blocks of 10 x 10 goblins 0.7 apart, law's
// (the player's) and chaos's (the computer's), each goblin ordered to attack the one across, both
// wizards kept from death; all in view with the overlay. Its outside inputs (the clock's readings,
// the seeds, the devices) are recorded once by an untimed child and played back by every
// repetition, so that each is the same battle: the recording is the file VL2_BATTLEFRAME_RECORDING
// names (made there when missing), so that two builds can be timed on one battle, else one made for
// the run. Of its frames, those that start with at least 150 goblins alive and at least 100 striking
// or struck (a weapon used or damage taken within the last second) are measured. Counters, per
// measured frame: the median and 95th percentile of the whole frame and of its shares (logic,
// traversal and culling, animation and skinning, overlay and GUI, submission to GL, the wait for GL
// at present, the rest), the frame less its logic, and the device's counters (draw calls, state
// changes, triangles); the measured frames' count with the goblins alive and busy in them (median
// and least); whether the playback held and a digest of the battle's end (every actor's class,
// race, hit points and position), whose listing VL2_BATTLEFRAME_END names a file for.
//
// BM_BattleFightAnchor: the same frame drawn by plain OpenGL: the 60th measured frame's clears and
// draws (skinned vertices as drawn, the overlay's quads, their states and textures) captured once
// by an untimed child into the file VL2_BATTLEFRAME_CAPTURE names (made when missing), drawn in a
// window of its own with no scene graph, one draw for each run of draws with one state. 300 frames
// after 10 to settle. An untimed child of its own writes that frame's picture, as drawn, as a PNG where
// VL2_BATTLEFRAME_PICTURE names one. The fight's counters compare the frame less its logic with the
// anchor of the same run (less_logic_per_anchor), and the processor time per frame of the main thread (cpu_) and of all threads
// with the rasteriser's (cpu_all_).

#include "bench/screens/battleapp.hpp"
#include "bench/screens/framecapture.hpp"
#include "bench/screens/gameroot.hpp"

#include "bench/logic/fieldplanet.hpp"

#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "game/data/actor.hpp"
#include "gui/updateresponder.hpp"
#include "maths/point3d.hpp"
#include "maths/recorderchannel.hpp"
#include "maths/transform3d.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/pngfile.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/system/frameshares.hpp"
#include "recorder/recorder.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"
#include "world/impl/sceneimpl.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
namespace gfx = platform::gfx;
using platform::system::FrameShare;
using platform::system::FrameShares;
using platform::system::frameShareCount;

constexpr double FRAME_MS = 1000.0 / 60.0;
const char* const skirmish = "data/scenarios/greenvale/skirmish.scn";
constexpr int IDLE_SETTLE = 10;
constexpr int IDLE_FRAMES = 120;
constexpr int PER_SIDE = 100;
constexpr int FIGHT_FRAMES = 900;
constexpr int PICTURE_FRAME = 60;
constexpr int ANCHOR_SETTLE = 10;
constexpr int ANCHOR_FRAMES = 300;
constexpr std::size_t MIN_ALIVE = 150;
constexpr std::size_t MIN_BUSY = 100;
const char* const shareNames[frameShareCount] = {"other", "logic", "traversal", "animation",
                                                 "overlay", "submission", "wait"};

// The value at the percent's place of the sorted values (50: the median).
double percentile(std::vector<double> values, std::size_t percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// The calling thread's processor time: on a shared machine it leaves out the time the thread
// waited for a processor, which the wall clock counts.
double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

double msSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void writeAll(int fd, const std::string& bytes)
{
    for (std::size_t written = 0; written < bytes.size();)
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            _exit(1);
        written += std::size_t(n);
    }
}

// The body in a child forked from this process, which nothing has loaded into: the body writes
// its text to the descriptor and ends the child itself. False when the child failed.
bool inChild(const std::function<void(int fd)>& body, std::string* pText)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        close(ends[0]);
        body(ends[1]);
        _exit(1);
    }
    close(ends[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, std::size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    *pText = std::move(bytes);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The battle's update in every GUI frame, as the logic's share.
class LogicResponder : public GuiUpdateResponder
{
public:
    explicit LogicResponder(VLGuiIngame& battle) : battle_(battle) {}
    void update() override
    {
        const platform::system::FrameShareScope share(FrameShare::logic);
        battle_.update();
    }

private:
    VLGuiIngame& battle_;
};

// Runs body inside the battle application (window, GUI, dialogs and models as the battle
// benchmarks have them), then ends the child: 0 when the body gave its text.
[[noreturn]] void runApplication(int fd, const std::function<bool(benchscreens::BattleApp&, std::string*)>& body)
{
    std::string text;
    bool done = false;
    benchscreens::BattleApp* pApp = nullptr;
    benchscreens::BattleApp app("battleframe_bench", [&] { done = body(*pApp, &text); });
    pApp = &app;
    app.run();
    if (!done)
        _exit(1);
    writeAll(fd, text);
    _exit(0);
}

// ---- the idle case ----

void addGoblins()
{
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 20; ++column)
        {
            VLLogMobileActor* pGoblin = nullptr;
            const MexPoint3d at(0.6f + 0.95f * float(column), 0.6f + 0.9f * float(row), 0.0f);
            if (!VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(1), "goblin",
                                                    MexTransform3d(at), 30, VLLogActor::CREATURE, &pGoblin))
                std::abort();
        }
}

bool idleFrames(bool withOverlay, std::string* pText)
{
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    VLLogScenario::instance().setRaceNames(races);
    VLGuiIngame battle(benchscreens::greenvaleSkirmish(skirmish, 2), cast, sheet, false);
    addGoblins();
    battle.activateScaffold();
    if (!battle.overlay())
        return false;
    battle.overlay()->setVisible(withOverlay);
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1.0);
    clock.maxFrameTime(1.0 / 30.0);
    LogicResponder responder(battle);
    VLGuiManager& gui = VLGuiManager::instance();
    for (int i = 0; i < IDLE_SETTLE; ++i)
        gui.update();
    std::ostringstream text;
    text.precision(17);
    text << VLLogScenario::instance().allActors().size() << '\n';
    for (int i = 0; i < IDLE_FRAMES; ++i)
    {
        const auto begin = std::chrono::steady_clock::now();
        gui.update();
        text << msSince(begin) << '\n';
    }
    *pText = text.str();
    return true;
}

void BM_BattleFrame(benchmark::State& state)
{
    const bool withOverlay = state.range(0) != 0;
    std::string text;
    if (!inChild([&](int fd) { runApplication(fd, [&](benchscreens::BattleApp&, std::string* p) { return idleFrames(withOverlay, p); }); },
                 &text))
    {
        state.SkipWithError("the battle's child process failed");
        return;
    }
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double actors = 0.0;
    in >> actors;
    std::vector<double> ms;
    for (double v = 0.0; in >> v;)
        ms.push_back(v);
    if (ms.size() != IDLE_FRAMES)
    {
        state.SkipWithError("the battle's child gave no frames");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(percentile(ms, 50) / 1000.0);
    state.counters["median_ms"] = percentile(ms, 50);
    state.counters["p95_ms"] = percentile(ms, 95);
    state.counters["actors"] = actors;
    state.counters["anchor_ms"] = FRAME_MS;
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the fighting case ----

const char* const fightScenario = "data/scenarios/field/fight.scn";
const char* const fightEnvironment = "data/environments/field.env";

// The field, its light and the battle, written into the game root copy (the working folder).
void writeFightFiles()
{
    benchfield::writeFieldPlanet(fs::path(VL2_BUILD_DIR) / "gameroot");
    fs::create_directories("data/environments");
    std::ofstream(fightEnvironment, std::ios::trunc) << "w4dsimpleenvironment\n{\n"
                                                        "    light ( 1 0.5 -1 )\n"
                                                        "    colour ( 128 128 128 )\n"
                                                        "    ambient ( 80 80 80 )\n"
                                                        "    background_colour ( 90 110 140 )\n"
                                                        "    fog on\n"
                                                        "    fog range 50 200\n"
                                                        "    fog colour ( 100 100 120 )\n"
                                                        "    fog density 0.5\n}\n";
    fs::create_directories("data/scenarios/field");
    std::ofstream scn(fightScenario, std::ios::trunc);
    scn << "races\n{\n    race law pc\n    race chaos ai\n}\n\ndispositions\n{\n    enemies law chaos\n}\n";
    for (int side = 0; side < 2; ++side)
    {
        scn << "\nrace\n{\n    name " << (side == 0 ? "law" : "chaos") << '\n';
        if (side == 0)
            scn << "    camera vl_zenith position 40 23 azimuth 90\n"
                   "    actor wizard_law position 33 29 prevent_death yes\n";
        else
            scn << "    ai_profile qb1\n    actor wizard_chaos position 47 29 prevent_death yes\n";
        // One block of 10 files by 20 ranks, 1 apart, the two races' files taking turns: every
        // goblin has an enemy at either side.
        for (int i = 0; i < PER_SIDE; ++i)
        {
            const int file = 2 * (i % 5) + side;
            const int rank = i / 5;
            scn << "    actor goblin position " << 35.5f + float(file) << ' ' << 30.5f + float(rank) << '\n';
        }
        scn << "}\n";
    }
}

VLLogGameData fightData()
{
    VLLogGameData data;
    data.setPlanetPath(SysPathName(benchfield::fieldPlanetPath()));
    data.setEnvironmentPath(SysPathName(fightEnvironment));
    data.setScenarioPath(SysPathName(fightScenario));
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    data.magicItemsType_ = 2;
    data.controlLimit_ = 250;
    data.manaLevel_ = 100;
    data.healthLevel_ = 100;
    data.setRandomSeed(7);
    data.setRaceWizardClass(1, "wizard_law");
    data.setRaceWizardClass(2, "wizard_chaos");
    data.setLives(1, 1);
    data.setLives(2, 1);
    return data;
}

std::vector<VLLogActor*> goblinsOf(std::int32_t race)
{
    std::vector<VLLogActor*> out;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (!pActor->isWizard())
            out.push_back(pActor);
    return out;
}

// A weapon used or damage taken within the last second.
bool striking(const VLLogActor& actor, double worldNow)
{
    if (actor.wasAttacked() && actor.damagedWithin(1.0))
        return true;
    for (std::size_t i = 0; i < actor.weaponCount(); ++i)
    {
        const double last = actor.weapon(i).lastAttackTime();
        if (last > 0.0 && worldNow - last < 1.0)
            return true;
    }
    return false;
}

struct Census
{
    std::size_t alive = 0;
    std::size_t busy = 0;
};

Census census()
{
    Census out;
    const double now = W4dManager::instance().time();
    for (VLLogActor* pActor : VLLogScenario::instance().allActors())
    {
        if (pActor->isWizard() || pActor->isDead() || pActor->actorType() != VLLogActor::CREATURE)
            continue;
        ++out.alive;
        out.busy += striking(*pActor, now);
    }
    return out;
}

// Every actor's class, race, hit points and position, in the scenario's order.
std::string endListing()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(9);
    for (VLLogActor* pActor : VLLogScenario::instance().allActors())
    {
        out << pActor->physicalClassName() << ' ' << std::int32_t(pActor->race()) << ' ' << pActor->hitPoints();
        if (pActor->hasPhysicalActor())
        {
            const MexPoint3d p = pActor->physicalActor().entity().globalTransform().position();
            out << ' ' << p.x() << ' ' << p.y() << ' ' << p.z();
        }
        out << '\n';
    }
    return out.str();
}

std::uint32_t digest(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (const char c : text)
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// The last presented frame as a PNG.
bool writePicture(const std::string& path)
{
    gfx::Device* pDevice = RenIDevice::pRenIDev()->d3dDevice();
    gfx::Ref<gfx::Surface> surface;
    if (pDevice->createImageSurface(640, 480, gfx::Format::a8r8g8b8, surface.address()) != gfx::ok ||
        pDevice->getFrontBuffer(surface.get()) != gfx::ok)
        return false;
    gfx::LockedRect locked;
    if (surface->lockRect(&locked, nullptr, gfx::lock::readOnly) != gfx::ok)
        return false;
    std::vector<std::uint32_t> texels(640 * 480);
    for (int y = 0; y < 480; ++y)
        std::memcpy(&texels[std::size_t(y) * 640], static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch,
                    640 * 4);
    surface->unlockRect();
    return gfx::writePngFile(path, 640, 480, texels, false);
}

enum class FightMode
{
    record,
    time,
    capture,
    picture
};

struct FightFiles
{
    std::string recording;
    std::string capture;
    std::string picture;
    std::string end;
};

// The fight in this child. Text: frames run, frames measured, the playback held, the end's
// digest; then a line for each measured frame: ms, the main thread's and all threads' processor
// ms, the shares' ms, draw calls, state changes, triangles, goblins alive and busy.
bool fightFrames(benchscreens::BattleApp& app, FightMode mode, const FightFiles& files, std::string* pText)
{
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    VLLogScenario::instance().setRaceNames(races);
    VLGuiIngame battle(fightData(), cast, sheet, false);
    if (battle.mainMenuRequested() || !battle.overlay())
    {
        std::fprintf(stderr, "battleframe_bench: the fight did not load\n");
        return false;
    }
    battle.activateScaffold();
    battle.overlay()->setVisible(true);
    battle.ingameScaffold().root().scene()->impl().frameShare_ = FrameShare::overlay;
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1.0);
    clock.maxFrameTime(1.0 / 30.0);
    const std::vector<VLLogActor*> sides[2] = {goblinsOf(1), goblinsOf(2)};
    if (sides[0].size() != PER_SIDE || sides[1].size() != PER_SIDE)
    {
        std::fprintf(stderr, "battleframe_bench: %zu and %zu goblins\n", sides[0].size(), sides[1].size());
        return false;
    }
    for (int s = 0; s < 2; ++s)
        for (std::size_t i = 0; i < PER_SIDE; ++i)
            VLLogIOperationsMinister::tryIssue(sides[s][i], new VLLogAttackOperation(sides[s][i], sides[1 - s][i]), 0);
    // The pointer rests in the middle of the window, where it scrolls nothing.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = app.window().id();
    motion.motion.x = 320;
    motion.motion.y = 240;
    SDL_PushEvent(&motion);
    app.pumpWindowEvents();
    LogicResponder responder(battle);
    VLGuiManager& gui = VLGuiManager::instance();
    gfx::Device& device = *RenIDevice::pRenIDev()->d3dDevice();

    std::ostringstream text;
    text.precision(9);
    std::ostringstream frames;
    frames.precision(9);
    int measured = 0;
    int run = 0;
    FrameShares::start();
    for (; run < FIGHT_FRAMES; ++run)
    {
        const Census before = census();
        // Goblins only die: past this the fight has thinned for good.
        if (before.alive < MIN_ALIVE)
            break;
        const bool measuredFrame = before.alive >= MIN_ALIVE && before.busy >= MIN_BUSY;
        const bool last = (mode == FightMode::capture || mode == FightMode::picture) && measuredFrame &&
                          measured + 1 == PICTURE_FRAME;
        benchscreens::FrameCapture capture;
        if (last && mode == FightMode::capture)
            capture.start(device);
        device.resetCounters();
        FrameShares::clear();
        const double cpuBegin = threadCpuMs();
        const double allBegin = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const auto begin = std::chrono::steady_clock::now();
        gui.update();
        const double ms = msSince(begin);
        const double mainMs = threadCpuMs() - cpuBegin;
        const double allMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - allBegin;
        const FrameShares::Seconds shares = FrameShares::totals();
        const gfx::DeviceCounters counters = device.counters();
        if (last)
        {
            capture.stop();
            if (mode == FightMode::picture && !writePicture(files.picture))
            {
                std::fprintf(stderr, "battleframe_bench: no picture at %s\n", files.picture.c_str());
                return false;
            }
            if (mode == FightMode::capture && !capture.write(files.capture))
            {
                std::fprintf(stderr, "battleframe_bench: the capture cannot be written\n");
                return false;
            }
            ++measured;
            ++run;
            break;
        }
        if (!measuredFrame)
            continue;
        ++measured;
        frames << ms << ' ' << mainMs << ' ' << allMs;
        for (const double s : shares)
            frames << ' ' << s * 1000.0;
        frames << ' ' << counters.drawCalls << ' ' << counters.stateChanges << ' ' << counters.triangles << ' '
               << before.alive << ' ' << before.busy << '\n';
    }
    FrameShares::stop();
    if ((mode == FightMode::capture || mode == FightMode::picture) && measured < PICTURE_FRAME)
    {
        std::fprintf(stderr, "battleframe_bench: %d frames measured, none captured\n", measured);
        return false;
    }
    const std::string end = endListing();
    if (!files.end.empty() && mode == FightMode::time)
        std::ofstream(files.end, std::ios::trunc) << end;
    // A last record of the frames' count: the playback held when it is there, where the recording put it.
    RecRecorder& recorder = RecRecorder::instance();
    const MexRecorderChannel& channel = MexRecorderChannel::instance();
    bool playedBack = false;
    if (mode == FightMode::record)
        channel.recordSeed(run);
    else if (mode == FightMode::time)
        playedBack =
            recorder.state() == RecRecorder::PLAYING && channel.playbackSeed() == run && !recorder.playbackFailed();
    recorder.flush();
    text << run << ' ' << measured << ' ' << playedBack << ' ' << digest(end) << '\n' << frames.str();
    *pText = text.str();
    return true;
}

// A fight child: the recorder set up before anything reads a clock, the archive off (the fight's
// files are in the folder only).
bool fightInChild(FightMode mode, const FightFiles& files, std::string* pText)
{
    return inChild(
        [&](int fd) {
            if (mode == FightMode::record)
                RecRecorder::instance().configure("", files.recording);
            else
                RecRecorder::instance().configure(files.recording, "");
            SysMetaFile::setUseMetaFile(false);
            runApplication(fd, [&](benchscreens::BattleApp& app, std::string* p) { return fightFrames(app, mode, files, p); });
        },
        pText);
}

// The recording and the capture every repetition uses, made by untimed children when missing
// (in the run's folder unless the variables name files); the picture taken with the capture.
struct FightSetup
{
    FightSetup()
    {
        const fs::path folder = fs::current_path().parent_path();
        auto chosen = [&](const char* variable, const char* fallback, bool* pOwned) {
            const char* p = std::getenv(variable);
            *pOwned = !(p && *p);
            return *pOwned ? (folder / fallback).string() : fs::absolute(p).string();
        };
        files.recording = chosen("VL2_BATTLEFRAME_RECORDING", "fight.rec", &ownRecording);
        files.capture = chosen("VL2_BATTLEFRAME_CAPTURE", "fight.capture", &ownCapture);
        if (const char* p = std::getenv("VL2_BATTLEFRAME_PICTURE"); p && *p)
            files.picture = fs::absolute(p).string();
        if (const char* p = std::getenv("VL2_BATTLEFRAME_END"); p && *p)
            files.end = fs::absolute(p).string();
        std::string text;
        if (!fs::exists(files.recording) && !fightInChild(FightMode::record, files, &text))
        {
            std::fprintf(stderr, "battleframe_bench: the recording failed\n");
            ok = false;
            return;
        }
        if (!fs::exists(files.capture) && !fightInChild(FightMode::capture, files, &text))
        {
            std::fprintf(stderr, "battleframe_bench: the capture failed\n");
            ok = false;
        }
        if (!files.picture.empty() && !fightInChild(FightMode::picture, files, &text))
            std::fprintf(stderr, "battleframe_bench: the picture failed\n");
    }

    FightFiles files;
    bool ownRecording = false;
    bool ownCapture = false;
    bool ok = true;
};

const FightSetup& fightSetup()
{
    static const FightSetup setup;
    return setup;
}

// The anchor's median of this run, for the fight's ratio.
double anchorMedianMs = 0.0;

void BM_BattleFightAnchor(benchmark::State& state)
{
    const FightSetup& setup = fightSetup();
    if (!setup.ok)
    {
        state.SkipWithError("no recording or capture");
        return;
    }
    std::string text;
    const bool drawn = inChild(
        [&](int fd) {
            benchscreens::FrameCapture capture;
            std::vector<double> ms;
            std::string error;
            if (!capture.read(setup.files.capture) ||
                !benchscreens::drawCapturedFrames(capture, 640, 480, ANCHOR_SETTLE + ANCHOR_FRAMES, &ms, &error))
            {
                std::fprintf(stderr, "battleframe_bench: the anchor failed: %s\n", error.c_str());
                _exit(1);
            }
            std::ostringstream out;
            out.precision(9);
            out << capture.draws().size() << ' ' << capture.merged().size() << ' ' << capture.triangles() << ' '
                << capture.textures().size() << '\n';
            for (std::size_t i = ANCHOR_SETTLE; i < ms.size(); ++i)
                out << ms[i] << '\n';
            writeAll(fd, out.str());
            _exit(0);
        },
        &text);
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double draws = 0.0, merged = 0.0, triangles = 0.0, textures = 0.0;
    in >> draws >> merged >> triangles >> textures;
    std::vector<double> ms;
    for (double v = 0.0; in >> v;)
        ms.push_back(v);
    if (!drawn || ms.size() != ANCHOR_FRAMES)
    {
        state.SkipWithError("the anchor's child failed");
        return;
    }
    const double median = percentile(ms, 50);
    anchorMedianMs = median;
    for (auto _ : state)
        state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 95);
    state.counters["captured_draws"] = draws;
    state.counters["draws"] = merged;
    state.counters["triangles"] = triangles;
    state.counters["textures"] = textures;
}
BENCHMARK(BM_BattleFightAnchor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BattleFight(benchmark::State& state)
{
    const FightSetup& setup = fightSetup();
    if (!setup.ok)
    {
        state.SkipWithError("no recording or capture");
        return;
    }
    std::string text;
    if (!fightInChild(FightMode::time, setup.files, &text))
    {
        state.SkipWithError("the battle's child process failed");
        return;
    }
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double run = 0.0, measured = 0.0, playedBack = 0.0, end = 0.0;
    in >> run >> measured >> playedBack >> end;
    std::vector<double> ms, mainMs, allMs, lessLogic, alive, busy, draws, changes, triangles;
    std::array<std::vector<double>, frameShareCount> shares;
    for (double frame = 0.0, main = 0.0, all = 0.0; in >> frame >> main >> all;)
    {
        ms.push_back(frame);
        mainMs.push_back(main);
        allMs.push_back(all);
        for (auto& share : shares)
        {
            double v = 0.0;
            in >> v;
            share.push_back(v);
        }
        double d = 0.0, c = 0.0, t = 0.0, a = 0.0, b = 0.0;
        in >> d >> c >> t >> a >> b;
        draws.push_back(d);
        changes.push_back(c);
        triangles.push_back(t);
        alive.push_back(a);
        busy.push_back(b);
        lessLogic.push_back(frame - shares[std::size_t(FrameShare::logic)].back());
    }
    if (ms.empty())
    {
        state.SkipWithError("no frame of the fight was measured");
        return;
    }
    const double median = percentile(ms, 50);
    for (auto _ : state)
        state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 95);
    state.counters["cpu_median_ms"] = percentile(mainMs, 50);
    state.counters["cpu_p95_ms"] = percentile(mainMs, 95);
    state.counters["cpu_all_median_ms"] = percentile(allMs, 50);
    state.counters["less_logic_median_ms"] = percentile(lessLogic, 50);
    state.counters["less_logic_p95_ms"] = percentile(lessLogic, 95);
    if (anchorMedianMs > 0.0)
        state.counters["less_logic_per_anchor"] = percentile(lessLogic, 50) / anchorMedianMs;
    for (std::size_t i = 0; i < frameShareCount; ++i)
    {
        state.counters[std::string(shareNames[i]) + "_median_ms"] = percentile(shares[i], 50);
        state.counters[std::string(shareNames[i]) + "_p95_ms"] = percentile(shares[i], 95);
    }
    state.counters["draw_calls"] = percentile(draws, 50);
    state.counters["state_changes"] = percentile(changes, 50);
    state.counters["triangles"] = percentile(triangles, 50);
    state.counters["frames_run"] = run;
    state.counters["frames_measured"] = measured;
    state.counters["alive_median"] = percentile(alive, 50);
    state.counters["alive_least"] = *std::min_element(alive.begin(), alive.end());
    state.counters["busy_median"] = percentile(busy, 50);
    state.counters["busy_least"] = *std::min_element(busy.begin(), busy.end());
    state.counters["played_back"] = playedBack;
    state.counters["end_digest"] = end;
    state.counters["anchor_ms"] = FRAME_MS;
}
BENCHMARK(BM_BattleFight)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "4", 1);
    const fs::path folder = benchscreens::enterGameRootCopy();
    if (folder.empty())
        return 1;
    writeFightFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchscreens::removeGameRootCopy(folder);
    return 0;
}
