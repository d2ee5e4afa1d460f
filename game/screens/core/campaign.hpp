#pragma once
// VLGuiCampaign: what a single-player game carries from battle to battle: the set-up of the next
// battle, the characters, the score sheet of the current or last battle, the experience pot, the
// realms and the campaign's progress, its own variables (found through SimManager::variable while
// the campaign lives) and the running battle. It owns all of them. A quick battle runs inside an
// otherwise empty campaign.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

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
    ~VLGuiCampaign();
    VLGuiCampaign(const VLGuiCampaign&) = delete;
    VLGuiCampaign& operator=(const VLGuiCampaign&) = delete;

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

    static const string& releasedForSkirmishCharacterNameListVariable();
    static const string& wantsToSpendXpsVariable();
    static const string& wantsAutoSaveVariable();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaign& campaign);

private:
    std::unique_ptr<VLGuiCampaignImpl> pImpl_;
};
