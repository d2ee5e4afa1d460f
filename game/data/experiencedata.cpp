/*
 * Reads three promotion numbers from a data file into one shared store and offers them through a
 * thin front class. The store reads the file when it is first asked for and again on reload, by
 * the same read method. The front class holds a plain pointer to the store and copies nothing, so
 * its getters return the new numbers right after a reload.
 */
#include "game/data/experiencedata.hpp"

#include "base/debugprint.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"

#include <ostream>

VLPhysExperienceDataImpl& VLPhysExperienceDataImpl::instance()
{
    static VLPhysExperienceDataImpl impl(SysPathName("data/experience.dat"));
    return impl;
}

// The member initialisers have set 100, 200 and 50 before the body runs, so the file's numbers go
// over them.
VLPhysExperienceDataImpl::VLPhysExperienceDataImpl(const SysPathName& path) : path_(path)
{
    read();
}

void VLPhysExperienceDataImpl::reload()
{
    read();
}

void VLPhysExperienceDataImpl::read()
{
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path_);
    UtlLineTokeniser tokeniser(*pStream, path_, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        // A block with another first word is not skipped as a whole; its lines come through this
        // loop one at a time and fail this test.
        if (tokeniser.tokens()[0] != "experience")
            continue;
        UtilityParser parser(tokeniser, false);
        // The parser is given the members themselves, so a later block replaces an earlier one's
        // numbers: a chief value of 100 followed by 150 ends as 150.
        parser.addRequiredInt("epsrequiredforchief", &epsRequiredForChief_);
        parser.addRequiredInt("epsrequiredforlord", &epsRequiredForLord_);
        parser.addRequiredInt("standardkillbonus", &standardKillBonus_);
        parser.parse();
    }
}

std::ostream& operator<<(std::ostream& out, const VLPhysExperienceDataImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysExperienceDataImpl", &impl);
    out << "epsRequiredForChief " << impl.epsRequiredForChief_ << std::endl;
    out << "epsRequiredForLord " << impl.epsRequiredForLord_ << std::endl;
    out << "standardKillBonus " << impl.standardKillBonus_ << std::endl;
    baseWriteDebugEnd(out, "VLPhysExperienceDataImpl", &impl);
    return out;
}

VLPhysExperienceData& VLPhysExperienceData::instance()
{
    static VLPhysExperienceData data;
    return data;
}

// The first use of the front class therefore also reads the file. The store is complete before
// this object is, so at program end it is destroyed after it and the pointer holds throughout.
VLPhysExperienceData::VLPhysExperienceData() : pImpl_(&VLPhysExperienceDataImpl::instance()) {}

std::int32_t VLPhysExperienceData::epsRequiredForChief() const
{
    return pImpl_->epsRequiredForChief();
}

std::int32_t VLPhysExperienceData::epsRequiredForLord() const
{
    return pImpl_->epsRequiredForLord();
}

std::int32_t VLPhysExperienceData::standardKillBonus() const
{
    return pImpl_->standardKillBonus();
}

std::ostream& operator<<(std::ostream& out, const VLPhysExperienceData& data)
{
    baseWriteDebugStart(out, "VLPhysExperienceData", &data);
    // Writes just the store's address; the numbers themselves come from the store's own output
    // operator.
    out << "pImpl_ ";
    baseWriteAddress(out, data.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysExperienceData", &data);
    return out;
}
