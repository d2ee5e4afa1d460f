/*
 * Sets up and steps a battle world, on an offscreen device of its own or on the display that is
 * there, and lets two processes compare notes through small files. A World reads the models first,
 * then builds a root, a scene on it and a level on the scene, and lends raw pointers to them to
 * the logic. The caller then fills its game data, loads the scenario, sets the clock and calls
 * frame() repeatedly. tearDown() belongs before the World's end, as the destructor does not take
 * the level back from the singletons.
 */
#include "tools/battle/battleworld.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "network/network.hpp"
#include "persistence/persistence.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/deletionqueue.hpp"
#include "world/entityrepository.hpp"
#include "world/linkiterator.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/simpleenvironment.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace battle
{
// The process enters work before it copies, so demo must be an absolute path whenever work is
// given. The file system calls throw on failure, for instance when demo lacks one of the three
// folders.
void copyDemo(const fs::path& demo, const fs::path& work)
{
    if (!work.empty())
    {
        fs::create_directories(work);
        fs::current_path(work);
    }
    SysMetaFile::setUseMetaFile(false);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* folder : {"data", "models", "sounds"})
        fs::copy(demo / folder, folder, options);
    fs::create_directories("pdata");
}

void writeMeeting(const fs::path& folder, const std::string& name, const std::string& text)
{
    const fs::path file = folder / name;
    {
        // The inner block closes the stream before the rename, so the text has left the buffer
        // when the file gets its final name.
        std::ofstream out(file.string() + ".part", std::ios::trunc);
        out << text << '\n';
    }
    fs::rename(file.string() + ".part", file);
}

std::optional<std::string> readMeeting(const fs::path& folder, const std::string& name)
{
    // A missing file gives no value, while an empty one gives an empty string, so a caller can
    // tell them apart. What follows the first line is ignored.
    std::ifstream in(folder / name);
    if (!in)
        return std::nullopt;
    std::string text;
    std::getline(in, text);
    return text;
}

double realNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool flushMessages(const VLLogMessageBroker& broker, const fs::path& meeting, bool host, double limit,
                   const std::function<bool()>& lost)
{
    const double end = realNow() + limit;
    const std::string own = host ? "host-counts" : "joiner-counts";
    const std::string other = host ? "joiner-counts" : "host-counts";
    for (;;)
    {
        NetNetwork::instance().processMessages();
        // Written after this side handled what came, so the other side never reads a count that a
        // reply still to go would change.
        const std::uint32_t sent = broker.sentCount();
        const std::uint32_t received = broker.receivedCount();
        writeMeeting(meeting, own, std::to_string(sent) + ' ' + std::to_string(received));
        // The counts must match crosswise. With this side at sent 12, received 7, the other's file
        // has to read "7 12"; "6 12" or a missing file means another round.
        std::uint32_t otherSent = 0;
        std::uint32_t otherReceived = 0;
        if (const std::optional<std::string> counts = readMeeting(meeting, other);
            counts && std::sscanf(counts->c_str(), "%u %u", &otherSent, &otherReceived) == 2 &&
            received == otherSent && otherReceived == sent)
            return true;
        // Tested after the counts, so one full round runs even with a limit of 0, and a match
        // found in the last round still succeeds.
        if (realNow() > end || lost())
        {
            std::printf("messages not all through: sent %u received %u, the other side's %s\n", sent, received,
                        readMeeting(meeting, other).value_or("none").c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

World::World() = default;

World::~World()
{
    // The root's lights leave the device's light manager as they go: the device is the world's
    // again until the root has gone.
    if (!pSceneManager_)
        return;
    W4dManager::instance().sceneManager(pSceneManager_.get());
    // The level was built on the scene and the scene on the root, so they go in the opposite
    // order. The members' own destruction would keep that order, but without the scene manager
    // set.
    pCast_.reset();
    pLevel_.reset();
    pScene_.reset();
    pRoot_.reset();
    // Cleared here because pSceneManager_ is destroyed after this body, and the singleton would
    // keep its address.
    W4dManager::instance().sceneManager(nullptr);
}

bool World::setUp(const fs::path& demo, const fs::path& work)
{
    copyDemo(demo, work);
    return setUpHere();
}

bool World::setUpHere()
{
    readModels();
    pSceneManager_ = std::make_unique<W4dSceneManager>(new RenDevice(nullptr, true, 64, 48));
    W4dManager::instance().sceneManager(pSceneManager_.get());
    // The result is kept rather than returned at once, so that the scene manager is unset after a
    // failed read too.
    const bool read = readLevel(pSceneManager_.get());
    // No frames are drawn: the world's frame counter moves on without the scene manager.
    W4dManager::instance().sceneManager(nullptr);
    return read;
}

void World::setPlanet(const std::string& planet, const std::string& environment)
{
    planet_ = planet;
    environment_ = environment;
}

bool World::setUpOnDisplay()
{
    readModels();
    return readLevel(nullptr);
}

void World::readModels()
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    for (const char* models :
         {"models/creatures.enf", "models/props.enf", "models/projectiles.enf", "models/effects.enf", "models/waypoints.enf"})
        W4dEntityRepository::instance().load(SysPathName(models), true);
    // The classes shown on another class's model ("use_model") take it, as the game's start does
    // once the models are in.
    VLPhysDataParser::instance().applyUseModels();
}

// On failure the root, scene and level stay in place but there is no cast, so cast() may be used
// only after a set-up that returned true.
bool World::readLevel(W4dSceneManager* pDrawnBy)
{
    pRoot_ = std::make_unique<W4dRoot>(1);
    pScene_ = std::make_unique<W4dScene>(pRoot_.get());
    if (pDrawnBy)
        pDrawnBy->addScene(0, pScene_.get());
    pLevel_ = std::make_unique<LevelInGame>(pScene_.get(), makeTerrainFileSet(SysPathName(planet_), "mesh_set_low", 0));
    if (!pLevel_->hasTerrain())
    {
        std::fprintf(stderr, "the level has no terrain\n");
        return false;
    }
    if (!readSimpleEnvironment(environment_, &pEnvironment_, pScene_.get()))
    {
        std::fprintf(stderr, "the level has no environment\n");
        return false;
    }
    VLPhysPersistence::instance().setLevel(pLevel_.get());
    pCast_ = std::make_unique<VLLogCastOfCharacters>();
    return true;
}

void World::fill(VLLogGameData& data) const
{
    data.setPlanetPath(SysPathName(planet_));
    data.setLevel(pLevel_.get());
    data.setEnvironment(pEnvironment_);
    data.setSceneRoot(pRoot_.get());
}

void World::setClock(double rate)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(rate);
    // The clamp makes the steps even: at rate 1000, 0.1 ms of real time would ask for 0.1 s and
    // gets 1/30 s.
    clock.maxFrameTime(frameTime);
}

void World::frame(bool network)
{
    SimManager& kernel = SimManager::instance();
    kernel.advanceTime();
    VLLogScenarioImpl::instance().update();
    kernel.cycle();
    if (network)
    {
        NetNetwork::instance().processMessages();
        VLLogNetwork::instance().update();
    }
    // Models whose time is up (used and dying bodies, effects) go, as the in-game frame does it.
    W4dDeletionQueue::instance().update();
    W4dManager::instance().render();
}

std::string World::endState()
{
    VLLogPersistence& persistence = VLLogPersistence::instance();
    persistence.prepareForSave();
    std::ostringstream bytes(std::ios::binary);
    {
        PerOstream out(bytes);
        out << persistence;
    }
    return bytes.str();
}

void World::evaluateScene() const
{
    // A stack takes the place of recursion, and a parent is read before its children. The root
    // must exist, so call this after a set-up.
    std::vector<const W4dEntity*> pending{pRoot_.get()};
    while (!pending.empty())
    {
        const W4dEntity* pEntity = pending.back();
        pending.pop_back();
        pEntity->globalTransform();
        if (pEntity->isComposite())
            for (W4dLinkIterator link(*pEntity); !link.isFinished(); ++link)
                link.current()->globalTransform();
        for (const W4dEntity* pChild = pEntity->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            pending.push_back(pChild);
    }
}

void World::tearDown()
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.teardown();
    scenario.setRaceNames({});
    // The scenario goes first, while the level it was loaded with is still set.
    VLPhysPersistence::instance().setLevel(nullptr);
}
} // namespace battle
