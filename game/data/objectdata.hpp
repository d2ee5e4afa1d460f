/*
 * Holds what is known about a class of creature or object, apart from the actors made from it.
 * Readers fill the public fields of the implementation through impl(), and the rest of the program
 * reads them through the const accessors of the data object that owns it. A field that no reader
 * writes keeps the default given here. Abilities are owned by the implementation and handed out by
 * reference, so they live as long as the class data. The starting statistics are a separate object
 * behind an abstract interface and are not reached from the class data.
 */
#pragma once
// The class data of "data/parmdata.dat": one VLPhysObjectData per creature or object class,
// its special abilities, and the statistics a new actor of the class starts with.

#include "containers/string.hpp"
#include "game/data/enumerations.hpp"
#include "game/data/key.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

// The hit points and melee skills of a new actor.
class VLPhysStatisticsSource
{
public:
    virtual ~VLPhysStatisticsSource() = default;
    virtual std::int32_t hitPoints() const = 0;
    virtual std::int32_t meleeAttackSkill() const = 0;
    virtual std::int32_t meleeDefenceSkill() const = 0;
};

// Plain stored statistics. Each name is overloaded: without an argument it reads the value, with
// one it sets it, and no range is enforced.
class VLPhysClassStatistics : public VLPhysStatisticsSource
{
public:
    std::int32_t hitPoints() const override { return hitPoints_; }
    std::int32_t meleeAttackSkill() const override { return meleeAttackSkill_; }
    std::int32_t meleeDefenceSkill() const override { return meleeDefenceSkill_; }

    void hitPoints(std::int32_t value) { hitPoints_ = value; }
    void meleeAttackSkill(std::int32_t value) { meleeAttackSkill_ = value; }
    void meleeDefenceSkill(std::int32_t value) { meleeDefenceSkill_ = value; }

    bool isValid() const { return true; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysClassStatistics& statistics);

private:
    // An object that nobody fills has no hit points but a skill of 1 in both attack and defence.
    std::int32_t hitPoints_ = 0;
    std::int32_t meleeAttackSkill_ = 1;
    std::int32_t meleeDefenceSkill_ = 1;
};

// One special ability of a class. Kind, frequency and tactic are fixed at construction; the
// remaining values are optional and are set afterwards, their defaults meaning no limit, no
// animation and no check.
class VLPhysSpecialAbilityData
{
public:
    enum Kind : std::int32_t
    {
        AREA = 0,
        OPPONENT,
        SELF
    };
    // Stored as a plain integer together with a name and a value; the setter takes all three at
    // once, so a new check cannot keep the name or value of an earlier one.
    enum EnvironmentCheck : std::int32_t
    {
        NO_CHECK = 0,
        VISUAL_CHECK,
        VALUE_CHECK
    };

    VLPhysSpecialAbilityData(std::int32_t kind, double frequency, const string& spellTactic);

    void recharge(double seconds) { recharge_ = seconds; }
    void castingLimit(std::int32_t limit) { castingLimit_ = limit; }
    void animation(const string& name) { animation_ = name; }
    void environmentCheck(std::int32_t check, const string& name, float value);

    std::int32_t kind() const { return kind_; }
    double frequency() const { return frequency_; }
    double recharge() const { return recharge_; }
    const string& spellTactic() const { return spellTactic_; }
    // Zero stands for no limit, so a limit of zero castings cannot be expressed; any other number,
    // a negative one included, counts as a limit.
    bool hasCastingLimit() const { return castingLimit_ != 0; }
    std::int32_t castingLimit() const { return castingLimit_; }
    bool hasAnimation() const { return !animation_.empty(); }
    const string& animation() const { return animation_; }
    std::int32_t environmentCheck() const { return environmentCheck_; }
    const string& environmentCheckName() const { return environmentCheckName_; }
    float environmentCheckValue() const { return environmentCheckValue_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysSpecialAbilityData& data);

private:
    std::int32_t kind_;
    double frequency_;
    string spellTactic_;
    double recharge_ = 0.0;
    std::int32_t castingLimit_ = 0;
    string animation_;
    std::int32_t environmentCheck_ = NO_CHECK;
    string environmentCheckName_;
    float environmentCheckValue_ = 0.0f;
};

// The fields every class has; the block readers fill them.
class VLPhysObjectDataImpl
{
public:
    explicit VLPhysObjectDataImpl(const string& name);
    virtual ~VLPhysObjectDataImpl() = default;

    // Sets the number and its flag together. Writing bodyType alone would leave hasBodyType false,
    // and readers could not tell a body type of 0 from none.
    void setBodyType(std::int32_t number);
    // A code already listed keeps its position.
    void setAiCharacteristic(AICharacteristic code, std::int32_t position);
    // Takes ownership. Abilities stay in the order they are added, and duplicates are kept.
    void addSpecialAbility(std::unique_ptr<VLPhysSpecialAbilityData> pAbility);

    std::vector<string> weaponNames;
    std::int32_t stringId = 0;
    float autoattackScanningRange = 0.0f;
    float sightRadius = 5.0f;
    float importScale = 1.0f;
    string name;
    string bloodspurt;
    // This and the other enumeration fields are held as integers and cast without a range check by
    // the accessors, so writers must store values that belong to the enumeration.
    std::int32_t actorType = CREATURE;
    bool autoattack = true;
    bool useBloodspurt = false;
    // Starts with the class's own name as entry 0, put there by the constructor; code that asks
    // for upgrade(1) relies on that entry staying first.
    std::vector<string> upgrades;
    bool hasBodyType = false;
    std::int32_t bodyType = 0;
    std::int32_t undead = NOT_UNDEAD;
    std::int32_t edibility = INEDIBLE;
    bool hasLifeforce = false;
    bool willTradeExperienceForLife = false;
    std::uint32_t attributes = 0;
    std::int32_t alignment = NEUTRAL;
    std::int32_t generalMilitaryValue = 50;
    // Maps a characteristic to its position in the class's list. The map itself is sorted by code,
    // so the order of preference lives only in the stored number.
    std::map<AICharacteristic, std::int32_t> aiCharacteristics;
    std::map<VLPhysKey, std::int32_t> savingThrowModifiers;
    std::vector<string> flames;
    bool shouldCreateCorpse = false;
    // The unique pointers make the implementation impossible to copy, which fits one owner per
    // class.
    std::vector<std::unique_ptr<VLPhysSpecialAbilityData>> specialAbilities;
    bool indestructible = false;
    float healthBarLength = 0.0f;
    float healthBarOffset = 0.2f;
    float height = 0.0f;
    string baseModel;
    string damagedForm;
    float burnRadius = 1.0f;
    // Kept apart from height, which is 0 by default: whoever writes a height must raise this flag
    // too, or hasHeight() goes on answering false. The group below works the same way, while
    // baseModel and damagedForm count as absent when empty.
    bool hasHeight = false;
    bool hasGroup = false;
    string group;
    std::int32_t flinchThreshold = 0;
    double immuneToFlinchAfterFlinchTime = 2.0;
    std::int32_t scoreValueWhenKilled = 0;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysObjectDataImpl& impl);
};

// Abstract base of the class data, with read access to the fields all classes share. Derived
// classes pass the class name to the protected constructor and override isMobile() where it
// applies.
class VLPhysObjectData
{
public:
    // Pure only to keep the base from being created on its own. It still needs the body in the
    // source file, because destructors of derived classes call it.
    virtual ~VLPhysObjectData() = 0;

    VLPhysObjectData(const VLPhysObjectData&) = delete;
    VLPhysObjectData& operator=(const VLPhysObjectData&) = delete;

    virtual bool isMobile() const { return false; }
    virtual bool isValid() const { return true; }

    const string& name() const { return pImpl_->name; }
    std::int32_t stringId() const { return pImpl_->stringId; }
    ActorType actorType() const { return static_cast<ActorType>(pImpl_->actorType); }
    Alignment alignment() const { return static_cast<Alignment>(pImpl_->alignment); }
    std::uint32_t attributes() const { return pImpl_->attributes; }
    float sightRadius() const { return pImpl_->sightRadius; }
    float autoattackScanningRange() const { return pImpl_->autoattackScanningRange; }
    float burnRadius() const { return pImpl_->burnRadius; }
    float importScale() const { return pImpl_->importScale; }
    std::int32_t generalMilitaryValue() const { return pImpl_->generalMilitaryValue; }
    std::int32_t scoreValueWhenKilled() const { return pImpl_->scoreValueWhenKilled; }
    std::int32_t flinchThreshold() const { return pImpl_->flinchThreshold; }
    float height() const { return pImpl_->height; }
    bool hasHeight() const { return pImpl_->hasHeight; }
    float healthBarLength() const { return pImpl_->healthBarLength; }
    float healthBarOffset() const { return pImpl_->healthBarOffset; }
    double immuneToFlinchAfterFlinchTime() const { return pImpl_->immuneToFlinchAfterFlinchTime; }
    std::size_t nUpgrades() const { return pImpl_->upgrades.size(); }
    // Bounds are checked: an index at or past nUpgrades() throws std::out_of_range.
    const string& upgrade(std::size_t index) const { return pImpl_->upgrades.at(index); }
    const std::vector<string>& weaponNames() const { return pImpl_->weaponNames; }
    bool hasAiCharacteristic(AICharacteristic code) const;
    // True when both are listed and the second comes before the first.
    bool isAiCharacteristicBefore(AICharacteristic first, AICharacteristic second) const;
    // 0 for a key the class does not list.
    std::int32_t savingThrowModifier(VLPhysKey key) const;
    const std::vector<std::unique_ptr<VLPhysSpecialAbilityData>>& specialAbilities() const
    {
        return pImpl_->specialAbilities;
    }
    // The general default burn flame when the class has none, else one of its own at random.
    const string& flame(const string& generalDefault) const;
    // The same with the parameter data's general default.
    const string& flame() const;
    bool autoattack() const { return pImpl_->autoattack; }
    bool useBloodspurt() const { return pImpl_->useBloodspurt; }
    bool hasLifeforce() const { return pImpl_->hasLifeforce; }
    bool willTradeExperienceForLife() const { return pImpl_->willTradeExperienceForLife; }
    bool shouldCreateCorpse() const { return pImpl_->shouldCreateCorpse; }
    bool isIndestructible() const { return pImpl_->indestructible; }
    // No class keyword makes a class immune: immunity comes from a time (the actor's).
    bool isImmune() const { return false; }
    bool hasBodyType() const { return pImpl_->hasBodyType; }
    std::int32_t bodyType() const { return pImpl_->bodyType; }
    UndeadType undead() const { return static_cast<UndeadType>(pImpl_->undead); }
    EdibilityType edibility() const { return static_cast<EdibilityType>(pImpl_->edibility); }
    const string& bloodspurt() const { return pImpl_->bloodspurt; }
    bool hasBaseModel() const { return !pImpl_->baseModel.empty(); }
    const string& baseModel() const { return pImpl_->baseModel; }
    bool hasDamagedForm() const { return !pImpl_->damagedForm.empty(); }
    const string& damagedForm() const { return pImpl_->damagedForm; }
    bool hasGroup() const { return pImpl_->hasGroup; }
    const string& group() const { return pImpl_->group; }

    // For the readers.
    VLPhysObjectDataImpl& impl() { return *pImpl_; }
    // The const overload matters because a unique pointer does not pass constness on to its
    // target; with it, a const data object gives out read-only fields.
    const VLPhysObjectDataImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysObjectData& data);

protected:
    explicit VLPhysObjectData(const string& name);

private:
    // Created in the constructor and not replaced by any method, so the accessors use it without a
    // null test.
    std::unique_ptr<VLPhysObjectDataImpl> pImpl_;
};
