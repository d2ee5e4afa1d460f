#pragma once
// The personality of a computer-controlled wizard, one "profile" block of "data/AIProfiles.dat":
// how it uses places of power and judges zones, whether it builds an army, summons, casts and
// scouts, and its four behaviour states. A keyword left out keeps its default; an unknown
// keyword is passed over silently.

#include "containers/string.hpp"

#include <iosfwd>

class UtlLineTokeniser;
class VLPhysAIProfileImpl;
class VLPhysAIStateDefinition;

class VLPhysAIProfile
{
public:
    enum ValidState : int
    {
        WANDER = 0,
        RECUPERATE,
        HUNT_ENEMY,
        MANA_CRISIS,
        N_STATES
    };

    // The defaults; the name "**GENERIC**" until a block is read.
    VLPhysAIProfile();
    ~VLPhysAIProfile();

    VLPhysAIProfile(const VLPhysAIProfile&) = delete;
    VLPhysAIProfile& operator=(const VLPhysAIProfile&) = delete;

    // Reads the block of the "profile" line that is current; leaves the tokeniser on its "}".
    // A profile without a "name" line has the empty name.
    void read(UtlLineTokeniser& tokeniser);

    const string& name() const;
    bool usesPops() const;
    bool activatesPopsOnProximity() const;
    bool relinquishesPopsToPlayersRace() const;
    bool usesAtLeastTwoMenAtPopTactic() const;
    bool ensuresBestOccupierOnPop() const;
    float zoneSecurityMultiplier() const;
    float zoneMinimumAcceptableStrengthMultiplier() const;
    float zoneRequiredStrengthRatioForAttackRecruitment() const;
    float expeditionaryForceAdvantageRatioRequirement() const;
    double zoneIntelligenceRecencyRequirement() const;
    bool isQuickbattle() const;
    bool hasInCharacterPortmanteau() const;
    const string& inCharacterPortmanteau() const;
    bool buildsArmy() const;
    double manaRatioRequirementToAddToArmy() const;
    // Uniform in [mean - variance, mean + variance).
    float randomArmyUnitMilitaryValue() const;
    bool willScoutZones() const;
    bool alwaysHasZoneLos() const;
    bool summonsCreatures() const;
    bool castsSpells() const;
    // Always true in a quick-battle profile.
    bool picksUpManaSprites() const;

    bool hasState(ValidState state) const;
    // Null for a state the profile does not define.
    const VLPhysAIStateDefinition* state(ValidState state) const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysAIProfile& profile);

private:
    VLPhysAIProfileImpl* pImpl_;
};

// The upper-case state names; "Unknown AI Profile valid state " and the number for others.
std::ostream& operator<<(std::ostream& out, VLPhysAIProfile::ValidState state);
