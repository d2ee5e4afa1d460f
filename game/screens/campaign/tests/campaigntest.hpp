#pragma once
// What the campaign screens' tests share: the names of contexts, clicks at dialog points (y up, as
// tools/gui/campaign.py places the items), a clock that the test steps, the demo campaign with its
// first battle, and campaign files of a test's own.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/scenario/scenario.hpp"

#include "devices/time.hpp"
#include "gui/context.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace campaigntest
{
// The battle's kernel clock: 1/30 s a frame, as tools/battle runs it.
inline constexpr double step = 1.0 / 30.0;

inline std::string nameOf(const GuiContext& context)
{
    return std::string(context.name().view());
}

// A point of the dialog, y up.
inline void clickAt(screentest::ScreenApp& app, int x, int y)
{
    app.moveMouse(x, 480 - y);
    app.frames(2);
    app.click(x, 480 - y);
    app.frames(2);
}

// A clock that moves only when the test says so.
class SteppedClock : public DevTime
{
public:
    double time() const override { return now; }
    double now = 0.0;
};

inline SimMetaVariable* variable(std::string_view name)
{
    return SimManager::instance().variable(string(name));
}

// Frames until the context has finished, at most the bound.
inline bool finishes(screentest::ScreenApp& app, const GuiContext& context, int bound)
{
    for (int i = 0; i < bound && !context.isFinished(); ++i)
        app.frame();
    return context.isFinished();
}

// The battle's clock at one step a frame.
inline void stepTheBattleClock()
{
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1000.0);
    clock.maxFrameTime(step);
}

inline void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// The demo campaign with its first battle (difficulty 1) built.
inline VLGuiCampaign* demoCampaignInBattle()
{
    ingametest::readModels();
    VLGuiCampaign* pCampaign = VLGuiCampaign::newCampaign();
    EXPECT_TRUE(pCampaign->prepareRegionGameData(1));
    pCampaign->startBattle();
    stepTheBattleClock();
    return pCampaign;
}

// The demo campaign file with the lines replaced and added, written into the game root and read
// from disk (the archive off while it is read).
inline VLGuiCampaign* campaignOf(const std::string& name, const std::string& from, const std::string& to,
                                 const std::string& extra = "")
{
    std::ifstream in("data/campaign.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!from.empty())
    {
        const std::size_t at = text.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("no '" + from + "' in the demo campaign");
        text.replace(at, from.size(), to);
    }
    std::ofstream(name) << text << extra;
    const bool archive = SysMetaFile::useMetaFile();
    SysMetaFile::setUseMetaFile(false);
    VLGuiCampaign* pCampaign = VLGuiCampaign::fromFile(SysPathName(name));
    SysMetaFile::setUseMetaFile(archive);
    return pCampaign;
}
} // namespace campaigntest
