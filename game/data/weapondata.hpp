#pragma once
// The weapons of "data/parmdata.dat": a creature's bite or sword, a bow, a spell's bolt, each
// described once by name in a "weapon" block; with the set-fire properties of a weapon (also
// read by the spells file) and the launch timing of a missile for one attack animation.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "game/data/enumerations.hpp"
#include "maths/line3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>

class UtlLineTokeniser;

class VLPhysBurnData
{
public:
    // From the "burndata" line that is current up to its "}" (or the end of the input): the
    // defaults changed by "duration", "percentage", "savingthrowmodifier" and "flameexemplar";
    // any other line is passed over.
    static VLPhysBurnData read(UtlLineTokeniser& tokeniser);

    double duration = 0.0;
    string flameExemplar;
    bool hasFlameExemplar = false;
    std::int32_t savingThrowModifier = 0;
    double percentage = 30.0;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysBurnData& data);
};

class VLPhysMissileTiming
{
public:
    VLPhysMissileTiming(const string& animationName, double delay, float launchAngle);

    double delay() const { return delay_; }
    const string& animationName() const { return animationName_; }
    // Radians, and its tangent.
    float launchAngle() const { return launchAngle_; }
    double launchAngleTangent() const { return launchAngleTangent_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysMissileTiming& timing);

private:
    double delay_;
    string animationName_;
    float launchAngle_;
    double launchAngleTangent_;
};

enum VLPhysWeaponType : std::int32_t
{
    CLOSE_COMBAT = 0,
    RANGED_ARC = 1,
    RANGED_LINEAR = 2,
    SPELL_RANGED_LINEAR = 3
};

enum VLPhysVerticalScope : std::int32_t
{
    SCOPE_LEVEL = 0,
    SCOPE_ABOVE = 1,
    SCOPE_BELOW = 2,
    SCOPE_ANYWHERE = 3
};

enum VLPhysUsageMode : std::int32_t
{
    USE_STANDING = 0,
    USE_FLYING = 1,
    USE_ANYTIME = 2
};

class VLPhysWeaponDataImpl
{
public:
    float range = 3.0f;
    float squaredRange = 9.0f;
    float minRange = 0.0f;
    float verticalRangeMinimum = -1000.0f;
    float verticalRangeMaximum = 1000.0f;
    std::int32_t damage = 10;
    std::int32_t type = CLOSE_COMBAT;
    std::int32_t verticalScope = SCOPE_LEVEL;
    std::int32_t usageMode = USE_STANDING;
    double attackTime = 1.5;
    float damageMultiplierAgainstUndead = 0.5f;
    std::map<std::int32_t, float> bodyTypeMultipliers;
    MexLine3d line;
    string weaponLink;
    ctl_vector<string> additionalWeaponLinks;
    float speed = 15.0f;
    string projectile;
    float verticalFireArc;
    double verticalFireArcTangent;
    float horizontalFireArc;
    double horizontalFireArcTangent;
    std::vector<std::unique_ptr<VLPhysMissileTiming>> missileTimings;
    std::unique_ptr<VLPhysBurnData> pBurnData;
    bool hasRadialDamage = false;
    float radialDamage = 1.0f;
    string spellName;

    VLPhysWeaponDataImpl();
    VLPhysWeaponDataImpl(const VLPhysWeaponDataImpl& other);
    VLPhysWeaponDataImpl& operator=(const VLPhysWeaponDataImpl&) = delete;
};

class VLPhysWeaponData
{
public:
    VLPhysWeaponData();
    // Own copies of the burn data and of every missile timing.
    VLPhysWeaponData(const VLPhysWeaponData& other);
    ~VLPhysWeaponData();
    VLPhysWeaponData& operator=(const VLPhysWeaponData&) = delete;

    float range() const { return pImpl_->range; }
    // Also stores the square.
    void setRange(float range);
    float squaredRange() const { return pImpl_->squaredRange; }
    float minRange() const { return pImpl_->minRange; }
    void setMinRange(float range) { pImpl_->minRange = range; }
    float verticalRangeMinimum() const { return pImpl_->verticalRangeMinimum; }
    float verticalRangeMaximum() const { return pImpl_->verticalRangeMaximum; }
    void setVerticalRange(float minimum, float maximum);
    std::int32_t damage() const { return pImpl_->damage; }
    void setDamage(std::int32_t damage) { pImpl_->damage = damage; }
    std::int32_t type() const { return pImpl_->type; }
    void setType(std::int32_t type) { pImpl_->type = type; }
    std::int32_t verticalScope() const { return pImpl_->verticalScope; }
    void setVerticalScope(std::int32_t scope) { pImpl_->verticalScope = scope; }
    std::int32_t usageMode() const { return pImpl_->usageMode; }
    void setUsageMode(std::int32_t mode) { pImpl_->usageMode = mode; }
    double attackTime() const { return pImpl_->attackTime; }
    void setAttackTime(double seconds) { pImpl_->attackTime = seconds; }
    void setDamageMultiplierAgainstUndead(float factor) { pImpl_->damageMultiplierAgainstUndead = factor; }
    // 1.0 for NOT_UNDEAD, the undead multiplier for UNDEAD.
    float damageMultiplier(UndeadType type) const;
    const MexLine3d& line() const { return pImpl_->line; }
    void setLine(const MexLine3d& line) { pImpl_->line = line; }
    const string& weaponLink() const { return pImpl_->weaponLink; }
    void setWeaponLink(const string& link) { pImpl_->weaponLink = link; }
    void addWeaponLink(const string& link) { pImpl_->additionalWeaponLinks.push_back(link); }
    const ctl_vector<string>& additionalWeaponLinks() const { return pImpl_->additionalWeaponLinks; }
    float speed() const { return pImpl_->speed; }
    void setSpeed(float speed) { pImpl_->speed = speed; }
    const string& projectile() const { return pImpl_->projectile; }
    void setProjectile(const string& model) { pImpl_->projectile = model; }
    // Half arcs in radians, with their tangents.
    float verticalFireArc() const { return pImpl_->verticalFireArc; }
    double verticalFireArcTangent() const { return pImpl_->verticalFireArcTangent; }
    void setVerticalFireArc(float halfArc);
    float horizontalFireArc() const { return pImpl_->horizontalFireArc; }
    double horizontalFireArcTangent() const { return pImpl_->horizontalFireArcTangent; }
    void setHorizontalFireArc(float halfArc);
    bool hasBurnData() const { return pImpl_->pBurnData != nullptr; }
    const VLPhysBurnData& burnData() const { return *pImpl_->pBurnData; }
    void setBurnData(const VLPhysBurnData& data);
    bool hasRadialDamage() const { return pImpl_->hasRadialDamage; }
    void setHasRadialDamage(bool has) { pImpl_->hasRadialDamage = has; }
    float radialDamage() const { return pImpl_->radialDamage; }
    void setRadialDamage(float radius) { pImpl_->radialDamage = radius; }
    const string& spellName() const { return pImpl_->spellName; }
    void setSpellName(const string& name) { pImpl_->spellName = name; }

    bool hasBodyTypeMultiplier(std::int32_t code) const;
    // An existing multiplier is kept.
    void setBodyTypeMultiplier(std::int32_t code, float factor);
    // 1.0 when the weapon has none for the code.
    float bodyTypeMultiplier(std::int32_t code) const;

    std::size_t nMissileTimings() const { return pImpl_->missileTimings.size(); }
    const VLPhysMissileTiming& missileTiming(std::size_t index) const { return *pImpl_->missileTimings.at(index); }
    // The name compared lower-cased; null when absent.
    bool hasMissileTiming(std::string_view animationName) const;
    const VLPhysMissileTiming* missileTiming(std::string_view animationName) const;
    void addMissileTiming(std::unique_ptr<VLPhysMissileTiming> pTiming);

    // Range, squared range, minimum range and the line's end points scaled; the line's cached
    // length reset.
    void scale(float factor);

    bool isValid() const { return true; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysWeaponData& data);

private:
    VLPhysWeaponDataImpl* pImpl_;
};

// "Close Combat", "Ranged (arced)", "Ranged (linear)", "Spell (linear)"; otherwise "Unknown
// weapon type " and the number.
std::ostream& operator<<(std::ostream& out, VLPhysWeaponType type);
