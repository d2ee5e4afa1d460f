/*
 * Sets up a small live battle for screen tests and finds things in it: a race's actors, their
 * place in the window and the pixel where the pointer hovers them. The constructor writes the
 * scenario to disk, names the races and builds the battle, whose update a frame responder then
 * calls. The pointer searches move the pointer, run frames and ask the command group what is
 * hovered. Race names and cast sit in the scenario singleton, so the destructor clears them there.
 */
#include "game/screens/ingame/tests/goblins.hpp"

#include "game/screens/ingame/actorcursortarget.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/terraincursortarget.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "render/camera.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "world/camera.hpp"
#include "world/scene.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace ingametest
{
namespace
{
const char* const scenario = "data/scenarios/greenvale/skirmish_goblins.scn";

// Law's goblins about its wizard, chaos's close by, an apple on open grass.
const char* const goblinsScenario = R"(races
{
    race law pc
    race chaos ai
}

dispositions
{
    enemies law chaos
}

race
{
    name law
    camera vl_zenith position 5 5
    actor wizard_law position 4 4
    actor goblin position 6 4
    actor goblin position 7 5.5
    actor goblin position 5 6.5
}

race
{
    name chaos
    ai_profile qb1
    actor wizard_chaos position 15 6 spell_tactics wander
    actor goblin position 8 7
    actor goblin position 3 7
}

objects
{
    food apple position 9 3
}
)";
} // namespace

GoblinBattle::GoblinBattle() : GoblinBattle(scenario, goblinsScenario) {}

// running_ is built before the body makes pBattle_, so its lambda would find a null pointer until
// then: no GUI frame may run before the make_unique below.
GoblinBattle::GoblinBattle(const char* pScenarioFile, const char* pScenarioText,
                           const std::vector<const char*>& moreRaces)
    : running_([this] { pBattle_->update(); })
{
    SysMetaFile::setUseMetaFile(false);
    testsupport::writeFile(pScenarioFile, pScenarioText);
    readModels();
    VLLogGameData data = skirmishData(pScenarioFile);
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    data.setLives(1, 1);
    data.setLives(2, 1);
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    // Further races take the numbers after law's 1 and chaos's 2: moreRaces[0] becomes race 3,
    // moreRaces[1] race 4.
    for (std::size_t i = 0; i < moreRaces.size(); ++i)
    {
        const auto race = std::int32_t(3 + i);
        data.setLives(race, 1);
        data.setRaceWizardClass(race, "wizard_law");
        races.push_back(new VLLogRaceData(VLLogRaceType::AI, std::uint32_t(race), string(moreRaces[i])));
    }
    VLLogScenario::instance().setRaceNames(races);
    pBattle_ = std::make_unique<VLGuiIngame>(data, cast_, sheet_, false);
    SimManager::instance().simTime().rate(0.05);
    EXPECT_FALSE(pBattle_->mainMenuRequested()) << "the scenario loads";
    pBattle_->activateScaffold();
    // The pointer away from the screen's edges, where it would scroll the camera under the test.
    if (auto* pApp = dynamic_cast<screentest::ScreenApp*>(AfxWin95App::mainApplication()))
        pApp->moveMouse(320, 240);
}

GoblinBattle::~GoblinBattle()
{
    // The battle goes first, while the scenario still has its race names and its cast; cast_ and
    // sheet_ are members and outlive it.
    pBattle_.reset();
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

VLGuiIngameScaffold& GoblinBattle::scaffold() const
{
    return pBattle_->ingameScaffold();
}

VLGuiIngameCommandGroup& GoblinBattle::group() const
{
    return scaffold().commandGroup();
}

VLGuiActorResource& GoblinBattle::selection() const
{
    return group().actorResource();
}

std::vector<VLLogActor*> GoblinBattle::goblins(std::int32_t race)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->physicalData().name().view() == "goblin")
            found.push_back(pActor);
    return found;
}

// The cast is unchecked and relies on isWizard() alone. Without a wizard there is no object to
// refer to, so the process stops once the failure is recorded.
VLLogWizard& GoblinBattle::wizard(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard())
            return static_cast<VLLogWizard&>(*pActor);
    ADD_FAILURE() << "race " << race << " has no wizard";
    std::abort();
}

MexPoint2d GoblinBattle::screenOf(const MexPoint3d& point) const
{
    const W4dCamera& camera = *scaffold().viewport().pCamera();
    MexPoint3d inCamera = point;
    camera.globalTransform().transformInverse(inCamera);
    return camera.pRenCamera().project(inCamera, RenRect{0, 0, 640, 480});
}

MexPoint2d GoblinBattle::screenOf(const VLLogActor& actor) const
{
    // Aims 0.3 above the actor's position, so that the pixel falls on the body and not on the
    // ground at its feet.
    MexPoint3d at;
    actor.position(&at);
    return screenOf(MexPoint3d(at.x(), at.y(), at.z() + 0.3));
}
std::optional<MexPoint2d> GoblinBattle::pointerOver(screentest::ScreenApp& app, VLLogActor& actor) const
{
    const MexPoint2d centre = screenOf(actor);
    // Tries up to 15 pixels, the centre first, then 4 to either side, then the same three in rows
    // 4 and 8 away. The two frames after each move let the hovered target catch up with the
    // pointer.
    for (int dy : {0, -4, 4, -8, 8})
        for (int dx : {0, -4, 4})
        {
            const MexPoint2d p(centre.x() + dx, centre.y() + dy);
            app.moveMouse(int(p.x()), int(p.y()));
            app.frames(2);
            const auto* pTarget = dynamic_cast<const VLGuiActorCursorTarget*>(group().hoveredTarget());
            if (pTarget && pTarget->actor() == &actor)
                return p;
        }
    return std::nullopt;
}

std::optional<MexPoint2d> GoblinBattle::pointerOverGround(screentest::ScreenApp& app, const std::function<bool()>& also) const
{
    // Goes outwards in square rings about pixel (320, 300), 40 pixels apart across and 24 down.
    // Ring 0 is the middle, ring 1 the eight pixels about it; a smaller offset than the ring's was
    // tried before and is skipped. The limits below cut ring 5 at x = 120 and y = 420 but keep its
    // other sides, x = 520 and y = 180.
    for (int ring = 0; ring <= 5; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx)
            {
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                const MexPoint2d p(320.0f + 40.0f * float(dx), 300.0f + 24.0f * float(dy));
                if (p.y() < 160.0f || p.y() > 410.0f || p.x() < 150.0f || p.x() > 560.0f)
                    continue;
                app.moveMouse(int(p.x()), int(p.y()));
                app.frames(2);
                // The caller's test runs with the pointer already on this pixel and the ground
                // hovered, so it may look at whatever follows from the hover.
                if (dynamic_cast<const VLGuiTerrainCursorTarget*>(group().hoveredTarget()) && (!also || also()))
                    return p;
            }
    return std::nullopt;
}
} // namespace ingametest
