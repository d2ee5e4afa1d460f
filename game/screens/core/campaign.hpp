#pragma once
// VLGuiCampaign: what a single-player game carries from battle to battle: the set-up of the next
// battle, the characters, the score sheet of the current or last battle, the experience pot, the
// realms and the campaign's progress, its own variables (found through SimManager::variable while
// the campaign lives) and the running battle. It owns all of them. A quick battle runs inside an
// otherwise empty campaign.
//
// It also holds the saved games that belong to it: its save descriptor (the save it was loaded
// from or last written to), its retry descriptor (the retry save taken before its battle; empty
// with the retry flag set at first) and a spare descriptor (the save descriptor as it was when the
// last retry point was written). Destroying a campaign deletes the retry save its retry descriptor
// names, when that is set and its file exists; `descriptor` takes the retry descriptor out first
// where the retry save must live on.
//
// Persistent under "VLGuiCampaign" through a pointer. The body: the game data, the cast, the score
// sheet, the pot, the realms and the state (each a pointer; score sheet, realms and state may be
// none), the variables, the battle-in-progress flag (one raw bool: a battle exists and has not
// ended) and, when it is set, the battle through VLGuiDataBase::writeGame. A body without the game
// data, the cast or the pot fails the read. The saved-game store writes the descriptors beside it,
// in the save file's header.

#include "game/screens/frontend/campaigndescriptor.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>

class UtlLineTokeniser;
class VLGuiCampaignImpl;
class VLGuiIngame;
class VLLogCampaignState;
class VLLogCastOfCharacters;
class VLLogExperiencePot;
class VLLogGameData;
class VLLogRealmPortal;
class VLLogScoreSheet;
class VLLogWorldOfRealms;

class VLGuiCampaign
{
public:
    // Empty game data and cast, a pot of 0 points, no score sheet, realms, state or battle; the
    // three campaign variables.
    VLGuiCampaign();
    // The same, then the campaign file read: its player character and party (the cast, their
    // races and party dispositions on a new score sheet), experience, variables block (the
    // campaign state) and realms block. Bad lines are reported with the file and line and
    // skipped. Without the packed archive a missing file leaves the campaign empty.
    explicit VLGuiCampaign(const SysPathName& campaignFile);
    // Empty descriptors and variables, no objects: reading gives the rest.
    explicit VLGuiCampaign(PerConstructor);
    ~VLGuiCampaign();
    VLGuiCampaign(const VLGuiCampaign&) = delete;
    VLGuiCampaign& operator=(const VLGuiCampaign&) = delete;

    // A new campaign of "Data/Campaign.dat"; of the given campaign file. The caller owns it.
    static VLGuiCampaign* newCampaign();
    static VLGuiCampaign* fromFile(const SysPathName& campaignFile);

    // The game data of the battle in the current region: its single-player scenario's planet and
    // environment, the scenario and conditions files of the variant index, a single-player game
    // entered at the current region portal. False, with a user error and the game data
    // unchanged, without state and realms, when the state stands in no region of the realms or
    // when the data base has no such scenario.
    bool prepareRegionGameData(std::size_t variantIndex);

    // A new empty score sheet and a new battle of the game data and cast; no battle may exist.
    void startBattle();
    // applyBattleExit, then the battle is deleted.
    void endBattle();
    // A battle that ended through an exit portal copies the portal's destination into the
    // campaign state; otherwise nothing.
    void applyBattleExit();

    VLLogGameData& gameData() const;
    void setGameData(const VLLogGameData& data);
    VLLogCastOfCharacters& castOfCharacters() const;
    // Takes ownership, deleting the current cast.
    void setCastOfCharacters(VLLogCastOfCharacters* pCast);
    bool hasScoreSheet() const;
    // Null without one.
    VLLogScoreSheet* scoreSheet() const;
    VLLogExperiencePot& experiencePot() const;
    // Null until read.
    VLLogCampaignState* campaignState() const;
    VLLogWorldOfRealms* realms() const;
    // Needs the state and the realms.
    VLLogRealmPortal& currentRealmPortal() const;
    bool hasIngame() const;
    // Null between battles.
    VLGuiIngame* ingame() const;

    VLGuiCampaignDescriptor& saveDescriptor();
    const VLGuiCampaignDescriptor& saveDescriptor() const;
    VLGuiCampaignDescriptor& retryDescriptor();
    const VLGuiCampaignDescriptor& retryDescriptor() const;
    VLGuiCampaignDescriptor& spareDescriptor();
    const VLGuiCampaignDescriptor& spareDescriptor() const;
    // Hands the retry descriptor over and leaves an empty one (flag clear) in its place, so that
    // destroying the campaign afterwards keeps that retry save.
    VLGuiCampaignDescriptor descriptor();

    static const string& releasedForSkirmishCharacterNameListVariable();
    static const string& wantsToSpendXpsVariable();
    static const string& wantsAutoSaveVariable();

    void writeBody(PerOstream& out) const;
    // Up to the battle flag one step of the current progress tracker; the battle's steps follow.
    void readBody(PerIstream& in);

    static const char* perClassName() { return "VLGuiCampaign"; }
    friend void perWrite(PerOstream& out, const VLGuiCampaign& campaign);
    friend void perRead(PerIstream& in, VLGuiCampaign& campaign);
    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaign& campaign);

private:
    void readCampaignFile(const SysPathName& campaignFile);
    void readCharacter(UtlLineTokeniser& tokeniser, bool playerCharacter);

    std::unique_ptr<VLGuiCampaignImpl> pImpl_;
    VLGuiCampaignDescriptor saveDescriptor_;
    VLGuiCampaignDescriptor retryDescriptor_;
    VLGuiCampaignDescriptor spareDescriptor_;
};
