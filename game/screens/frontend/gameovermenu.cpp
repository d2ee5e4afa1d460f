#include "game/screens/frontend/gameovermenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/lastracestanding.hpp"

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/stringidtable.hpp"

#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "simulation/timesources.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <ostream>

namespace
{
constexpr std::uint32_t lostTitle = 10214;
constexpr std::uint32_t fightingOnTitle = 10215;
constexpr std::uint32_t scoreLine = 10218;
constexpr std::uint32_t livesLine = 10224;
constexpr std::uint32_t watchOnText = 10226;
constexpr std::uint32_t newWizardText = 10228;
constexpr std::uint32_t victoryTitle = 10397;
constexpr std::uint32_t timeLeftTitle = 10479;
constexpr std::uint32_t notScoredText = 10543;
constexpr std::uint32_t multiplayerLeaveQuestion = 10546;
constexpr std::uint32_t leaveQuestion = 10547;
constexpr std::uint32_t scoredLabels = 10572;
constexpr std::uint32_t scoredValues = 10573;
constexpr std::uint32_t exitText = 10603;
constexpr std::uint32_t countedLabels = 18513;
constexpr std::uint32_t countedValues = 18514;
constexpr std::uint32_t drawTitle = 18515;

constexpr std::int32_t exitCommand = 1;
// A countdown on the pausable real time of a single-player battle; kind 3 is a network game's.
constexpr std::int32_t singlePlayerCountdown = 2;
constexpr std::int32_t multiplayerCountdown = 3;

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

string decimal(std::int64_t value)
{
    return string(std::to_string(value));
}

VLLogScenario& scenario()
{
    return VLLogScenario::instance();
}

VLLogScoreSheet::ScenarioOutcome outcome()
{
    const VLLogScoreSheet* pSheet = scenario().scoreSheet();
    return pSheet ? pSheet->outcome() : VLLogScoreSheet::NOT_CONCLUDED;
}

// Whether a timed battle has run out of time.
bool timeIsOver(const VLLogGameData& data)
{
    return data.timeRemaining_ <= 0.0;
}
} // namespace

VLGuiGameOverMenu::VLGuiGameOverMenu(const DevTime* pClock)
    : VLGuiMenuScreen("Game_Over_Menu", this),
      pScoreTimer_(std::make_unique<PhysTimer>(pClock ? pClock : &physRealTimeSource()))
{
    timedGame_ = scenario().gameData().winConditions_ == 1;
    scoringSystem_ = scoringSystemOption() == 1;
    collectEntries();
    chooseTitle();
    buildScreen();
}

VLGuiGameOverMenu::~VLGuiGameOverMenu()
{
    if (pCountdown_)
        pCountdown_->removeListener(this);
    pCountdown_.reset();
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
        if (pEntry->isShown())
        {
            pEntry->portraitButton()->removeListener(this);
            pEntry->label()->removeListener(this);
        }
    entries_.clear();
}

std::int32_t VLGuiGameOverMenu::livesKey(std::int32_t lives, std::int32_t maximum, double deathTime)
{
    if (lives > 0)
    {
        // Lives above the maximum would overflow the key.
        const std::int64_t ranked = std::min(lives, maximum);
        return static_cast<std::int32_t>(std::int64_t{std::numeric_limits<std::int32_t>::max()} -
                                         (std::int64_t{maximum} - ranked));
    }
    return static_cast<std::int32_t>(std::floor(deathTime));
}

void VLGuiGameOverMenu::collectEntries()
{
    const VLLogScenario& battle = scenario();
    const VLLogGameData& data = battle.gameData();
    VLLogCastOfCharacters* pCast = battle.castOfCharacters();
    if (!pCast)
        return;
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const std::int32_t maximumLives = parser.generalData().livesSetting().maximum;
    const VLLogCharacterData* pPlayer = pCast->hasPcCharacter() ? &pCast->pcCharacter() : nullptr;

    std::vector<std::unique_ptr<VLGuiGameOverEntry>> collected;
    std::vector<std::int32_t> keys;
    const VLGuiGameOverEntry* pLocal = nullptr;
    for (VLLogCharacterData* pCharacter : pCast->characters())
    {
        const VLLogCharacterLabel& label = pCharacter->label();
        const std::int32_t race = battle.raceByName(label.name.view());
        string name;
        if (const VLPhysObjectData* pData = parser.objectData(label.className.view()))
            name = text(static_cast<std::uint32_t>(pData->stringId()));
        string portrait;
        if (const VLPhysWizardObjectData* pWizard = parser.wizardObjectData(label.className.view()))
            portrait = pWizard->portraitTexture();
        const std::int32_t lives = data.lives(race);
        const double deathTime = data.deathTime(race);
        const bool alive = !timedGame_ && lives > 0;
        collected.push_back(std::make_unique<VLGuiGameOverEntry>(name, portrait, race, lives, deathTime, alive));
        keys.push_back(timedGame_ ? battle.raceScore(race).total() : livesKey(lives, maximumLives, deathTime));
        if (pCharacter == pPlayer)
            pLocal = collected.back().get();
    }

    std::vector<std::size_t> order(collected.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    for (std::size_t index : order)
    {
        entries_.push_back(std::move(collected[index]));
        keys_.push_back(keys[index]);
        if (entries_.back().get() == pLocal)
            pSelected_ = entries_.back().get();
    }
}

void VLGuiGameOverMenu::chooseTitle()
{
    const VLLogGameData& data = scenario().gameData();
    const VLLogScoreSheet::ScenarioOutcome result = outcome();
    const auto noReturn = [this](std::uint32_t title) {
        titleString_ = title;
        returnString_ = 0;
        battleGoesOn_ = false;
    };
    const auto withReturn = [this](std::uint32_t title, std::uint32_t returnText, int exitCode) {
        titleString_ = title;
        returnString_ = returnText;
        returnExitCode_ = exitCode;
        battleGoesOn_ = true;
    };
    if (result == VLLogScoreSheet::VICTORY)
        noReturn(victoryTitle);
    else if (!timedGame_)
    {
        if (pSelected_ && pSelected_->stillHasLives())
            withReturn(fightingOnTitle, newWizardText, NEW_WIZARD);
        else if (lastRaceStanding(data, scenario().localRace()))
            noReturn(lostTitle);
        else
            withReturn(lostTitle, watchOnText, WATCH_ON);
    }
    else if (!timeIsOver(data))
        withReturn(timeLeftTitle, newWizardText, NEW_WIZARD);
    else
        noReturn(result == VLLogScoreSheet::DRAW ? drawTitle : lostTitle);

    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
    {
        if (result == VLLogScoreSheet::VICTORY)
            manager.playVictoryMusic();
        else
            manager.playDefeatMusic();
    }
}

void VLGuiGameOverMenu::buildScreen()
{
    const VLGuiDialogData& items = dialog();
    addWatchfulHead("Watchful_Head");
    addArt("Background_Art");
    pTitle_ = addText("Menu_Title_Static_Text", text(titleString_).view());

    const VLGuiDialogItemData& labelItem = items.itemData("Portrait_Label_Text");
    float width = 0.0f;
    vlGuiFirstNumber(labelItem, "MaxLengthBeforeTruncation", &width);
    maxNameWidth_ = width;
    const std::int32_t suffixId =
        VLPhysStringIdTable::instance().id(vlGuiFirstValue(labelItem, "TruncatedStringEnd").view());
    if (suffixId != VLPhysStringIdTable::undefinedId)
        truncationSuffix_ = text(static_cast<std::uint32_t>(suffixId));

    int n = 1;
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
    {
        // The rest are ranked but not shown.
        if (!items.hasItem("Portrait_" + std::to_string(n)))
            break;
        pEntry->show(items, scaffold(), n, maxNameWidth_, truncationSuffix_.view());
        pEntry->portraitButton()->addListener(this);
        pEntry->label()->addListener(this);
        pEntry->setScoreText(portraitScoreText(*pEntry).view(), false);
        ++n;
    }

    const VLGuiScaffoldRoot& root = scaffold().root();
    for (const char* frame : {"Wizard_Name_Frame_Art", "Score_Frame_Art", "Stats_Frame_Art"})
        new VLGuiBevelledFrame(items.itemData(frame), root);
    pWizardName_ = addText("Wizard_Name_Text", "");
    pScore_ = addText("Score_Text", "");
    pStatsLabels_ = addText("Stats_Labels_Text", text(scoringSystem_ ? scoredLabels : countedLabels).view());
    pStatsValues_ = addText("Stats_Values_Text", "");
    if (!timedGame_)
    {
        new VLGuiBevelledFrame(items.itemData("Lives_Left_Frame_Art"), root);
        pLivesLeft_ = addText("Lives_Left_Text", "");
    }

    pExitButton_ = addButton("Exit_Button");
    pExitButton_->setText(text(exitText).view());
    listenTo(pExitButton_);

    float interval = 0.0f;
    if (items.hasItem("ScoreUpdating") && vlGuiFirstNumber(items.itemData("ScoreUpdating"), "UpdateInterval", &interval) &&
        interval > 0.0f)
        updateInterval_ = interval;
    nextUpdate_ = elapsed() + updateInterval_;

    if (returnString_ != 0)
    {
        pReturnButton_ = addButton("Return_Button");
        pReturnButton_->setText(text(returnString_).view());
        listenTo(pReturnButton_);
        if (timedGame_)
        {
            const VLLogGameData& data = scenario().gameData();
            const std::int32_t kind =
                data.gameType() == VLLogGameType::SKIRMISH_GAME ? singlePlayerCountdown : multiplayerCountdown;
            pCountdown_ = std::make_unique<VLGuiCountdownTimer>(
                items.itemData("Countdown_Timer"), items.itemData("Countdown_Timer_Tooltip"), root,
                data.timeRemaining_, data.timeLimit_, kind, scaffold().commandGroup());
            pCountdown_->addListener(this);
        }
    }
    refresh(true);
}

double VLGuiGameOverMenu::elapsed() const
{
    return pScoreTimer_->time() - pScoreTimer_->startTime();
}

string VLGuiGameOverMenu::portraitScoreText(const VLGuiGameOverEntry& entry) const
{
    if (timedGame_)
        return decimal(scenario().raceScore(entry.race()).total());
    if (entry.stillHasLives())
        return GuiResourceString(livesLine, decimal(entry.lives())).text();
    const auto seconds = static_cast<long long>(std::floor(std::max(entry.deathTime(), 0.0)));
    char clock[48];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return string(clock);
}

string VLGuiGameOverMenu::statisticsText(std::int32_t race) const
{
    const VLLogScore& score = scenario().raceScore(race);
    const string notScored = text(notScoredText);
    const string dash("-");
    ctl_vector<string> arguments;
    const auto pair = [&arguments](std::int64_t count, const string& points) {
        arguments.push_back(decimal(count));
        arguments.push_back(points);
    };
    // Points of a pair that only the scoring system counts.
    const auto scored = [this, &dash](std::int64_t points) { return scoringSystem_ ? decimal(points) : dash; };
    pair(score.wizardKills(), decimal(score.wizardKillPoints()));
    pair(score.killsTotal(), scored(score.gross()));
    pair(score.wizardSelfKills(), decimal(score.wizardSelfKillPoints()));
    pair(score.manaGained(), scored(score.manaPoints()));
    pair(score.lordUpgrades(), scored(score.lordUpgradePoints()));
    pair(score.chiefUpgrades(), scored(score.chiefUpgradePoints()));
    for (const int kind : {VLLogScore::ENCHANTED_ITEM, VLLogScore::MANA_SPRITE, VLLogScore::FOOD})
        pair(score.pickUps(kind), scored(score.pickUpPoints(kind)));
    for (const std::int32_t count : {score.spellsCast(), score.created(), score.destroyed(), score.wizardDeaths()})
        pair(count, scoringSystem_ ? notScored : dash);
    return GuiResourceString(scoringSystem_ ? scoredValues : countedValues, arguments).text();
}

void VLGuiGameOverMenu::refresh(bool full)
{
    if (pSelected_ && full)
    {
        pSelected_->select();
        pWizardName_->setText(pSelected_->name().view());
    }
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
        pEntry->setScoreText(portraitScoreText(*pEntry).view(), pEntry.get() == pSelected_);
    if (!pSelected_)
    {
        pWizardName_->setText("");
        pScore_->setText("");
        pStatsValues_->setText("");
        if (pLivesLeft_)
            pLivesLeft_->setText("");
        return;
    }
    const std::int32_t race = pSelected_->race();
    pScore_->setText(GuiResourceString(scoreLine, decimal(scenario().raceScore(race).total())).text().view());
    pStatsValues_->setText(statisticsText(race).view());
    if (pLivesLeft_)
        pLivesLeft_->setText(GuiResourceString(livesLine, decimal(pSelected_->lives())).text().view());
}

void VLGuiGameOverMenu::select(VLGuiGameOverEntry* pEntry)
{
    if (pEntry == pSelected_)
        return;
    VLGuiGameOverEntry* pOld = pSelected_;
    if (pOld)
    {
        pOld->deselect();
        pOld->setScoreText(portraitScoreText(*pOld).view(), false);
    }
    pSelected_ = pEntry;
    refresh(true);
}

void VLGuiGameOverMenu::exitPressed()
{
    if (!battleGoesOn_)
    {
        finish(EXIT);
        return;
    }
    if (!popup())
        askQuestion(scenario().gameData().gameType() == VLLogGameType::SKIRMISH_GAME ? leaveQuestion
                                                                                      : multiplayerLeaveQuestion);
}

void VLGuiGameOverMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pExitButton_)
        exitPressed();
    else if (pReturnButton_ && pWidget == pReturnButton_)
    {
        scenario().gameData().timeRemaining_ = pCountdown_ ? pCountdown_->remainingTime() : 0.0;
        if (VLLogScoreSheet* pSheet = scenario().scoreSheet())
            pSheet->setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
        finish(returnExitCode_);
    }
    else if (pCountdown_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pCountdown_.get()))
    {
        // The countdown may be deleted while it tells its listeners.
        pCountdown_->removeListener(this);
        pCountdown_.reset();
    }
    else if (checkPopup(pWidget))
        return;
    else
        for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
            if (pEntry->owns(pWidget))
            {
                select(pEntry.get());
                return;
            }
}

void VLGuiGameOverMenu::popupAnswered(int result)
{
    if (result == VLGuiMessagePopup::YES)
        finish(EXIT);
}

bool VLGuiGameOverMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    if (!shortcutsTaken_)
    {
        pShortcuts_ = GuiTranslatorManager::instance().translator("MenuShortcuts");
        shortcutsTaken_ = true;
    }
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != exitCommand)
        return false;
    exitPressed();
    return true;
}

bool VLGuiGameOverMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

void VLGuiGameOverMenu::update()
{
    if (!battleGoesOn_)
        return;
    const double now = elapsed();
    if (now >= nextUpdate_)
    {
        nextUpdate_ = now + updateInterval_;
        ++timedRefreshes_;
        refresh(false);
    }
    const VLLogGameData& data = scenario().gameData();
    if (timedGame_ && timeIsOver(data))
    {
        const VLLogScoreSheet::ScenarioOutcome result = outcome();
        titleString_ = result == VLLogScoreSheet::VICTORY ? victoryTitle
                       : result == VLLogScoreSheet::DRAW  ? drawTitle
                                                          : lostTitle;
        pTitle_->setText(text(titleString_).view());
        if (pReturnButton_)
            pReturnButton_->setDisabled(true);
        battleGoesOn_ = false;
    }
}

const string& VLGuiGameOverMenu::titleText() const
{
    return pTitle_->text();
}

const string& VLGuiGameOverMenu::wizardNameText() const
{
    return pWizardName_->text();
}

const string& VLGuiGameOverMenu::scoreText() const
{
    return pScore_->text();
}

const string& VLGuiGameOverMenu::statisticsLabelsText() const
{
    return pStatsLabels_->text();
}

const string& VLGuiGameOverMenu::statisticsValuesText() const
{
    return pStatsValues_->text();
}

const string& VLGuiGameOverMenu::livesText() const
{
    static const string none;
    return pLivesLeft_ ? pLivesLeft_->text() : none;
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameOverMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameOverMenu");
    return out;
}
