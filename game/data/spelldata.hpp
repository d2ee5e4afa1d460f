#pragma once
// One spell of "data/spells.dat": its name and index, kind, alignment and ingredient, cost,
// target, the timing of casting, delivery, impact and detonation, its area and burst geometry,
// the visual effects of each stage, and its extra values, burn data and avoidance area.
//     spell
//     {
//     Name firebolt
//     SpellClass damaging
//     Alignment chaos
//     Aggressive? yes
//     Cost 15
//     TargetedAt actor
//     FiresProjectile? yes
//     WeaponName firebolt
//     }
// Keywords match in any case; a line of an unknown keyword, or of a keyword with other than
// one value, is passed over. "BurnData", "ExtraSpellData" and "AvoidanceArea" start blocks.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "game/data/enumerations.hpp"
#include "utility/parser.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

class UtlLineTokeniser;
class VLPhysBurnData;
class W4dAnimationTable;
class W4dEntityAnimation;
class VLPhysExtraSpellData;

enum SpellClass : std::int32_t
{
    SUMMON = 0,
    HEAL,
    DAMAGING,
    BLOODLUST,
    SUBVERSION,
    JUDGEMENT,
    RAISE_DEAD,
    FEAR,
    DISENCHANT,
    EXCALIBUR,
    SCYTHIAN_BOW,
    PESTILENCE,
    LURE,
    INVISIBILITY,
    BURY,
    TORNADO,
    TELEPORT,
    HASTE,
    MORPH,
    GORGON_STARE,
    MAGIC_EYE,
    IRON_SKIN,
    GOOEY_BLOB
};

enum SpellEffectPlacement : std::int32_t
{
    AT_LOCATION = 0,
    AT_TARGET_CENTRE,
    AT_TARGET_TOP,
    AT_TARGET_BASE,
    APPLIED_TO_TARGET
};

enum VLPhysSpellTarget : std::int32_t
{
    LOCATION = 0,
    ACTOR = 1,
    CORPSE = 2
};

// Compared after upper-casing; SUMMON and AT_LOCATION for an unknown word.
SpellClass spellClassFromName(std::string_view word);
SpellEffectPlacement spellEffectPlacementFromName(std::string_view word);

// One visual stage: a model of the entity repository and one of its animations.
class VLPhysBasicSpellEffectData
{
public:
    VLPhysBasicSpellEffectData(const string& effectName, const string& animationName);
    virtual ~VLPhysBasicSpellEffectData() = default;

    const string& effectName() const { return effectName_; }
    const string& animationName() const { return animationName_; }
    void setFacesCamera(bool faces) { facesCamera_ = faces; }
    bool facesCamera() const { return facesCamera_; }
    // The named animation of the effect model's prototype, looked up on the first call and kept;
    // null when the model, its animation table or the animation is missing.
    W4dEntityAnimation* animation() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysBasicSpellEffectData& data);

private:
    string effectName_;
    string animationName_;
    bool facesCamera_ = false;
    mutable bool animationLookedUp_ = false;
    // Keeps the found animation alive should the model's file be unloaded.
    mutable CtlCountedPtr<W4dAnimationTable> animationTable_;
    mutable W4dEntityAnimation* pAnimation_ = nullptr;
};

// A stage shown on a victim: where, and how far up.
class VLPhysEnhancedSpellEffectData : public VLPhysBasicSpellEffectData
{
public:
    VLPhysEnhancedSpellEffectData(const string& effectName, const string& animationName, SpellEffectPlacement placement,
                                  float zShift);

    SpellEffectPlacement placement() const { return placement_; }
    float zShift() const { return zShift_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysEnhancedSpellEffectData& data);

private:
    SpellEffectPlacement placement_;
    float zShift_;
};

class VLPhysSpellDataImpl;

class VLPhysSpellData
{
public:
    // Reads the entry of the "spell" line that is current, to its "}" line, which stays current.
    explicit VLPhysSpellData(UtlLineTokeniser& tokeniser);
    ~VLPhysSpellData();
    VLPhysSpellData(const VLPhysSpellData&) = delete;
    VLPhysSpellData& operator=(const VLPhysSpellData&) = delete;

    void setIndex(std::int32_t index);

    const string& name() const;
    std::int32_t index() const;
    SpellClass spellClass() const;
    std::int32_t alignment() const;
    const string& associatedIngredient() const;
    const string& textureName() const;
    std::int32_t displayStringId() const;
    std::int32_t descriptionStringId() const;
    bool isAggressive() const;
    std::int32_t cost() const;
    bool isTargetedAtLocation() const;
    bool isTargetedAtActor() const;
    bool isTargetedAtCorpse() const;
    bool firesProjectile() const;
    const string& weaponName() const;
    bool hasSummons() const;
    const string& summons() const;
    float rangeIfNonProjectile() const;
    std::int32_t damageValue() const;
    std::int32_t healValue() const;
    double deliveryToImpactDelay() const;
    double impactToLogicalDetonationDelay() const;
    double attemptAffectToSucceedAffectDelay() const;
    float detonationRadius() const;
    bool hasCastEffect() const;
    const VLPhysBasicSpellEffectData& castEffect() const;
    bool hasDeliveryEffect() const;
    const VLPhysBasicSpellEffectData& deliveryEffect() const;
    bool hasImpactEffect() const;
    const VLPhysBasicSpellEffectData& impactEffect() const;
    bool hasVictimAttemptedEffect() const;
    const VLPhysEnhancedSpellEffectData& victimAttemptedEffect() const;
    bool hasVictimAttemptedAuxilliaryEffect() const;
    const VLPhysEnhancedSpellEffectData& victimAttemptedAuxilliaryEffect() const;
    bool hasVictimSucceededEffect() const;
    const VLPhysEnhancedSpellEffectData& victimSucceededEffect() const;
    bool hasVictimAftermathEffect() const;
    const VLPhysEnhancedSpellEffectData& victimAftermathEffect() const;
    bool hasVictimEffectLogicalDuration() const;
    double victimEffectLogicalDuration() const;
    float actorStatsMultiplier() const;
    bool isMultiBurst() const;
    double multiBurstInterval() const;
    std::int32_t numberInBurst() const;
    float multiBurstRadius() const;
    bool isAreaEffect() const;
    float areaEffectInitialRadius() const;
    float areaEffectFinalRadius() const;
    float areaEffectExpansionInterval() const;
    float areaEffectHeight() const;
    bool hasAreaEffectHeight() const;
    bool hasSubSpell() const;
    const string& subSpell() const;
    float damageProportion() const;
    double createdObjectDuration() const;
    bool hasBurnData() const;
    const VLPhysBurnData& burnData() const;
    bool causesEnchantments() const;
    bool affectsNonCreatures() const;
    bool hasExtraSpellData() const;
    const VLPhysExtraSpellData& extraSpellData() const;
    bool disableWhenControlLimitReached() const;
    bool hasAvoidanceArea() const;
    float avoidanceRadius() const;
    double avoidanceDuration() const;
    float avoidanceDanger() const;
    bool avoidanceEnemiesOnly() const;
    bool disableIndoors() const;
    bool hasExpiryTimer() const;
    float expiryTimer() const;
    // Empty when the entry gave no ExpiryAnim.
    const string& expiryAnimation() const;

    // Has the entity repository load the files of the summoned prototype, the effect models of
    // the stages present and the expiry model.
    void loadModels() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysSpellData& data);

private:
    VLPhysSpellDataImpl* pImpl_;
};
