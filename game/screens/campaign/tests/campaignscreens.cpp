/*
 * Gives the tests of the screens between battles their campaigns, their input and their lookups. A
 * campaign read here belongs to the caller. clickAt and finishes both work by running frames of
 * the window, and nameOf identifies a context by its name. A missing character or dialog throws
 * instead of giving null or an empty text.
 */
#include "game/screens/campaign/tests/campaignscreens.hpp"

#include "game/screens/core/campaign.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "system/pathname.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace campaigntest
{
std::unique_ptr<VLGuiCampaign> campaign(const std::string& name)
{
    const std::string path = name == "campaign" ? "data/campaign.dat" : "data/campaigns/" + name + ".dat";
    return std::unique_ptr<VLGuiCampaign>(VLGuiCampaign::fromFile(SysPathName(path)));
}

void clickAt(screentest::ScreenApp& app, float x, float y)
{
    const int windowX = int(std::lround(x));
    // Dialog y runs up and window y down, so 30 becomes 450, rounded to the nearest pixel.
    const int windowY = int(std::lround(480.0f - y));
    app.moveMouse(windowX, windowY);
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.frame();
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

bool finishes(screentest::ScreenApp& app, const GuiContext& context, int frames)
{
    for (int i = 0; i < frames && !context.isFinished(); ++i)
        app.frame();
    return context.isFinished();
}

std::string nameOf(const GuiContext& context)
{
    return std::string(context.name().view());
}

VLLogCharacterData& member(const VLGuiCampaign& campaign, const std::string& name)
{
    for (VLLogCharacterData* pCharacter : campaign.castOfCharacters().characters())
        if (pCharacter->label().name == string(name))
            return *pCharacter;
    throw std::runtime_error("no character " + name);
}

std::string demoDialog(const std::string& name, const std::string& rename)
{
    std::ifstream in("data/Dialog.dat");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::string head = "dialog " + name + "\n";
    const std::size_t start = text.find(head);
    if (start == std::string::npos)
        throw std::runtime_error("no dialog " + name + " in data/Dialog.dat");
    const std::size_t end = text.find("\n}\n", start);
    // Copies from behind the old heading up to and including the three characters of the closing
    // line. Only a brace in the first column ends the block, so indented inner braces stay inside.
    return "dialog " + rename + "\n" + text.substr(start + head.size(), end + 3 - start - head.size());
}
} // namespace campaigntest
