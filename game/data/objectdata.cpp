/*
 * Builds the data object of a class, answers the queries that need a search or a random draw, and
 * prints the data as text. The data object owns one implementation that holds the fields, and the
 * queries here read it without changing it. Absent entries get a neutral answer: false for a
 * characteristic, 0 for a saving throw, the caller's default for a flame. Printing nests from the
 * data object to its implementation and on to its special abilities.
 */
#include "game/data/objectdata.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "maths/basicrandom.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const VLPhysClassStatistics& statistics)
{
    return out << "hit points " << statistics.hitPoints_ << " melee attack " << statistics.meleeAttackSkill_
               << " melee defence " << statistics.meleeDefenceSkill_ << std::endl;
}

VLPhysSpecialAbilityData::VLPhysSpecialAbilityData(std::int32_t kind, double frequency, const string& spellTactic)
    : kind_(kind), frequency_(frequency), spellTactic_(spellTactic)
{
}

void VLPhysSpecialAbilityData::environmentCheck(std::int32_t check, const string& name, float value)
{
    environmentCheck_ = check;
    environmentCheckName_ = name;
    environmentCheckValue_ = value;
}

std::ostream& operator<<(std::ostream& out, const VLPhysSpecialAbilityData& data)
{
    return out << "special ability kind " << data.kind_ << " frequency " << data.frequency_ << " tactic "
               << data.spellTactic_ << " recharge " << data.recharge_ << " casting limit " << data.castingLimit_
               << " animation " << data.animation_ << " check " << data.environmentCheck_ << " "
               << data.environmentCheckName_ << " " << data.environmentCheckValue_ << std::endl;
}

VLPhysObjectDataImpl::VLPhysObjectDataImpl(const string& className) : name(className)
{
    weaponNames.reserve(2);
    upgrades.reserve(3);
    // The class is its own entry 0, so the first real upgrade is entry 1 and nUpgrades() is 1 for
    // a class without upgrades. The reserve calls only set aside room and are no limits.
    upgrades.push_back(className);
    flames.reserve(1);
    specialAbilities.reserve(1);
}

void VLPhysObjectDataImpl::setBodyType(std::int32_t number)
{
    hasBodyType = true;
    bodyType = number;
}

void VLPhysObjectDataImpl::setAiCharacteristic(AICharacteristic code, std::int32_t position)
{
    aiCharacteristics.emplace(code, position);
}

void VLPhysObjectDataImpl::addSpecialAbility(std::unique_ptr<VLPhysSpecialAbilityData> pAbility)
{
    specialAbilities.push_back(std::move(pAbility));
}

std::ostream& operator<<(std::ostream& out, const VLPhysObjectDataImpl& impl)
{
    out << "class " << impl.name << " type " << impl.actorType << " alignment " << impl.alignment << " weapons";
    for (const string& weapon : impl.weaponNames)
        out << " " << weapon;
    out << " upgrades";
    for (const string& upgrade : impl.upgrades)
        out << " " << upgrade;
    out << " sight " << impl.sightRadius << " score " << impl.scoreValueWhenKilled << " indestructible "
        << impl.indestructible << " health bar " << impl.healthBarLength << "/" << impl.healthBarOffset << std::endl;
    for (const auto& pAbility : impl.specialAbilities)
        out << *pAbility;
    return out;
}

VLPhysObjectData::VLPhysObjectData(const string& name) : pImpl_(std::make_unique<VLPhysObjectDataImpl>(name))
{
}

VLPhysObjectData::~VLPhysObjectData() = default;

bool VLPhysObjectData::hasAiCharacteristic(AICharacteristic code) const
{
    return pImpl_->aiCharacteristics.contains(code);
}

bool VLPhysObjectData::isAiCharacteristicBefore(AICharacteristic first, AICharacteristic second) const
{
    const auto& listed = pImpl_->aiCharacteristics;
    const auto firstIt = listed.find(first);
    const auto secondIt = listed.find(second);
    // Compares the stored positions: with first at 3 and second at 1 the answer is true, and equal
    // positions give false.
    return firstIt != listed.end() && secondIt != listed.end() && secondIt->second < firstIt->second;
}

std::int32_t VLPhysObjectData::savingThrowModifier(VLPhysKey key) const
{
    const auto it = pImpl_->savingThrowModifiers.find(key);
    return it == pImpl_->savingThrowModifiers.end() ? 0 : it->second;
}

// The result can be a reference to the argument itself, so the argument must outlive the use of
// the result.
const string& VLPhysObjectData::flame(const string& generalDefault) const
{
    const auto& flames = pImpl_->flames;
    if (flames.empty())
        return generalDefault;
    // One generator serves all classes and keeps its state between calls.
    static MexBasicRandom random;
    // Multiplying before dividing keeps the fraction in integer arithmetic: with 3 flames, a draw
    // at half the range gives 1.5, cut to index 1. The index stays inside the list as long as the
    // draw is below range().
    const std::size_t index = flames.size() * static_cast<std::size_t>(random.next()) / MexBasicRandom::range();
    return flames[index];
}

// The general default is fetched at each call, even when the class has flames of its own and the
// default goes unused.
const string& VLPhysObjectData::flame() const
{
    return flame(VLPhysDataParser::instance().generalData().defaultActorBurnFlame());
}

std::ostream& operator<<(std::ostream& out, const VLPhysObjectData& data)
{
    return out << (data.isMobile() ? "mobile " : "immobile ") << *data.pImpl_;
}
