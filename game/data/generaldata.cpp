/*
 * Creates and deletes the object that holds the general values, and supplies the option keywords,
 * the choice of a statistic's rule by index and the debug prints. The prints of the two general
 * data classes give addresses and markers, not the values.
 */
#include "game/data/generaldata.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLPhysWizardMPData::VLPhysWizardMPData(const string& name, const SysPathName& first, const SysPathName& second)
    : name_(name), first_(first), second_(second)
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysWizardMPData& data)
{
    return out << "Wizard MP data " << data.name_ << " " << data.first_ << " " << data.second_;
}

const std::array<const char*, 15>& VLPhysGeneralDataImpl::skirmishOptionNames()
{
    // The position of a keyword is its index in the settings array, so "game_time", the fourth,
    // belongs to settings[3]. Moving a name here means moving the getters that use fixed indices
    // as well.
    static const std::array<const char*, 15> names = {
        "experience_points", "magic_items",         "lives",          "game_time",   "selection_time",
        "no_of_chaos_talisman", "no_of_neutral_talisman", "no_of_law_talisman", "mana_level", "health_level",
        "control_limit",     "places_of_power",     "food",           "enchanted_items", "mana_sprites"};
    return names;
}

std::ostream& operator<<(std::ostream& out, const VLPhysGeneralDataImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysGeneralDataImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysGeneralDataImpl", &impl);
    return out;
}

VLPhysGeneralData::VLPhysGeneralData() : pImpl_(new VLPhysGeneralDataImpl) {}

VLPhysGeneralData::~VLPhysGeneralData()
{
    delete pImpl_;
}

// The result points into the implementation object, so it lasts as long as this object does.
// Callers must test for null, which indices such as 0, 1 and 6 give.
const VLPhysStatisticRule* VLPhysGeneralData::statisticRule(std::int32_t index) const
{
    switch (index)
    {
    case 2:
        return &pImpl_->healthStat;
    case 3:
        return &pImpl_->manaStat;
    case 4:
        return &pImpl_->controlLimitStat;
    case 5:
        return &pImpl_->talismanNumberStat;
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLPhysGeneralData& data)
{
    baseWriteDebugStart(out, "VLPhysGeneralData", &data);
    out << "pImpl_ ";
    baseWriteAddress(out, data.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysGeneralData", &data);
    return out;
}
