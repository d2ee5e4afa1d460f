/*
 * Ranks the wizards of a quick battle, shows one wizard's score and statistics, and lets the
 * player leave or go back to the battle. The constructor collects and sorts the entries, from the
 * cast or from the multiplayer store, derives the title and the way back from them, and then
 * builds the widgets. Widget notifications, key events and popup answers lead to a change of the
 * selected entry, a question, or the end of the screen with an exit code. battleGoesOn_ links
 * these paths: while it is set, update refreshes the scores and leaving asks first; once a timed
 * battle runs out it is cleared for good.
 */
#include "game/screens/frontend/gameovermenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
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
#include "gui/w4dtext.hpp"
#include "network/network.hpp"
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
constexpr std::uint32_t multiplayerExitText = 10225;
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
    // A scenario without a score sheet counts as not concluded, so the title then goes by lives or
    // remaining time.
    const VLLogScoreSheet* pSheet = scenario().scoreSheet();
    return pSheet ? pSheet->outcome() : VLLogScoreSheet::NOT_CONCLUDED;
}

// Whether a timed battle has run out of time.
bool timeIsOver(const VLLogGameData& data)
{
    return data.timeRemaining_ <= 0.0;
}
} // namespace

// Working set of the ranking: entries and keys run in parallel, one key per entry at the same
// index. pLocal points at an entry object, not at its slot, so it stays valid while the owning
// pointers are moved.
struct VLGuiGameOverMenu::Collected
{
    std::vector<std::unique_ptr<VLGuiGameOverEntry>> entries;
    std::vector<std::int32_t> keys;
    const VLGuiGameOverEntry* pLocal = nullptr;
};

VLGuiGameOverMenu::VLGuiGameOverMenu(const DevTime* pClock) : VLGuiGameOverMenu(nullptr, pClock)
{
}

VLGuiGameOverMenu::VLGuiGameOverMenu(VLGuiMultiplayerDataStore& store, const DevTime* pClock)
    : VLGuiGameOverMenu(&store, pClock)
{
}

// The order matters: addEntry reads timedGame_ to choose the sort key, chooseTitle reads the
// selection that collectEntries makes, and buildScreen reads the title and return strings. A null
// store means a single-player battle, which needs neither chat nor session handling and stops
// after the screen is built.
VLGuiGameOverMenu::VLGuiGameOverMenu(VLGuiMultiplayerDataStore* pStore, const DevTime* pClock)
    : VLGuiMenuScreen("Game_Over_Menu", this),
      pScoreTimer_(std::make_unique<PhysTimer>(pClock ? pClock : &physRealTimeSource())), pStore_(pStore)
{
    timedGame_ = scenario().gameData().winConditions_ == 1;
    scoringSystem_ = scoringSystemOption() == 1;
    collectEntries();
    chooseTitle();
    buildScreen();
    if (!pStore_)
        return;
    pChat_ = std::make_unique<VLGuiSessionChat>(dialog(), scaffold(), *keyGroup(), *pStore_);
    if (VLGuiChatLine* pLine = pChat_->chatLine())
        pLine->addListener(this);
    VLGuiMessageBroker& broker = pStore_->messageBroker();
    // The callback reaches through this to pChat_, so the chat has to exist before the session
    // popup and outlive it; the destructor resets them in that order.
    pSession_ = std::make_unique<VLGuiSessionPopup>(
        broker, nullptr,
        [this](const NetPlayerInfo& player, std::uint32_t reason, bool flag)
        { pChat_->playerLeft(player, reason, flag); },
        pClock);
    broker.addListener(this);
}

// Undoes the registrations before the objects that hold them go: this menu leaves the broker, the
// chat line, the countdown and the entry widgets first, so none of them is left with a pointer to
// a deleted listener.
VLGuiGameOverMenu::~VLGuiGameOverMenu()
{
    if (pStore_)
        pStore_->messageBroker().removeListener(this);
    pSession_.reset();
    if (pChat_ && pChat_->chatLine())
        pChat_->chatLine()->removeListener(this);
    // Saves the chat line's state for the next screen.
    pChat_.reset();
    if (pCountdown_)
        pCountdown_->removeListener(this);
    pCountdown_.reset();
    // Entries beyond the dialog's portrait groups have null widgets and were never listened to.
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
        if (pEntry->isShown())
        {
            pEntry->portraitButton()->removeListener(this);
            pEntry->label()->removeListener(this);
        }
    entries_.clear();
}

// Makes one descending key out of two rankings: wizards with lives come first, by lives, then the
// dead, the latest death first. With a maximum of 20, 3 lives give 2147483647 - 17 = 2147483630,
// while a death at 125.7 gives 125. Deaths within the same whole second tie.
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

// Sorts indices instead of the entries, so that entries and keys can be moved over in the same
// order. Afterwards entries_ and keys_ match index by index, best first, and the local player's
// entry, if there is one, is selected.
void VLGuiGameOverMenu::collectEntries()
{
    Collected collected;
    if (pStore_)
        collectPlayers(collected);
    else
        collectCast(collected);

    std::vector<std::size_t> order(collected.entries.size());
    std::iota(order.begin(), order.end(), 0);
    const std::vector<std::int32_t>& keys = collected.keys;
    // The greater key comes first. A stable sort keeps wizards with equal keys in the order in
    // which they were collected.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });
    for (std::size_t index : order)
    {
        entries_.push_back(std::move(collected.entries[index]));
        keys_.push_back(keys[index]);
        if (entries_.back().get() == collected.pLocal)
            pSelected_ = entries_.back().get();
    }
}

// Adds an entry together with its key, which keeps the two vectors the same length. In a timed
// battle the key is the total score and no entry counts as still having lives, however many are
// left; otherwise livesKey ranks by lives and death time.
void VLGuiGameOverMenu::addEntry(Collected& collected, const string& name, const string& portrait, std::int32_t race,
                                 std::int32_t lives, bool local) const
{
    const VLLogScenario& battle = scenario();
    const double deathTime = battle.gameData().deathTime(race);
    const bool alive = !timedGame_ && lives > 0;
    collected.entries.push_back(std::make_unique<VLGuiGameOverEntry>(name, portrait, race, lives, deathTime, alive));
    const std::int32_t maximumLives = VLPhysDataParser::instance().generalData().livesSetting().maximum;
    collected.keys.push_back(timedGame_ ? battle.raceScore(race).total() : livesKey(lives, maximumLives, deathTime));
    if (local)
        collected.pLocal = collected.entries.back().get();
}

void VLGuiGameOverMenu::collectCast(Collected& collected)
{
    const VLLogScenario& battle = scenario();
    const VLLogGameData& data = battle.gameData();
    VLLogCastOfCharacters* pCast = battle.castOfCharacters();
    // Without a cast the ranking stays empty, nothing is selected, and refresh blanks the texts.
    if (!pCast)
        return;
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    // Null when the cast has no player character; no entry is then marked as local.
    const VLLogCharacterData* pPlayer = pCast->hasPcCharacter() ? &pCast->pcCharacter() : nullptr;
    for (VLLogCharacterData* pCharacter : pCast->characters())
    {
        const VLLogCharacterLabel& label = pCharacter->label();
        const std::int32_t race = battle.raceByName(label.name.view());
        string name;
        // A class that the data does not know leaves the name empty but still gets its entry.
        if (const VLPhysObjectData* pData = parser.objectData(label.className.view()))
            name = text(static_cast<std::uint32_t>(pData->stringId()));
        string portrait;
        if (const VLPhysWizardObjectData* pWizard = parser.wizardObjectData(label.className.view()))
            portrait = pWizard->portraitTexture();
        addEntry(collected, name, portrait, race, data.lives(race), pCharacter == pPlayer);
    }
}

// Builds the entries from the store's player records. A computer player is named after its wizard,
// a human by the network's name for the player, and the record whose key is the local player's id
// becomes the selection.
void VLGuiGameOverMenu::collectPlayers(Collected& collected)
{
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const VLPhysGeneralData& general = parser.generalData();
    const NetNetwork& network = NetNetwork::instance();
    const std::uint32_t localId = network.localPlayerId();
    for (const auto& [id, record] : pStore_->players())
    {
        string name;
        string portrait;
        // The host's record may name a wizard this program lacks: no name, the blank portrait.
        const VLPhysWizardObjectData* pWizard =
            record.wizardMesh < general.nWizardNames()
                ? parser.wizardObjectData(general.wizardName(record.wizardMesh).name().view())
                : nullptr;
        if (pWizard)
            portrait = pWizard->portraitTexture();
        if (record.isAI != 0)
        {
            if (pWizard)
                name = text(static_cast<std::uint32_t>(pWizard->stringId()));
        }
        else
            name = GuiW4dText::plain(network.playerName(record.id).view());
        // Races outside the battle's count as none.
        const std::int32_t race =
            record.race < std::uint32_t(VLLogGameData::nRaceSlots) ? static_cast<std::int32_t>(record.race) : 0;
        // The limit is applied before the cast: a count above 2147483647 could turn negative and
        // rank a living wizard among the dead.
        const std::int32_t lives = static_cast<std::int32_t>(
            std::min<std::uint32_t>(record.livesRemaining, std::uint32_t(std::numeric_limits<std::int32_t>::max())));
        addEntry(collected, name, portrait, race, lives, id == localId);
    }
}

// Picks the title and decides whether there is a way back. Victory comes before everything else.
// Without a time limit, a local wizard with lives left may fight on with a new wizard, one without
// may watch on, unless lastRaceStanding holds, which ends it. With a time limit, the way back
// lasts as long as time remains.
void VLGuiGameOverMenu::chooseTitle()
{
    const VLLogGameData& data = scenario().gameData();
    const VLLogScoreSheet::ScenarioOutcome result = outcome();
    // A return string of 0 makes buildScreen leave out the return button. returnExitCode_ can keep
    // its value, since only that button uses it.
    const auto noReturn = [this](std::uint32_t title)
    {
        titleString_ = title;
        returnString_ = 0;
        battleGoesOn_ = false;
    };
    const auto withReturn = [this](std::uint32_t title, std::uint32_t returnText, int exitCode)
    {
        titleString_ = title;
        returnString_ = returnText;
        returnExitCode_ = exitCode;
        battleGoesOn_ = true;
    };
    if (result == VLLogScoreSheet::VICTORY)
        noReturn(victoryTitle);
    else if (!timedGame_)
    {
        // With no local entry there is no selection, and the choice falls through to the two lost
        // cases.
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
        // Every outcome but victory gets the defeat music, including a draw and a battle that
        // still goes on.
        if (result == VLLogScoreSheet::VICTORY)
            manager.playVictoryMusic();
        else
            manager.playDefeatMusic();
    }
}

// Creates the widgets from the dialog's items. Some depend on the battle: the lives text exists
// only without a time limit, the return button only when there is a return string, and the
// countdown only when both that button and a time limit exist. Other methods therefore test these
// pointers before use.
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
    // An id missing from the string table leaves truncationSuffix_ as it was.
    if (suffixId != VLPhysStringIdTable::undefinedId)
        truncationSuffix_ = text(static_cast<std::uint32_t>(suffixId));

    // Portrait groups are numbered from 1, and the first missing number ends the loop. With groups
    // 1 to 4 and six entries, the last two stay in entries_ without widgets.
    int n = 1;
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
    {
        // The rest are ranked but not shown.
        if (!items.hasItem("Portrait_" + std::to_string(n)))
            break;
        pEntry->show(items, scaffold(), n, maxNameWidth_, truncationSuffix_.view());
        pEntry->portraitButton()->addListener(this);
        pEntry->label()->addListener(this);
        // Has to follow show, which used the score text to measure the name.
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
    pExitButton_->setText(text(pStore_ ? multiplayerExitText : exitText).view());
    listenTo(pExitButton_);

    // A missing item, a missing number or one that is not positive keeps the default interval; an
    // interval of 0 would refresh the texts on every update.
    float interval = 0.0f;
    if (items.hasItem("ScoreUpdating") &&
        vlGuiFirstNumber(items.itemData("ScoreUpdating"), "UpdateInterval", &interval) && interval > 0.0f)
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
                items.itemData("Countdown_Timer"), items.itemData("Countdown_Timer_Tooltip"), root, data.timeRemaining_,
                data.timeLimit_, kind, scaffold().commandGroup());
            pCountdown_->addListener(this);
        }
    }
    // Comes last because it writes to the name, score and statistics texts, and to the lives text
    // when there is one.
    refresh(true);
}

// Time since the score timer started, on the clock given to the constructor or else on real time,
// so the refreshes do not hang on simulation time.
double VLGuiGameOverMenu::elapsed() const
{
    return pScoreTimer_->time() - pScoreTimer_->startTime();
}

// Gives the total score in a timed battle, else the lives left, else the time of death as hours,
// minutes and seconds. A death at 3725.9 is floored to 3725 and reads 1:02:05; a negative time
// reads 0:00:00.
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

// Fills the values string with pairs of count and points. Both systems show the points for wizard
// kills and self kills; the other points become a dash unless the scoring system is on.
string VLGuiGameOverMenu::statisticsText(std::int32_t race) const
{
    const VLLogScore& score = scenario().raceScore(race);
    const string notScored = text(notScoredText);
    const string dash("-");
    ctl_vector<string> arguments;
    const auto pair = [&arguments](std::int64_t count, const string& points)
    {
        arguments.push_back(decimal(count));
        arguments.push_back(points);
    };
    // Points of a pair that only the scoring system counts.
    const auto scored = [this, &dash](std::int64_t points) { return scoringSystem_ ? decimal(points) : dash; };
    // The sequence of these calls is the sequence of the string's arguments, so it has to stay in
    // line with both values strings: 13 pairs, 26 arguments.
    pair(score.wizardKills(), decimal(score.wizardKillPoints()));
    pair(score.killsTotal(), scored(score.gross()));
    pair(score.wizardSelfKills(), decimal(score.wizardSelfKillPoints()));
    pair(score.manaGained(), scored(score.manaPoints()));
    pair(score.lordUpgrades(), scored(score.lordUpgradePoints()));
    pair(score.chiefUpgrades(), scored(score.chiefUpgradePoints()));
    for (const int kind : {VLLogScore::ENCHANTED_ITEM, VLLogScore::MANA_SPRITE, VLLogScore::FOOD})
        pair(score.pickUps(kind), scored(score.pickUpPoints(kind)));
    // These counts earn no points: the scoring system says so in words, the plain count shows a
    // dash.
    for (const std::int32_t count : {score.spellsCast(), score.created(), score.destroyed(), score.wizardDeaths()})
        pair(count, scoringSystem_ ? notScored : dash);
    return GuiResourceString(scoringSystem_ ? scoredValues : countedValues, arguments).text();
}

// Rewrites the texts from the scenario's current scores. Lives and death times are those stored
// when the entries were made, and the ranking is not sorted again. A full refresh also marks the
// selected entry and sets its name, which the timed refreshes can skip because neither has
// changed.
void VLGuiGameOverMenu::refresh(bool full)
{
    if (pSelected_ && full)
    {
        pSelected_->select();
        pWizardName_->setText(pSelected_->name().view());
    }
    for (const std::unique_ptr<VLGuiGameOverEntry>& pEntry : entries_)
        pEntry->setScoreText(portraitScoreText(*pEntry).view(), pEntry.get() == pSelected_);
    // With nothing selected there is no race to look up, so the texts are blanked.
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

// Moves the selection: the old entry goes back to its own ring and plain text, then refresh marks
// the new one. Choosing the selected entry again changes nothing.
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
    // Set before refresh, which reads pSelected_ to decide whom to mark and whose score to show.
    pSelected_ = pEntry;
    refresh(true);
}

// Leaves at once when the battle is over. While it goes on, the player is asked first, and a popup
// already open keeps a second question from being put up.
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

// Finds the source of a notification by comparing pointers, from the buttons through the
// countdown, the chat line and the popup to the portrait entries. Optional widgets are tested for
// null first, so that a missing one cannot match.
void VLGuiGameOverMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pExitButton_)
        exitPressed();
    else if (pReturnButton_ && pWidget == pReturnButton_)
    {
        // The host's end may have come since the last update: an ended battle is not taken on.
        if (concludeIfTimeIsOver())
            return;
        // Hands the countdown's remaining time back to the game data, so that a timed battle
        // resumes with what is left after the stay on this screen.
        scenario().gameData().timeRemaining_ = pCountdown_ ? pCountdown_->remainingTime() : 0.0;
        // The battle is taken up again, so an outcome already entered on the score sheet must not
        // stand.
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
    else if (VLGuiChatLine* pLine = pChat_ ? pChat_->chatLine() : nullptr;
             pLine && pWidget == static_cast<VLGuiNotifyingWidget*>(pLine))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pLine->hasText() && !pLine->isOpen())
            (pReturnButton_ ? pReturnButton_ : pExitButton_)->gainFocus();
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

// Any answer other than yes leaves the menu open and the battle going on.
void VLGuiGameOverMenu::popupAnswered(int result)
{
    if (result == VLGuiMessagePopup::YES)
        finish(EXIT);
}

// Handles the exit shortcut and returns true only for that command, leaving other keys to the rest
// of the program.
bool VLGuiGameOverMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    // The translator is looked up on the first key event only. The flag is set even when the
    // lookup gives null, so it is not repeated.
    if (!shortcutsTaken_)
    {
        pShortcuts_ = GuiTranslatorManager::instance().translator("MenuShortcuts");
        shortcutsTaken_ = true;
    }
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != exitCommand)
        return false;
    // A focused chat line takes the exit key first; only when there was none to clear does the key
    // act as the exit button.
    if (!pChat_ || !pChat_->clearFocusedLine())
        exitPressed();
    return true;
}

// Without the session there is no battle to go back to, so only leaving remains. An open question
// is dropped, but battleGoesOn_ is untouched, so pressing exit asks again.
void VLGuiGameOverMenu::sessionLost()
{
    if (pReturnButton_)
        pReturnButton_->setDisabled(true);
    dropQuestion();
}

void VLGuiGameOverMenu::hostMigrated()
{
    dropQuestion();
}

bool VLGuiGameOverMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

// Does nothing once the battle has ended, so the last texts stay on the screen.
void VLGuiGameOverMenu::update()
{
    if (!battleGoesOn_)
        return;
    const double now = elapsed();
    if (now >= nextUpdate_)
    {
        // Counted from now rather than from the missed due time, so a long pause leads to one
        // refresh and not a burst. With an interval of 2, a refresh at 7.5 puts the next at 9.5.
        nextUpdate_ = now + updateInterval_;
        ++timedRefreshes_;
        refresh(false);
    }
    concludeIfTimeIsOver();
}

// Tells whether a timed battle has run out, and on the first such call turns the screen into its
// final state: the title follows the score sheet, the return button is disabled, and exit no
// longer asks. Later calls still return true but change nothing. Battles without a time limit
// always give false.
bool VLGuiGameOverMenu::concludeIfTimeIsOver()
{
    if (!timedGame_ || !timeIsOver(scenario().gameData()))
        return false;
    if (!battleGoesOn_)
        return true;
    const VLLogScoreSheet::ScenarioOutcome result = outcome();
    titleString_ = result == VLLogScoreSheet::VICTORY ? victoryTitle
                   : result == VLLogScoreSheet::DRAW  ? drawTitle
                                                      : lostTitle;
    pTitle_->setText(text(titleString_).view());
    if (pReturnButton_)
        pReturnButton_->setDisabled(true);
    battleGoesOn_ = false;
    return true;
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
    // Static, because a reference is returned: in a timed battle there is no lives widget whose
    // text it could refer to.
    static const string none;
    return pLivesLeft_ ? pLivesLeft_->text() : none;
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameOverMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameOverMenu");
    return out;
}
