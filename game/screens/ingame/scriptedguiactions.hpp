#pragma once
// The scenario actions that act on the screens rather than on the logic world:
//   play_music                     channel NAME | track_list FILE
//   show_release_for_quick_battle  character_name NAME
//   show_timer_icon                time SECONDS
//   remove_timer_icon
//   show_portmanteau
//   remove_conversation_icon       conversation NAME
//   display_scroll                 scroll_text FILE
// A block that lacks what its action needs builds nothing; the next lines are read as further
// actions. The actions that reach the battle hold a link to it that is never saved: a read one
// takes the battle of the last restore.
//
// Saved after the base action, in order: play_music the channel name, then its track list (a
// "CtlConstCountedPtr"); show_release the character name; show_timer the kind (4 raw bytes) and
// the two times; remove_conversation_icon the name; display_scroll the path.

#include "simulation/action.hpp"

#include "containers/countedptr.hpp"
#include "music/tracklist.hpp"
#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLGuiIngame;

// At start-up: the nine screen keywords entered into the action registry, and the wizard
// replacement's overlay rebuild set (on the action's battle, or for a read action the restored one).
void installScriptedGuiActions();
// Registers the screen actions' and the portal event's persistent classes.
void registerGuiScriptedActionClasses();

class VLGuiIActionPlayMusic : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiIActionPlayMusic(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& channelName() const { return channelName_; }
    const CtlCountedPtr<MusicTrackList>& trackList() const { return trackList_; }
    // Its own text only.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiIActionPlayMusic"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiIActionPlayMusic& action);
    friend void perRead(PerIstream& in, VLGuiIActionPlayMusic& action);

protected:
    // On the GUI's music player's channel of that name, from the first track; the scripted music
    // state takes the list. Nothing without player or channel.
    void perform() override;

private:
    VLGuiIActionPlayMusic(SimCondition* pCondition, bool enabled) : SimAction(pCondition, enabled) {}

    CtlCountedPtr<MusicTrackList> trackList_;
    string channelName_;
};

class VLGuiActionShowReleaseForQuickBattleI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiActionShowReleaseForQuickBattleI(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& characterName() const { return characterName_; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiActionShowReleaseForQuickBattleI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionShowReleaseForQuickBattleI& action);
    friend void perRead(PerIstream& in, VLGuiActionShowReleaseForQuickBattleI& action);

protected:
    // Appends the name to "ReleasedForSkirmishCharacterNameList" (comma-separated); outside a
    // campaign, where the variable does not exist, only warns.
    void perform() override;

private:
    VLGuiActionShowReleaseForQuickBattleI(SimCondition* pCondition, bool enabled) : SimAction(pCondition, enabled) {}

    string characterName_;
};

class VLGuiActionShowTimerIconI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiActionShowTimerIconI(PerConstructor) : SimAction(PerConstructor{}) {}

    std::int32_t timerKind() const { return kind_; }
    double timeToCountdown() const { return timeToCountdown_; }
    VLGuiIngame* ingame() const { return pIngame_; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiActionShowTimerIconI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionShowTimerIconI& action);
    friend void perRead(PerIstream& in, VLGuiActionShowTimerIconI& action);

protected:
    void perform() override;

private:
    VLGuiActionShowTimerIconI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame)
        : SimAction(pCondition, enabled), pIngame_(pIngame)
    {
    }

    VLGuiIngame* pIngame_ = nullptr;
    std::int32_t kind_ = 0;
    double timeToCountdown_ = 0.0;
    double timeOriginallyAllocated_ = 0.0;
};

class VLGuiActionRemoveTimerIconI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiActionRemoveTimerIconI(PerConstructor) : SimAction(PerConstructor{}) {}

    VLGuiIngame* ingame() const { return pIngame_; }

    static const char* perClassName() { return "VLGuiActionRemoveTimerIconI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionRemoveTimerIconI& action);
    friend void perRead(PerIstream& in, VLGuiActionRemoveTimerIconI& action);

protected:
    void perform() override;

private:
    VLGuiActionRemoveTimerIconI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame)
        : SimAction(pCondition, enabled), pIngame_(pIngame)
    {
    }

    VLGuiIngame* pIngame_ = nullptr;
};

class VLGuiActionSetWantsPortmanteauI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiActionSetWantsPortmanteauI(PerConstructor) : SimAction(PerConstructor{}) {}

    VLGuiIngame* ingame() const { return pIngame_; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiActionSetWantsPortmanteauI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionSetWantsPortmanteauI& action);
    friend void perRead(PerIstream& in, VLGuiActionSetWantsPortmanteauI& action);

protected:
    void perform() override;

private:
    VLGuiActionSetWantsPortmanteauI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame)
        : SimAction(pCondition, enabled), pIngame_(pIngame)
    {
    }

    VLGuiIngame* pIngame_ = nullptr;
};

class VLGuiActionRemoveConversationIconI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiActionRemoveConversationIconI(PerConstructor) : SimAction(PerConstructor{}) {}

    const string& conversationName() const { return conversationName_; }
    VLGuiIngame* ingame() const { return pIngame_; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiActionRemoveConversationIconI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiActionRemoveConversationIconI& action);
    friend void perRead(PerIstream& in, VLGuiActionRemoveConversationIconI& action);

protected:
    void perform() override;

private:
    VLGuiActionRemoveConversationIconI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame)
        : SimAction(pCondition, enabled), pIngame_(pIngame)
    {
    }

    VLGuiIngame* pIngame_ = nullptr;
    string conversationName_;
};

class VLGuiDisplayScrollActionI : public SimAction
{
public:
    using PerBase = SimAction;
    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiDisplayScrollActionI(PerConstructor) : SimAction(PerConstructor{}) {}

    const SysPathName& scrollText() const { return scrollText_; }
    VLGuiIngame* ingame() const { return pIngame_; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiDisplayScrollActionI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiDisplayScrollActionI& action);
    friend void perRead(PerIstream& in, VLGuiDisplayScrollActionI& action);

protected:
    void perform() override;

private:
    VLGuiDisplayScrollActionI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame)
        : SimAction(pCondition, enabled), pIngame_(pIngame)
    {
    }

    VLGuiIngame* pIngame_ = nullptr;
    SysPathName scrollText_;
};
