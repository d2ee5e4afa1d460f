/*
 * Keeps the values as public fields of one implementation object, which a wrapper class owns and
 * shows through read-only getters. The reader writes the fields through the wrapper's impl method,
 * and other code asks the getters, which return the fields unchanged. Many getters return
 * references into the implementation object, so what they return must not be kept beyond the
 * wrapper's life. Small structs describe the repeated entries: race colours, wizards, option
 * ranges and statistic rules.
 */
#pragma once
// The game-wide tuning values of the "general" block of "data/parmdata.dat" (health bar,
// tooltips, places of power, spell cost rules, start-up model sets, fonts, race colours, the
// multiplayer wizards, line of sight, falling corpses, army death, burning, fog of war, bonus
// scores, the skirmish options and the character statistic rules). Rebuilt with its defaults
// at every load; a value the file leaves out keeps its default.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "render/colour.hpp"
#include "system/pathname.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>

// Hue (degrees), saturation and value by which the race changer re-colours a race's models.
struct VLPhysRaceColour
{
    // With saturation and value at 1, hue 300 is magenta on the usual colour wheel, so a race
    // without a colour of its own stands out.
    double hue = 300.0;
    double saturation = 1.0;
    double value = 1.0;
};

// One wizard class offered in multiplayer games, with the two paths of its line.
class VLPhysWizardMPData
{
public:
    // The arguments are copied into the members, so they need not outlive the call.
    VLPhysWizardMPData(const string& name, const SysPathName& first, const SysPathName& second);
    const string& name() const { return name_; }
    const SysPathName& firstPath() const { return first_; }
    const SysPathName& secondPath() const { return second_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysWizardMPData& data);

private:
    string name_;
    SysPathName first_;
    SysPathName second_;
};

// A skirmish option: the range the set-up screens offer and the value they start from.
struct VLPhysOptionSetting
{
    // An option that is never filled in has the range 0 to 0 and starts from 0.
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t defaultValue = 0;
};

// The growth rule of an upgradable statistic.
struct VLPhysStatisticRule
{
    // A rule that is never filled in is all zeros, so code that divides by the step size must
    // allow for 0.
    std::int32_t stepOffset = 0;
    std::int32_t stepSize = 0;
    std::int32_t maximum = 0;
    std::int32_t costBase = 0;
    std::int32_t costStep = 0;
};

// The fixed underlying type matches the plain integer in which the chosen system is stored and
// handed out, so the enumerators compare directly with it.
enum VLPhysSpellCostRounding : std::int32_t
{
    ROUND_TO_NEAREST = 0,
    BIAS_AWAY_FROM_AVERAGE = 1,
    ROUND_UP = 2
};

// The fields in the file's terms; the parameter data reader fills them.
class VLPhysGeneralDataImpl
{
public:
    using RaceColours = std::array<RenColour, 9>;

    // This and the next field hold squares, as their getters return them unchanged: 4.0 stands for
    // a distance of 2. Compare them with a squared length, without taking a root.
    float placeOfPowerActivationDistance = 1.0f;
    float placeOfPowerAttractionDistance = 4.0f;
    double placeOfPowerManaExtractionRate = 1.0;
    ctl_vector<SysPathName> deferredModels;
    ctl_vector<SysPathName> persistedModels;
    // Indexed by race, 0 to 8. The getter uses at, so a race of 9 or more throws std::out_of_range
    // instead of reading past the end.
    std::array<VLPhysRaceColour, 9> raceColours;
    ctl_vector<string> defaultWizards;
    ctl_vector<VLPhysWizardMPData> wizards;
    // The three scanner arrays share the race index of raceColours, so a new race means a larger
    // size in RaceColours and in raceColours alike.
    RaceColours raceScannerColours{};
    RaceColours allyScannerColours{};
    RaceColours enemyScannerColours{};
    double offScreenLosInterval = 3.0;
    double onScreenLosInterval = 1.0;
    double aiLosDecayTime = 3.0;
    float healthBarDepthOffset = 0.0f;
    float healthBarHeight = 0.05f;
    string healthBarTexture;
    double tooltipDelay = 0.0;
    double tooltipDuration = 1.0;
    ctl_vector<string> fonts;
    std::int32_t defaultAlignmentManaTotal = 900;
    // A fraction in spite of its name: the default 0.25 is a quarter, that is 25 percent. Code
    // that shows it as a percentage must multiply by 100.
    float potentialSpellCostChangePercentage = 0.25f;
    // Stored as a plain integer, so the type does not limit it to the three enumerators; a switch
    // over it needs a default case.
    std::int32_t spellCostRoundingSystem = ROUND_TO_NEAREST;
    double armyDeathDelay = 3.0;
    double armyDeathDelayVariation = 1.5;
    double corpseDecayPeriod = 10.0;
    std::int32_t manaStoredInManaSprite = 8;
    double burnDamageRate = 2.0;
    string defaultActorBurnFlame;
    std::int32_t defaultMagicItemsType = 1;
    std::int32_t defaultStatisticsAndTalisman = 0;
    std::int32_t defaultWinConditions = 0;
    // In the order of the skirmish option keywords (see skirmishOptionNames).
    std::array<VLPhysOptionSetting, 15> settings{};
    std::int32_t defaultMapIndex = 0;
    // The order of these four fields is not that of the statistic indices, where health is 2 and
    // mana is 3; statisticRule does the mapping.
    VLPhysStatisticRule manaStat;
    VLPhysStatisticRule healthStat;
    VLPhysStatisticRule controlLimitStat;
    VLPhysStatisticRule talismanNumberStat;
    double invisibleActorAlpha = 0.34;
    float invisibilityScanRadius = 30.0f;
    float freeSpaceRadiusFactor = 5.0f;
    float dropSpeed = 5.0f;
    // The default 0 has no bit set, so no attribute is named in it.
    std::uint32_t deathFallingIgnoreAttributes = 0;
    // An optional tells a catalogue that was not given from one that was, without reserving a
    // special path for the purpose.
    std::optional<SysPathName> vMailCatalogueFile;
    std::int32_t fogOfWarCellSize = 16;
    RenColour foggedColour{0, 0, 0, 0};
    RenColour exploredColour{0, 0, 0, 0};
    RenColour activeColour{0, 0, 0, 0};
    std::int32_t bonusForKillingAWizard = 1000;
    double aiSummonTimeConstraint = 0.25;
    std::int32_t freeTalismanIncrements = 6;
    float manaRingsWorthOfSpritesOnReentry = 1.0f;

    // "experience_points", "magic_items", ... "mana_sprites", in the order of `settings`.
    static const std::array<const char*, 15>& skirmishOptionNames();

    friend std::ostream& operator<<(std::ostream& out, const VLPhysGeneralDataImpl& impl);
};

// The getters read the fields at the time of the call, so a change made through impl shows in the
// next call and in references already handed out.
class VLPhysGeneralData
{
public:
    VLPhysGeneralData();
    ~VLPhysGeneralData();
    // The object owns its implementation through a raw pointer, so a copy would lead both
    // destructors to delete the same object. Pass it by reference.
    VLPhysGeneralData(const VLPhysGeneralData&) = delete;
    VLPhysGeneralData& operator=(const VLPhysGeneralData&) = delete;

    // Squared distances.
    float placeOfPowerActivationDistance() const { return pImpl_->placeOfPowerActivationDistance; }
    float placeOfPowerAttractionDistance() const { return pImpl_->placeOfPowerAttractionDistance; }
    double placeOfPowerManaExtractionRate() const { return pImpl_->placeOfPowerManaExtractionRate; }
    const ctl_vector<SysPathName>& persistedModels() const { return pImpl_->persistedModels; }
    const ctl_vector<SysPathName>& deferredModels() const { return pImpl_->deferredModels; }
    // Returned by value, unlike the scanner colours below, so the result stays usable after this
    // object is gone.
    VLPhysRaceColour raceColour(std::size_t race) const { return pImpl_->raceColours.at(race); }
    const ctl_vector<string>& defaultWizards() const { return pImpl_->defaultWizards; }
    // Valid indices run from 0 to nWizardNames() - 1; with no wizards read there is no valid
    // index.
    const VLPhysWizardMPData& wizardName(std::size_t i) const { return pImpl_->wizards.at(i); }
    std::size_t nWizardNames() const { return pImpl_->wizards.size(); }
    const RenColour& raceScannerColour(std::size_t race) const { return pImpl_->raceScannerColours.at(race); }
    const RenColour& allyScannerColour(std::size_t race) const { return pImpl_->allyScannerColours.at(race); }
    const RenColour& enemyScannerColour(std::size_t race) const { return pImpl_->enemyScannerColours.at(race); }
    double offScreenLosInterval() const { return pImpl_->offScreenLosInterval; }
    double onScreenLosInterval() const { return pImpl_->onScreenLosInterval; }
    double aiLosDecayTime() const { return pImpl_->aiLosDecayTime; }
    float healthBarDepthOffset() const { return pImpl_->healthBarDepthOffset; }
    float healthBarHeight() const { return pImpl_->healthBarHeight; }
    const string& healthBarTexture() const { return pImpl_->healthBarTexture; }
    double tooltipDelay() const { return pImpl_->tooltipDelay; }
    double tooltipDuration() const { return pImpl_->tooltipDuration; }
    const ctl_vector<string>& fonts() const { return pImpl_->fonts; }
    std::int32_t defaultAlignmentManaTotal() const { return pImpl_->defaultAlignmentManaTotal; }
    // The fraction 0 to 1.
    float potentialSpellCostChangePercentage() const { return pImpl_->potentialSpellCostChangePercentage; }
    std::int32_t spellCostRoundingSystem() const { return pImpl_->spellCostRoundingSystem; }
    double armyDeathDelay() const { return pImpl_->armyDeathDelay; }
    double armyDeathDelayVariation() const { return pImpl_->armyDeathDelayVariation; }
    double corpseDecayPeriod() const { return pImpl_->corpseDecayPeriod; }
    std::int32_t manaStoredInManaSprite() const { return pImpl_->manaStoredInManaSprite; }
    double burnDamageRate() const { return pImpl_->burnDamageRate; }
    const string& defaultActorBurnFlame() const { return pImpl_->defaultActorBurnFlame; }
    double invisibleActorAlpha() const { return pImpl_->invisibleActorAlpha; }
    float invisibilityScanRadius() const { return pImpl_->invisibilityScanRadius; }
    float freeSpaceRadiusFactor() const { return pImpl_->freeSpaceRadiusFactor; }
    float dropSpeed() const { return pImpl_->dropSpeed; }
    std::uint32_t deathFallingIgnoreAttributes() const { return pImpl_->deathFallingIgnoreAttributes; }
    // Unset unless the file named an existing file.
    const std::optional<SysPathName>& vMailCatalogueFile() const { return pImpl_->vMailCatalogueFile; }
    std::int32_t fogOfWarCellSize() const { return pImpl_->fogOfWarCellSize; }
    const RenColour& foggedColour() const { return pImpl_->foggedColour; }
    const RenColour& exploredColour() const { return pImpl_->exploredColour; }
    const RenColour& activeColour() const { return pImpl_->activeColour; }
    std::int32_t bonusForKillingAWizard() const { return pImpl_->bonusForKillingAWizard; }
    double aiSummonTimeConstraint() const { return pImpl_->aiSummonTimeConstraint; }
    std::int32_t freeTalismanIncrements() const { return pImpl_->freeTalismanIncrements; }

    std::int32_t defaultMagicItemsType() const { return pImpl_->defaultMagicItemsType; }
    std::int32_t defaultStatisticsAndTalisman() const { return pImpl_->defaultStatisticsAndTalisman; }
    std::int32_t defaultWinConditions() const { return pImpl_->defaultWinConditions; }
    std::int32_t defaultMapIndex() const { return pImpl_->defaultMapIndex; }
    // This getter and the fourteen after it rely on the keyword order of skirmishOptionNames. For
    // example, "no_of_chaos_talisman" is the sixth keyword and chaosTalismanSetting reads
    // settings[5]. An option inserted in the middle would shift each later index, whereas one
    // added at the end leaves them alone but still needs both array sizes raised from 15.
    const VLPhysOptionSetting& experiencePointsSetting() const { return pImpl_->settings[0]; }
    const VLPhysOptionSetting& magicItemsSetting() const { return pImpl_->settings[1]; }
    const VLPhysOptionSetting& livesSetting() const { return pImpl_->settings[2]; }
    const VLPhysOptionSetting& gameTimeSetting() const { return pImpl_->settings[3]; }
    const VLPhysOptionSetting& selectionTimeSetting() const { return pImpl_->settings[4]; }
    const VLPhysOptionSetting& chaosTalismanSetting() const { return pImpl_->settings[5]; }
    const VLPhysOptionSetting& neutralTalismanSetting() const { return pImpl_->settings[6]; }
    const VLPhysOptionSetting& lawTalismanSetting() const { return pImpl_->settings[7]; }
    const VLPhysOptionSetting& manaLevelSetting() const { return pImpl_->settings[8]; }
    const VLPhysOptionSetting& healthLevelSetting() const { return pImpl_->settings[9]; }
    const VLPhysOptionSetting& controlLimitSetting() const { return pImpl_->settings[10]; }
    const VLPhysOptionSetting& placesOfPowerSetting() const { return pImpl_->settings[11]; }
    const VLPhysOptionSetting& foodSetting() const { return pImpl_->settings[12]; }
    const VLPhysOptionSetting& enchantedItemsSetting() const { return pImpl_->settings[13]; }
    const VLPhysOptionSetting& manaSpritesSetting() const { return pImpl_->settings[14]; }
    const VLPhysStatisticRule& manaStat() const { return pImpl_->manaStat; }
    const VLPhysStatisticRule& healthStat() const { return pImpl_->healthStat; }
    const VLPhysStatisticRule& controlLimitStat() const { return pImpl_->controlLimitStat; }
    const VLPhysStatisticRule& talismanNumberStat() const { return pImpl_->talismanNumberStat; }
    // The rule of a statistic by the logic's index: 2 health, 3 mana, 4 control limit,
    // 5 talismans; null for any other.
    const VLPhysStatisticRule* statisticRule(std::int32_t index) const;
    float manaRingsWorthOfSpritesOnReentry() const { return pImpl_->manaRingsWorthOfSpritesOnReentry; }

    // Constant, because the fields have usable defaults from construction; it says nothing about
    // whether a file was read.
    bool isValid() const { return true; }

    // Two overloads are needed because a const object's pointer member still points to a
    // changeable object. The second returns a const reference, so code that holds a const
    // VLPhysGeneralData cannot alter the fields.
    VLPhysGeneralDataImpl& impl() { return *pImpl_; }
    const VLPhysGeneralDataImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysGeneralData& data);

private:
    // Set in the constructor, deleted in the destructor and not reassigned in between, so the
    // getters use it without a null test.
    VLPhysGeneralDataImpl* pImpl_;
};
