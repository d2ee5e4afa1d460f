#include "game/screens/frontend/qbspgameloadingscreen.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

VLGuiQBSPGameLoadingScreen::VLGuiQBSPGameLoadingScreen(std::unique_ptr<VLLogCharacterData> pCharacter,
                                                       const VLGuiQBSPOptions& options)
    : pCharacter_(std::move(pCharacter)), options_(options)
{
}

VLGuiQBSPGameLoadingScreen::~VLGuiQBSPGameLoadingScreen() = default;

void VLGuiQBSPGameLoadingScreen::update()
{
    if (done_)
        return;
    pCast_ = std::make_unique<VLLogCastOfCharacters>();
    const VLLogCharacterLabel label = pCharacter_->label();
    pCast_->add(pCharacter_.release());
    pCast_->setPcCharacter(label);
    load();
    done_ = true;
}

void VLGuiQBSPGameLoadingScreen::load()
{
    VLLogGameData gameData;
    setUpGameData(gameData);
    pCampaign_ = std::make_unique<VLGuiCampaign>();
    pCampaign_->setGameData(gameData);
    pCampaign_->setCastOfCharacters(pCast_.release());
    pCampaign_->startBattle();
    if (options_.winConditions_ == 1)
        startSinglePlayerTimedGame(options_.gameTime_ * 60.0);
    else
        addDefaultVictoryRule();
}

void VLGuiQBSPGameLoadingScreen::setUpGameData(VLLogGameData& gameData) const
{
    options_.applyToGameData(gameData);
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    ctl_pvector<VLLogRaceData> races;
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
    {
        const VLGuiQBSPSlotSelection& selection = options_.slots_[static_cast<std::size_t>(slot)];
        if (selection.locked)
            continue;
        gameData.setLives(selection.race, options_.lives_);
        races.push_back(new VLLogRaceData(slot == 0 ? VLLogRaceType::PC : VLLogRaceType::AI,
                                          static_cast<std::uint32_t>(selection.race),
                                          raceShortName(static_cast<VLPhysRace>(selection.race))));
        gameData.setRaceWizardClass(selection.race,
                                    general.wizardName(static_cast<std::size_t>(selection.wizardIndex)).name());
    }
    // The scenario takes the entries over.
    VLLogScenario::instance().setRaceNames(races);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameLoadingScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPGameLoadingScreen");
    return out;
}
