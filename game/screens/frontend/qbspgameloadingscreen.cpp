/*
 * Carries a quick battle from a character and an options record to a started campaign in one
 * blocking update. The constructor builds only the dialog and its hoop; the first update makes the
 * cast, and load then sets up progress reporting, game data, campaign and victory rule in that
 * order. The members serve as hand-over points: character, cast and hoop are released to their new
 * holders during the load, and the campaign waits in pCampaign_ until it is taken. A campaign that
 * is not taken is deleted with the screen.
 */
#include "game/screens/frontend/qbspgameloadingscreen.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/frontend/loadingscreen.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/progresshoop.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "base/tasks/progresstracker.hpp"

#include <utility>

namespace
{
constexpr std::string_view DIALOG = "QBSP_Game_Load";
constexpr std::string_view SEQUENCE = "Load_QBSP_Game";
constexpr double SECONDS_PER_MINUTE = 60.0;
} // namespace

VLGuiQBSPGameLoadingScreen::VLGuiQBSPGameLoadingScreen(std::unique_ptr<VLLogCharacterData> pCharacter,
                                                       const VLGuiQBSPOptions& options)
    : pCharacter_(std::move(pCharacter)), options_(options)
{
    VLGuiLoadingScreenParts parts = vlGuiBuildLoadingScreen(DIALOG);
    pScaffold_ = std::move(parts.pScaffold);
    pHoop_ = std::move(parts.pHoop);
}

VLGuiQBSPGameLoadingScreen::~VLGuiQBSPGameLoadingScreen()
{
    // The hoop's models belong to the scaffold's root.
    pHoop_.reset();
    pCampaign_.reset();
    pScaffold_.reset();
}

BaseProgressTaskSequence& VLGuiQBSPGameLoadingScreen::loadSequence()
{
    return vlGuiBattleLoadSequence(SEQUENCE);
}

void VLGuiQBSPGameLoadingScreen::update()
{
    // A second load would start from a null pCharacter_, so later updates end here.
    if (done_)
        return;
    pCast_ = std::make_unique<VLLogCastOfCharacters>();
    // Read while pCharacter_ still holds the character; the release on the next line empties it.
    const VLLogCharacterLabel label = pCharacter_->label();
    pCast_->add(pCharacter_.release());
    pCast_->setPcCharacter(label);
    load();
    done_ = true;
}

void VLGuiQBSPGameLoadingScreen::load()
{
    // The indicator takes the hoop; it reports without polling the window's messages.
    auto pIndicator = std::make_unique<VLGuiLoadingProgressIndicator>(pHoop_.release(), true);
    pIndicator->pushLimits(0.0f, 1.0f);
    pIndicator->report(0.0f, 1.0f);
    auto pTracker = std::make_unique<BaseProgressTracker>(loadSequence(), *pIndicator);
    // Made current before the game data and the campaign are built, so that the steps of the build
    // can report to it.
    BaseProgressTracker::setCurrent(pTracker.get());

    auto pGameData = std::make_unique<VLLogGameData>();
    setUpGameData(options_, *pGameData);
    pCampaign_ = std::make_unique<VLGuiCampaign>();
    pCampaign_->setGameData(*pGameData);
    pCampaign_->setCastOfCharacters(pCast_.release());
    pCampaign_->startBattle();
    // The limit goes over in seconds: a gameTime_ of 20 gives 1200.0, the same figure that
    // applyToGameData stores as the time limit.
    if (options_.winConditions_ == 1)
        startSinglePlayerTimedGame(options_.gameTime_ * SECONDS_PER_MINUTE);
    else
        addDefaultVictoryRule();

    pIndicator->popLimits();
    BaseProgressTracker::clearCurrent();
    pGameData.reset();
    // The tracker was built on a reference to the indicator, so it goes first, and only after it
    // has ceased to be the current one.
    pTracker.reset();
    pIndicator.reset();
}

void VLGuiQBSPGameLoadingScreen::setUpGameData(const VLGuiQBSPOptions& options, VLLogGameData& gameData)
{
    options.applyToGameData(gameData);
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    ctl_pvector<VLLogRaceData> races;
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
    {
        const VLGuiQBSPSlotSelection& selection = options.slots_[static_cast<std::size_t>(slot)];
        if (selection.locked)
            continue;
        // Lives and wizard class are filed under the race number, not under the slot number.
        gameData.setLives(selection.race, options.lives_);
        races.push_back(new VLLogRaceData(slot == 0 ? VLLogRaceType::PC : VLLogRaceType::AI,
                                          static_cast<std::uint32_t>(selection.race),
                                          raceShortName(static_cast<VLPhysRace>(selection.race))));
        // The index has to name an existing wizard; loadSelections checks that for stored lists.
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
