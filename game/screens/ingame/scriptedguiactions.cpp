/*
 * Turns scenario script keywords into actions that change the music, a campaign variable or the
 * battle screen. Start-up enters each keyword with a static parse function. For the actions
 * defined here, parse reads the block if the keyword has one and returns null when a required
 * value is missing or unusable; otherwise it returns a new action for perform to carry out later.
 * Saving writes the base action first and then the action's own fields, and reading must follow
 * the same order. The link to the battle is not written, so reading fetches it afresh from
 * VLGuiPersistence.
 */
#include "game/screens/ingame/scriptedguiactions.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/scriptedmusic.hpp"
#include "game/screens/ingame/conversationactions.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/wizardleftviaportalevent.hpp"

#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scripting/actionframe.hpp"
#include "game/logic/scripting/actionregistry.hpp"
#include "game/logic/scripting/replacewizardaction.hpp"
#include "game/logic/scripting/scriptwarning.hpp"

#include "music/channel.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <cctype>
#include <ostream>
#include <sstream>

namespace
{
// Accepts a letter or underscore followed by letters, digits or underscores: "music_1" passes,
// while "1music", "a-b" and an empty name fail.
bool isIdentifier(const string& name)
{
    // The emptiness test must come first, because name[0] is read next. The casts matter too: the
    // character functions are undefined for negative values, which a plain char can hold for bytes
    // above 127.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name.view())
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Captures what print writes as a string. The call is virtual, so the text is that of the derived
// action, with the field values it has at that moment.
std::string printed(const SimAction& action)
{
    std::ostringstream text;
    action.print(text);
    return text.str();
}

// Shared start of perRead for the actions linked to a battle. The cast to SimAction selects the
// reader of the base part; without it the call would go back to the action's own perRead and
// recurse. Callers read their own fields afterwards, in the order perWrite put them.
template <class Action>
void readBattleAction(PerIstream& in, Action& action, VLGuiIngame*& pIngame)
{
    in >> static_cast<SimAction&>(action);
    // Taken from the persistence object because the stream holds no battle. The result may be
    // null, which the perform methods check before use.
    pIngame = VLGuiPersistence::instance().ingame();
}
} // namespace

void installScriptedGuiActions()
{
    // The replacement action reaches the overlay through this hook. A null battle falls back to
    // the one held by VLGuiPersistence, and if that is null too, nothing is rebuilt.
    VLGuiActionReplaceRaceWizardI::setOverlayRebuild([](VLGuiIngame* pIngame) {
        if (!pIngame)
            pIngame = VLGuiPersistence::instance().ingame();
        if (pIngame)
            pIngame->restoreOverlay();
    });
    // The parse functions below that read a block pass the same keyword to readBlock, so a renamed
    // keyword has to change in both places.
    registerActionFactory("play_music", &VLGuiIActionPlayMusic::parse);
    registerActionFactory("show_release_for_quick_battle", &VLGuiActionShowReleaseForQuickBattleI::parse);
    registerActionFactory("start_conversation", &VLGuiStartConversationActionI::parse);
    registerActionFactory("request_conversation", &VLGuiRequestConversationActionI::parse);
    registerActionFactory("display_scroll", &VLGuiDisplayScrollActionI::parse);
    registerActionFactory("remove_conversation_icon", &VLGuiActionRemoveConversationIconI::parse);
    registerActionFactory("show_portmanteau", &VLGuiActionSetWantsPortmanteauI::parse);
    registerActionFactory("show_timer_icon", &VLGuiActionShowTimerIconI::parse);
    registerActionFactory("remove_timer_icon", &VLGuiActionRemoveTimerIconI::parse);
}

void registerGuiScriptedActionClasses()
{
    // The wizard replacement is the logic's to register.
    Persistence& persistence = Persistence::instance();
    // An action needs its class registered here as well as its keyword above: the keyword serves
    // building from a script, the class serves saving and loading.
    persistence.registerClass<VLGuiStartConversationActionI>();
    persistence.registerClass<VLGuiRequestConversationActionI>();
    persistence.registerClass<VLGuiDisplayScrollActionI>();
    persistence.registerClass<VLGuiActionRemoveConversationIconI>();
    persistence.registerClass<VLGuiActionSetWantsPortmanteauI>();
    persistence.registerClass<VLGuiActionRemoveTimerIconI>();
    persistence.registerClass<VLGuiActionShowTimerIconI>();
    persistence.registerClass<VLGuiIActionPlayMusic>();
    persistence.registerClass<VLGuiActionShowReleaseForQuickBattleI>();
    persistence.registerClass<VLGuiPCWizardLeftViaPortalEvent>();
}

// play_music

SimAction* VLGuiIActionPlayMusic::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                        VLGuiIngame*)
{
    string channel;
    // Held in a counted pointer from the moment it is read, so that leaving without an action
    // drops the list again.
    CtlCountedPtr<MusicTrackList> trackList;
    vlscript::readBlock(tokeniser, "play_music", [&](const vlscript::Tokens& tokens) {
        // Lines without exactly one value after the key are skipped. A repeated key replaces the
        // earlier value, except that a bad channel name or an unreadable track list leaves the
        // earlier one in place.
        if (tokens.size() != 2)
            return;
        if (tokens[0] == "channel" && isIdentifier(tokens[1]))
            channel = tokens[1];
        else if (tokens[0] == "track_list")
            if (MusicTrackList* pList = readTrackList(SysPathName(tokens[1])))
                trackList = CtlCountedPtr<MusicTrackList>(pList);
    });
    if (channel.empty() || !trackList.isSet())
        return nullptr;
    auto* pAction = new VLGuiIActionPlayMusic(pCondition, enabled);
    pAction->channelName_ = channel;
    pAction->trackList_ = trackList;
    return pAction;
}

void VLGuiIActionPlayMusic::perform()
{
    MusicPlayer* pPlayer = VLGuiManager::instance().musicPlayer();
    MusicChannel* pChannel = pPlayer ? pPlayer->channel(std::string_view(channelName_.c_str())) : nullptr;
    if (!pChannel)
        return;
    // Reached only once the channel has been found, so a missing player or channel leaves the
    // scripted music state unchanged as well.
    setScriptedMusicState(trackList_, channelName_);
    pChannel->play(trackList_, nullptr);
}

void VLGuiIActionPlayMusic::print(std::ostream& out) const
{
    out << "VLGuiIActionPlayMusic(track list:\n";
    if (trackList_.isSet())
        out << *trackList_;
    out << ")\n";
}

void perWrite(PerOstream& out, const VLGuiIActionPlayMusic& action)
{
    // The list is written through the const pointer type, which shares the holder of trackList_
    // rather than copying the tracks. perRead uses the same type, and the two must stay matched.
    CtlConstCountedPtr<MusicTrackList> written;
    written.shareHolder(action.trackList_.holder());
    out << static_cast<const SimAction&>(action) << action.channelName_ << written;
}

void perRead(PerIstream& in, VLGuiIActionPlayMusic& action)
{
    CtlConstCountedPtr<MusicTrackList> read;
    in >> static_cast<SimAction&>(action) >> action.channelName_ >> read;
    // After a failed read the action keeps the track list pointer it had.
    if (!in.failed())
        action.trackList_.shareHolder(read.holder());
}

// show_release_for_quick_battle

SimAction* VLGuiActionShowReleaseForQuickBattleI::parse(SimCondition* pCondition, bool enabled,
                                                        UtlLineTokeniser& tokeniser, VLGuiIngame*)
{
    string name;
    vlscript::readBlock(tokeniser, "show_release_for_quick_battle", [&](const vlscript::Tokens& tokens) {
        // One action releases one name: with several character_name lines the last one wins.
        if (tokens.size() == 2 && tokens[0] == "character_name")
            name = tokens[1];
    });
    if (name.empty())
        return nullptr;
    auto* pAction = new VLGuiActionShowReleaseForQuickBattleI(pCondition, enabled);
    pAction->characterName_ = name;
    return pAction;
}

void VLGuiActionShowReleaseForQuickBattleI::perform()
{
    const string& released = VLGuiCampaign::releasedForSkirmishCharacterNameListVariable();
    // Looked up on each perform, since the variable exists only during a campaign.
    SimMetaVariable* pVariable = SimManager::instance().variable(released);
    if (!pVariable)
    {
        vlLogScriptWarning("show_release_for_quick_battle: no variable '" + std::string(released.c_str()) +
                           "' outside a campaign; '" + std::string(characterName_.c_str()) + "' is not released");
        return;
    }
    string text = pVariable->stringValue();
    // The comma goes in only between names: an empty list plus "A" gives "A", and "A" plus "B"
    // gives "A,B". A name already present is appended again.
    if (!text.empty())
        text += ",";
    text += characterName_;
    pVariable->value(text);
}

void VLGuiActionShowReleaseForQuickBattleI::print(std::ostream& out) const
{
    out << "VLGuiActionShowReleaseForQuickBattleI characterName = " << characterName_;
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiActionShowReleaseForQuickBattleI& action)
{
    out << static_cast<const SimAction&>(action) << action.characterName_;
}

void perRead(PerIstream& in, VLGuiActionShowReleaseForQuickBattleI& action)
{
    in >> static_cast<SimAction&>(action) >> action.characterName_;
}

// show_timer_icon

SimAction* VLGuiActionShowTimerIconI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                            VLGuiIngame* pIngame)
{
    // Zero doubles as "no usable time". "time 90" gives 90 seconds, while "time abc", "time 0" or
    // no time line at all ends in no action.
    double seconds = 0.0;
    vlscript::readBlock(tokeniser, "show_timer_icon", [&](const vlscript::Tokens& tokens) {
        // A failed conversion resets the value, so a later unreadable time line also cancels an
        // earlier good one.
        if (tokens.size() == 2 && tokens[0] == "time" && !utlStringToDouble(tokens[1].view(), &seconds))
            seconds = 0.0;
    });
    if (seconds == 0.0)
        return nullptr;
    auto* pAction = new VLGuiActionShowTimerIconI(pCondition, enabled, pIngame);
    // Both times start equal, meaning that none of the countdown has been used up. kind_ keeps its
    // default of 0, as the block has no key for it.
    pAction->timeToCountdown_ = seconds;
    pAction->timeOriginallyAllocated_ = seconds;
    return pAction;
}

void VLGuiActionShowTimerIconI::perform()
{
    // The overlay is fetched at the time of performing and not stored; without a battle or an
    // overlay nothing happens.
    if (VLGuiIngameOverlay* pOverlay = pIngame_ ? pIngame_->overlay() : nullptr)
        pOverlay->startCountdownTimer(kind_, timeToCountdown_, timeOriginallyAllocated_);
}

void VLGuiActionShowTimerIconI::print(std::ostream& out) const
{
    out << "VLGuiActionShowTimerIconI gameType = ";
    gameTypeText(out, static_cast<VLLogGameType>(kind_));
    out << " timeToCountdown = " << timeToCountdown_ << " timeOriginallyAllocated = " << timeOriginallyAllocated_;
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiActionShowTimerIconI& action)
{
    out << static_cast<const SimAction&>(action);
    // The kind goes out raw, between the base action and the two times; perRead takes it back with
    // the matching raw call at the same position.
    perWriteRaw(out, action.kind_);
    out << action.timeToCountdown_ << action.timeOriginallyAllocated_;
}

void perRead(PerIstream& in, VLGuiActionShowTimerIconI& action)
{
    readBattleAction(in, action, action.pIngame_);
    perReadRaw(in, action.kind_);
    in >> action.timeToCountdown_ >> action.timeOriginallyAllocated_;
}

// remove_timer_icon

SimAction* VLGuiActionRemoveTimerIconI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser&,
                                              VLGuiIngame* pIngame)
{
    // This keyword has no block, so the tokeniser is left untouched and the following line is read
    // as the next action.
    return new VLGuiActionRemoveTimerIconI(pCondition, enabled, pIngame);
}

void VLGuiActionRemoveTimerIconI::perform()
{
    VLGuiIngameOverlay* pOverlay = pIngame_ ? pIngame_->overlay() : nullptr;
    // Stops whichever countdown the overlay is running, no matter which action started it; with
    // none running the call is skipped.
    if (pOverlay && pOverlay->hasCountdownTimer())
        pOverlay->stopCountdownTimer();
}

void perWrite(PerOstream& out, const VLGuiActionRemoveTimerIconI& action)
{
    // Only the base part is saved, as the battle link is the sole field of its own.
    out << static_cast<const SimAction&>(action);
}

void perRead(PerIstream& in, VLGuiActionRemoveTimerIconI& action)
{
    readBattleAction(in, action, action.pIngame_);
}

// show_portmanteau

SimAction* VLGuiActionSetWantsPortmanteauI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser&,
                                                  VLGuiIngame* pIngame)
{
    auto* pAction = new VLGuiActionSetWantsPortmanteauI(pCondition, enabled, pIngame);
    // Reports the new action as information text while the script is being parsed, not when it is
    // performed.
    utlReportInformation(printed(*pAction).c_str());
    return pAction;
}

void VLGuiActionSetWantsPortmanteauI::perform()
{
    if (pIngame_)
        pIngame_->requestPortmanteau(true);
}

void VLGuiActionSetWantsPortmanteauI::print(std::ostream& out) const
{
    out << "VLGuiActionSetWantsPortmanteauI ";
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiActionSetWantsPortmanteauI& action)
{
    out << static_cast<const SimAction&>(action);
}

void perRead(PerIstream& in, VLGuiActionSetWantsPortmanteauI& action)
{
    readBattleAction(in, action, action.pIngame_);
}

// remove_conversation_icon

SimAction* VLGuiActionRemoveConversationIconI::parse(SimCondition* pCondition, bool enabled,
                                                     UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    string name;
    vlscript::readBlock(tokeniser, "remove_conversation_icon", [&](const vlscript::Tokens& tokens) {
        // Tokens after the name are ignored here: "conversation intro extra" yields "intro".
        if (tokens.size() >= 2 && tokens[0] == "conversation")
            name = tokens[1];
    });
    if (name.empty())
        return nullptr;
    auto* pAction = new VLGuiActionRemoveConversationIconI(pCondition, enabled, pIngame);
    pAction->conversationName_ = name;
    // Has to follow the assignment of the name, or the reported text would lack it.
    utlReportInformation(printed(*pAction).c_str());
    return pAction;
}

void VLGuiActionRemoveConversationIconI::perform()
{
    if (pIngame_)
        pIngame_->removeConversationIcon(conversationName_.view());
}

void VLGuiActionRemoveConversationIconI::print(std::ostream& out) const
{
    out << "VLGuiActionRemoveConversationIconI conversation_ " << conversationName_ << ' ';
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiActionRemoveConversationIconI& action)
{
    out << static_cast<const SimAction&>(action) << action.conversationName_;
}

void perRead(PerIstream& in, VLGuiActionRemoveConversationIconI& action)
{
    readBattleAction(in, action, action.pIngame_);
    in >> action.conversationName_;
}

// display_scroll

SimAction* VLGuiDisplayScrollActionI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                            VLGuiIngame* pIngame)
{
    string path;
    vlscript::readBlock(tokeniser, "display_scroll", [&](const vlscript::Tokens& tokens) {
        if (tokens.size() >= 2 && tokens[0] == "scroll_text")
            path = tokens[1];
    });
    if (path.empty())
        return nullptr;
    // When plain files are in use, a scroll that does not exist is refused during parsing, so a
    // mistyped path shows up as a missing action.
    const SysPathName scroll(path);
    // Through the archive the file is looked for when the scroll is shown.
    if (!SysMetaFile::useMetaFile() && !scroll.existsAsFile())
        return nullptr;
    auto* pAction = new VLGuiDisplayScrollActionI(pCondition, enabled, pIngame);
    pAction->scrollText_ = scroll;
    return pAction;
}

void VLGuiDisplayScrollActionI::perform()
{
    if (pIngame_)
        pIngame_->setScrollToDisplay(scrollText_);
}

void VLGuiDisplayScrollActionI::print(std::ostream& out) const
{
    out << "VLGuiDisplayScrollActionI textfile = " << scrollText_.pathname() << ' ';
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiDisplayScrollActionI& action)
{
    // Saves the path, not the text of the scroll, so the file is still needed after loading.
    out << static_cast<const SimAction&>(action) << action.scrollText_;
}

void perRead(PerIstream& in, VLGuiDisplayScrollActionI& action)
{
    readBattleAction(in, action, action.pIngame_);
    in >> action.scrollText_;
}
