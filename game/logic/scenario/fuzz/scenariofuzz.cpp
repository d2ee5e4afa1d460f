// Fuzz harness of the scenario file: the input's first byte picks the game type (single player,
// skirmish or multiplayer, the last two with a PC race 1 and an AI race 2 handed in), the rest
// is written to a scenario file in the working folder and loaded into the demo planet's world
// with a cast of its own; the battle is then torn down. Text after a line "----" is the
// instances file "fuzz.ins" that an entities block of the scenario may name; the scenery and
// the instances left unmade go with the battle, as they go with a level.

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "base/usererror.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace
{
class NullBuffer : public std::streambuf
{
protected:
    int overflow(int c) override { return c; }
};

LevelInGame* prepare()
{
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);
    static NullBuffer buffer;
    static std::ostream discard(&buffer);
    // Skipped keywords and failed lines would fill the user-error log.
    BaseUserError::instance().setStream(&discard);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    for (const char* models : {"models/creatures.enf", "models/props.enf"})
        W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / models).string()), true);
    static RenDevice device(nullptr, true, 64, 48);
    static W4dRoot root(1);
    static W4dScene scene(&root);
    LevelInGame* pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene).release();
    if (!pLevel->hasTerrain())
        std::abort();
    return pLevel;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static LevelInGame* const pLevel = prepare();
    const std::string_view text(reinterpret_cast<const char*>(pData), size);
    // An included file would be read from outside the input.
    if (size == 0 || text.find("#include") != std::string_view::npos)
        return 0;
    VLLogGameData data;
    data.setPlanetPath(scntest::demoPlanet());
    data.setLevel(pLevel);
    data.setGameType(static_cast<VLLogGameType>(pData[0] % 3));
    for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, 3);
    }
    data.setEntryPortalName("gate_south");
    data.magicItems_ = 3;
    data.noOfLawTalisman_ = 2;
    const std::string_view body = text.substr(1);
    const std::size_t split = body.find("\n----\n");
    const std::size_t scenarioSize = split == std::string_view::npos ? body.size() : split + 1;
    const std::size_t instancesAt = split == std::string_view::npos ? body.size() : split + 6;
    data.setScenarioPath(SysPathName(fuzzsupport::writeInput("scenario.scn", pData + 1, scenarioSize)));
    fuzzsupport::writeInput("fuzz.ins", pData + 1 + instancesAt, body.size() - instancesAt);

    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (data.gameType() != VLLogGameType::SINGLE_PLAYER_GAME)
    {
        ctl_pvector<VLLogRaceData> races;
        races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, "hero"));
        races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, "foe"));
        scenario.setRaceNames(races);
    }
    VLLogCastOfCharacters cast;
    scenario.setCastOfCharacters(&cast);
    const bool loaded = scenario.load(data);
    if (!loaded && (scenario.hasNavigation() || scenario.fogOfWarHandler() || !scenario.allActors().empty()))
        __builtin_trap();
    ctl_pvector<W4dEntity> left = scenario.entities();
    left.insert(left.end(), scenario.instances().begin(), scenario.instances().end());
    for (W4dEntity* pEntity : left)
        delete pEntity;
    scenario.teardown();
    return 0;
}
