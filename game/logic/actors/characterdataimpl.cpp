/*
 * Keeps a campaign character's statistics, trades upgrades against an experience pot, and collects
 * what the linked wizard has when it goes away. Reads and writes of a statistic go through
 * masked(), which both hides and reveals a value. commitStatistics sets the bases that isUpgraded
 * compares with, so a refund reaches back to the last commit. The wizard's state arrives through
 * unlinkWizard or through event 0, which both call takeOverWizardState. perRead has to follow
 * perWrite field by field.
 */
#include "game/logic/actors/characterdataimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"

#include <algorithm>
#include <limits>
#include <random>

namespace
{
// Drawn once per run, outside the recorder: it changes no result, only how values lie in memory.
std::int32_t mask()
{
    // A function-local static is set on the first call, so the whole run shares one mask. Setting
    // the lowest bit keeps the mask from being 0, which would leave the values stored plain.
    static const std::int32_t value = [] {
        std::random_device source;
        return static_cast<std::int32_t>(source() | 1u);
    }();
    return value;
}

std::int32_t masked(std::int32_t value)
{
    // Exclusive-or is its own inverse, so the same call masks and unmasks: with a mask of 5, 100
    // is stored as 97, and 97 comes back as 100.
    return value ^ mask();
}

// Rule arithmetic in 64 bits, brought back into the statistic's range: data values far beyond
// any game's give a clamped answer instead of an undefined one.
std::int32_t clamped(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The value of a level.
std::int64_t levelValue(const VLPhysStatisticRule& rule, std::int64_t level)
{
    // The level is 64 bits wide, so the product is too. The result can lie outside the statistic's
    // range: callers either clamp it or only compare it.
    return level * rule.stepSize + rule.stepOffset;
}

// perWrite and perRead both walk this array, so a change of order changes the saved form.
constexpr VLLogCharacterStatistic savedStatisticOrder[] = {MAX_HIT_POINTS, ATTACK, DEFENCE,
                                                          MAX_MANA,       CONTROL_LIMIT, TALISMANS};
// The bases and ceilings are kept in this order.
constexpr VLLogCharacterStatistic upgradableOrder[] = {MAX_MANA, MAX_HIT_POINTS, CONTROL_LIMIT, TALISMANS};
} // namespace

VLLogCharacterDataImpl::VLLogCharacterDataImpl(const VLLogCharacterLabel& label) : label_(label)
{
    // Either record may be missing on its own: a class with statistics but no wizard data gets its
    // hit points and melee skills, with mana, control limit and name id 0.
    const VLPhysDataParser& data = VLPhysDataParser::instance();
    const VLPhysClassStatistics* pStatistics = data.classStatistics(label.className);
    const VLPhysWizardObjectData* pWizard = data.wizardObjectData(label.className);
    setStatistic(MAX_HIT_POINTS, pStatistics ? pStatistics->hitPoints() : 0);
    setStatistic(ATTACK, pStatistics ? pStatistics->meleeAttackSkill() : 0);
    setStatistic(DEFENCE, pStatistics ? pStatistics->meleeDefenceSkill() : 0);
    setStatistic(MAX_MANA, pWizard ? pWizard->maxMana() : 0);
    setStatistic(CONTROL_LIMIT, pWizard ? pWizard->controlLimit() : 0);
    setStatistic(TALISMANS, 0);
    displayNameId_ = pWizard ? pWizard->stringId() : 0;
    cameo_ = pWizard && pWizard->isCameo();
    // Committed after all six are set, so a new character has nothing to refund.
    commitStatistics();
}

VLLogCharacterDataImpl::VLLogCharacterDataImpl(PerConstructor)
{
    // Zero must be stored masked: a plain 0 in the array would read back as the mask itself.
    for (std::int32_t& value : statistics_)
        value = masked(0);
    for (std::int32_t& value : bases_)
        value = masked(0);
}

VLLogCharacterDataImpl::~VLLogCharacterDataImpl()
{
    if (pWizard_)
        pWizard_->detach(this);
}

std::int32_t VLLogCharacterDataImpl::statistic(VLLogCharacterStatistic which) const
{
    return masked(statistics_[which]);
}

void VLLogCharacterDataImpl::setStatistic(VLLogCharacterStatistic which, std::int32_t value)
{
    statistics_[which] = masked(value);
}

int VLLogCharacterDataImpl::upgradableIndex(VLLogCharacterStatistic which)
{
    for (int i = 0; i < 4; ++i)
        if (upgradableOrder[i] == which)
            return i;
    // Attack and defence have no slot and would land on slot 0, maximum mana's, so callers must
    // pass one of statistics 2 to 5.
    return 0;
}

std::int32_t VLLogCharacterDataImpl::baseStatistic(VLLogCharacterStatistic which) const
{
    return masked(bases_[upgradableIndex(which)]);
}

void VLLogCharacterDataImpl::commitStatistics()
{
    // Copied without unmasking, which works because statistics and bases share one mask.
    for (int i = 0; i < 4; ++i)
        bases_[i] = statistics_[upgradableOrder[i]];
}

const VLPhysStatisticRule& VLLogCharacterDataImpl::statisticRule(VLLogCharacterStatistic which)
{
    // Returned for a statistic that has no rule in the general data. It is static because the
    // caller gets a reference.
    static const VLPhysStatisticRule none;
    const VLPhysStatisticRule* pRule = VLPhysDataParser::instance().generalData().statisticRule(which);
    return pRule ? *pRule : none;
}

std::int32_t VLLogCharacterDataImpl::upgradeLevel(VLLogCharacterStatistic which) const
{
    const VLPhysStatisticRule& rule = statisticRule(which);
    if (rule.stepSize <= 0)
        return 0;
    // With a step size of 10 and an offset of 50, a value of 70 is level 2, and the next step
    // gives 3 x 10 + 50 = 80.
    return clamped((static_cast<std::int64_t>(statistic(which)) - rule.stepOffset) / rule.stepSize);
}

std::int32_t VLLogCharacterDataImpl::upgradeCost(VLLogCharacterStatistic which) const
{
    const VLPhysStatisticRule& rule = statisticRule(which);
    // With a cost step of 100 and a cost base of 200, the step from level 2 costs 400.
    return clamped(static_cast<std::int64_t>(upgradeLevel(which)) * rule.costStep + rule.costBase);
}

bool VLLogCharacterDataImpl::canUpgrade(VLLogCharacterStatistic which, const VLLogExperiencePot& pot) const
{
    const VLPhysStatisticRule& rule = statisticRule(which);
    if (rule.stepSize <= 0)
        return false;
    // The character's own ceiling replaces the rule's maximum, even where it is the higher of the
    // two.
    const std::int32_t ceiling = hasUpgradeLimit(which) ? upgradeLimit(which) : rule.maximum;
    // The test for a positive pot matters when the data give a cost of 0 or less, which an empty
    // pot could otherwise meet.
    return levelValue(rule, static_cast<std::int64_t>(upgradeLevel(which)) + 1) <= ceiling && pot.points() > 0 &&
           upgradeCost(which) <= pot.points();
}

void VLLogCharacterDataImpl::applyUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot)
{
    // The pot pays before the statistic changes, because upgradeCost works from the current value
    // and would give the following step's price afterwards.
    const std::int64_t level = upgradeLevel(which);
    pot.spend(upgradeCost(which));
    setStatistic(which, clamped(levelValue(statisticRule(which), level + 1)));
}

bool VLLogCharacterDataImpl::isUpgraded(VLLogCharacterStatistic which) const
{
    return baseStatistic(which) < statistic(which);
}

void VLLogCharacterDataImpl::refundUpgrade(VLLogCharacterStatistic which, VLLogExperiencePot& pot)
{
    const std::int64_t level = upgradeLevel(which);
    // Here the statistic changes first, so that upgradeCost sees the level the step was bought
    // from: going from 80 back to 70, the pot gets the level 2 price, 400 in the example above.
    setStatistic(which, clamped(levelValue(statisticRule(which), level - 1)));
    pot.add(upgradeCost(which));
}

void VLLogCharacterDataImpl::refundUpgrades(VLLogCharacterStatistic which, VLLogExperiencePot& pot)
{
    while (isUpgraded(which))
        refundUpgrade(which, pot);
}

void VLLogCharacterDataImpl::refundAllUpgrades(VLLogExperiencePot& pot)
{
    for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT})
        refundUpgrades(which, pot);
}

std::int32_t VLLogCharacterDataImpl::upgradeLimit(VLLogCharacterStatistic which) const
{
    return ceilings_[upgradableIndex(which)];
}

void VLLogCharacterDataImpl::setUpgradeLimit(VLLogCharacterStatistic which, std::int32_t ceiling)
{
    ceilings_[upgradableIndex(which)] = ceiling;
}

void VLLogCharacterDataImpl::linkWizard(VLLogActor* pWizard)
{
    // An earlier wizard is no longer observed, so it never tells a body that has gone.
    if (pWizard_ && pWizard_ != pWizard)
        pWizard_->detach(this);
    // The new wizard must not be null, since it is attached to at once.
    pWizard_ = pWizard;
    pWizard_->attach(this);
}

void VLLogCharacterDataImpl::unlinkWizard()
{
    if (!pWizard_)
        return;
    // The state is taken while pWizard_ is still set, because takeOverWizardState reads through it
    // without a test.
    takeOverWizardState();
    pWizard_->detach(this);
    pWizard_ = nullptr;
}

void VLLogCharacterDataImpl::takeOverWizardState()
{
    if (pWizard_->hitPoints() <= 0)
    {
        dead_ = true;
        return;
    }
    dead_ = false;
    inventory_.takeFrom(pWizard_->inventory());
    if (pWizard_->experience() > 0)
        experiencePot_.add(pWizard_->experience());
}

bool VLLogCharacterDataImpl::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    if (!pWizard_)
        return false;
    takeOverWizardState();
    // Cleared so that neither the destructor nor a later linkWizard calls detach on a wizard that
    // no longer exists.
    pWizard_ = nullptr;
    return false;
}

void perWrite(PerOstream& out, const VLLogCharacterDataImpl& body)
{
    out << body.label_;
    // Written unmasked, because the mask differs from run to run and a masked value could not be
    // recovered later.
    for (const VLLogCharacterStatistic which : savedStatisticOrder)
        perWriteRaw(out, body.statistic(which));
    out << static_cast<long>(body.displayNameId_);
    out << body.onStage_ << body.cameo_ << body.dead_;
    out << body.experiencePot_;
    out << static_cast<const VLLogPortmanteau*>(body.pPortmanteau_);
    out << body.inventory_;
    for (const std::int32_t base : body.bases_)
        perWriteRaw(out, masked(base));
    for (const std::int32_t ceiling : body.ceilings_)
        perWriteRaw(out, ceiling);
}

void perRead(PerIstream& in, VLLogCharacterDataImpl& body)
{
    in >> body.label_;
    for (const VLLogCharacterStatistic which : savedStatisticOrder)
    {
        // Read into a local first, so that setStatistic can apply this run's mask.
        std::int32_t value = 0;
        perReadRaw(in, value);
        body.setStatistic(which, value);
    }
    long displayNameId = 0;
    in >> displayNameId;
    body.displayNameId_ = static_cast<std::int32_t>(displayNameId);
    in >> body.onStage_ >> body.cameo_ >> body.dead_;
    in >> body.experiencePot_;
    perReadOwnedPointer(in, body.pPortmanteau_);
    in >> body.inventory_;
    for (std::int32_t& base : body.bases_)
    {
        std::int32_t value = 0;
        perReadRaw(in, value);
        base = masked(value);
    }
    for (std::int32_t& ceiling : body.ceilings_)
        perReadRaw(in, ceiling);
}
