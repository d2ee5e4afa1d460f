#pragma once
// What the tests of the campaign's screens between battles share: the demo campaign and its
// copies with a party (data/campaigns/party_one.dat, party_two.dat, party_four.dat: the law hero
// with "ranger" (law), "outrider" (chaos, a cameo), "scout" (law) and "herald" (chaos), in that
// order, and 100 points), a player's click on a dialog point, and a context run until it has
// finished.

#include "game/screens/core/tests/screenapp.hpp"

#include "gui/context.hpp"

#include <memory>
#include <string>

class VLGuiCampaign;
class VLLogCharacterData;

namespace campaigntest
{
// "data/campaign.dat" for "campaign", else data/campaigns/<name>.dat; read with its score sheet.
std::unique_ptr<VLGuiCampaign> campaign(const std::string& name);

// The pointer to the dialog point (y up), then pressed and released there, with frames between.
void clickAt(screentest::ScreenApp& app, float x, float y);

// Frames until the context has finished, at most the given number.
bool finishes(screentest::ScreenApp& app, const GuiContext& context, int frames = 30);

std::string nameOf(const GuiContext& context);

// The character of the cast by name.
VLLogCharacterData& member(const VLGuiCampaign& campaign, const std::string& name);

// The block of the dialog in the demo's data/Dialog.dat, renamed, for a test's changed copy.
std::string demoDialog(const std::string& name, const std::string& rename);
} // namespace campaigntest
