/*
 * Holds one saved game's data and picks a free file number for it. Naming the save draws random
 * numbers until one is neither claimed by the caller's check nor present as a file, then falls
 * back to a sweep in ascending order. The draws of every descriptor share one generator.
 * Persistence writes and reads the fields in one fixed order.
 */
#include "game/screens/frontend/campaigndescriptor.hpp"

#include "game/screens/frontend/savedgamefiles.hpp"

#include "base/debugprint.hpp"
#include "maths/basicrandom.hpp"

#include <ostream>

namespace
{
constexpr int maxRefusedDraws = 1000;

// One generator for the file names of the whole run, seeded on the first draw.
MexBasicRandom& fileNameRandom()
{
    static MexBasicRandom random;
    return random;
}

// An empty function raises no objection. The caller's check runs first, so a number it claims
// costs no look at the disk.
bool isFree(unsigned number, const VLGuiCampaignDescriptor::NumberTaken& taken)
{
    if (taken && taken(number))
        return false;
    return !VLGuiSavedGameFiles::isFile(VLGuiSavedGameFiles::fileOfNumber(number));
}
} // namespace

// A bool member has no default value of its own, hence the explicit one.
VLGuiCampaignDescriptor::VLGuiCampaignDescriptor() : retry_(false) {}

VLGuiCampaignDescriptor::VLGuiCampaignDescriptor(const VLGuiCampaignDescriptor& other) = default;

VLGuiCampaignDescriptor& VLGuiCampaignDescriptor::operator=(const VLGuiCampaignDescriptor& other) = default;

VLGuiCampaignDescriptor::~VLGuiCampaignDescriptor() = default;

// The name stays assigned even when no file name is free and the result is false.
bool VLGuiCampaignDescriptor::setName(const string& name, const NumberTaken& taken)
{
    name_ = name;
    return makeSaveFileName(taken);
}

bool VLGuiCampaignDescriptor::makeSaveFileName(const NumberTaken& taken)
{
    // With 10001 as the first number the span is 89998; a draw at half the generator's range then
    // gives 10001 + 44999 = 55000.
    constexpr unsigned span = 99999 - VLGuiSavedGameFiles::firstSaveNumber;
    for (int draw = 0; draw < maxRefusedDraws; ++draw)
    {
        const double r = fileNameRandom().next();
        const auto number = VLGuiSavedGameFiles::firstSaveNumber +
                            static_cast<unsigned>(r / MexBasicRandom::range() * span);
        if (isFree(number, taken))
        {
            // No file is created here: until the save is written, only the caller's check can keep
            // another descriptor from drawing the same number.
            path_ = SysPathName(VLGuiSavedGameFiles::storedPath(number));
            return true;
        }
    }
    // The sweep tries every number up to and including the last, so it fails only when none is
    // free.
    for (unsigned number = VLGuiSavedGameFiles::firstSaveNumber; number <= VLGuiSavedGameFiles::lastSaveNumber;
         ++number)
    {
        if (isFree(number, taken))
        {
            path_ = SysPathName(VLGuiSavedGameFiles::storedPath(number));
            return true;
        }
    }
    // Clearing the path keeps a failed draw from leaving the previous save's file name behind.
    path_ = SysPathName();
    return false;
}

void VLGuiCampaignDescriptor::setTimeToNow()
{
    timePoint_.setToNow();
}

void VLGuiCampaignDescriptor::setTimePoint(const VLGuiTimePoint& timePoint)
{
    timePoint_ = timePoint;
}

void VLGuiCampaignDescriptor::setRetry(bool retry)
{
    retry_ = retry;
}

bool VLGuiCampaignDescriptor::isRetry() const
{
    return retry_;
}

std::unique_ptr<VLGuiCampaignDescriptor> VLGuiCampaignDescriptor::clone() const
{
    return std::make_unique<VLGuiCampaignDescriptor>(*this);
}

const VLGuiTimePoint& VLGuiCampaignDescriptor::timePoint() const
{
    return timePoint_;
}

const string& VLGuiCampaignDescriptor::name() const
{
    return name_;
}

const SysPathName& VLGuiCampaignDescriptor::path() const
{
    return path_;
}

bool VLGuiCampaignDescriptor::fileExists() const
{
    return VLGuiSavedGameFiles::isFile(VLGuiSavedGameFiles::fileOf(path_));
}

unsigned VLGuiCampaignDescriptor::saveNumber() const
{
    return path_.isSet() ? VLGuiSavedGameFiles::saveNumber(path_.pathname().view()) : 0;
}

void perWrite(PerOstream& out, const VLGuiCampaignDescriptor& descriptor)
{
    out << descriptor.timePoint_ << descriptor.name_ << descriptor.path_ << descriptor.retry_;
}

// The order must match perWrite. Reading stops at the first failure without rolling back: fields
// read before it keep their new values, and those after it keep their old ones.
void perRead(PerIstream& in, VLGuiCampaignDescriptor& descriptor)
{
    in >> descriptor.timePoint_;
    if (in.failed())
        return;
    in >> descriptor.name_;
    if (in.failed())
        return;
    in >> descriptor.path_;
    if (in.failed())
        return;
    in >> descriptor.retry_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignDescriptor& descriptor)
{
    baseWriteDebugStart(out, "VLGuiCampaignDescriptor", &descriptor);
    const VLGuiTimePoint::FileTime& time = descriptor.timePoint_.fileTime();
    out << "time " << time.high << ":" << time.low << " name \"" << descriptor.name_.c_str() << "\" path "
        << descriptor.path_ << (descriptor.retry_ ? " retry" : "") << std::endl;
    baseWriteDebugEnd(out, "VLGuiCampaignDescriptor", &descriptor);
    return out;
}
