#include "game/logic/actors/characterdataimpl.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"

#include <random>

namespace
{
// Drawn once per run, outside the recorder: it changes no result, only how values lie in memory.
std::int32_t mask()
{
    static const std::int32_t value = [] {
        std::random_device source;
        return static_cast<std::int32_t>(source() | 1u);
    }();
    return value;
}

std::int32_t masked(std::int32_t value)
{
    return value ^ mask();
}

constexpr VLLogCharacterStatistic savedStatisticOrder[] = {MAX_HIT_POINTS, ATTACK, DEFENCE,
                                                          MAX_MANA,       CONTROL_LIMIT, TALISMANS};
// The bases and ceilings are kept in this order.
constexpr VLLogCharacterStatistic upgradableOrder[] = {MAX_MANA, MAX_HIT_POINTS, CONTROL_LIMIT, TALISMANS};
} // namespace

VLLogCharacterDataImpl::VLLogCharacterDataImpl(const VLLogCharacterLabel& label) : label_(label)
{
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
    commitStatistics();
}

VLLogCharacterDataImpl::VLLogCharacterDataImpl(PerConstructor)
{
    for (std::int32_t& value : statistics_)
        value = masked(0);
    for (std::int32_t& value : bases_)
        value = masked(0);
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
    return 0;
}

std::int32_t VLLogCharacterDataImpl::baseStatistic(VLLogCharacterStatistic which) const
{
    return masked(bases_[upgradableIndex(which)]);
}

void VLLogCharacterDataImpl::commitStatistics()
{
    for (int i = 0; i < 4; ++i)
        bases_[i] = statistics_[upgradableOrder[i]];
}

std::int32_t VLLogCharacterDataImpl::upgradeLimit(VLLogCharacterStatistic which) const
{
    return ceilings_[upgradableIndex(which)];
}

void VLLogCharacterDataImpl::setUpgradeLimit(VLLogCharacterStatistic which, std::int32_t ceiling)
{
    ceilings_[upgradableIndex(which)] = ceiling;
}

void perWrite(PerOstream& out, const VLLogCharacterDataImpl& body)
{
    out << body.label_;
    for (const VLLogCharacterStatistic which : savedStatisticOrder)
        perWriteRaw(out, body.statistic(which));
    out << static_cast<long>(body.displayNameId_);
    out << body.onStage_ << body.cameo_ << body.dead_;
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
        std::int32_t value = 0;
        perReadRaw(in, value);
        body.setStatistic(which, value);
    }
    long displayNameId = 0;
    in >> displayNameId;
    body.displayNameId_ = static_cast<std::int32_t>(displayNameId);
    in >> body.onStage_ >> body.cameo_ >> body.dead_;
    for (std::int32_t& base : body.bases_)
    {
        std::int32_t value = 0;
        perReadRaw(in, value);
        base = masked(value);
    }
    for (std::int32_t& ceiling : body.ceilings_)
        perReadRaw(in, ceiling);
}
