#pragma once
// VLGuiCampaignDescriptor: what the saved-game store knows of one saved game: its time point, the
// name the player gave it (empty for retry saves), the path of its file and whether it is a retry
// save. A new descriptor has an unset time point, an empty name, an unset path and the flag clear.
//
// Persistent under "VLGuiCampaignDescriptor": the time point, the name, the path and the flag, each
// an object in place.

#include "game/screens/core/timepoint.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <functional>
#include <iosfwd>
#include <memory>

class VLGuiCampaignDescriptor
{
public:
    // Whether a save number is held elsewhere (by another descriptor of the store or the campaign).
    using NumberTaken = std::function<bool(unsigned)>;

    VLGuiCampaignDescriptor();
    VLGuiCampaignDescriptor(const VLGuiCampaignDescriptor& other);
    VLGuiCampaignDescriptor& operator=(const VLGuiCampaignDescriptor& other);
    ~VLGuiCampaignDescriptor();

    // Assigns the name and at once draws a new file name into the path (makeSaveFileName); false,
    // with the path unset, when no file name is free.
    bool setName(const string& name, const NumberTaken& taken = {});
    // Draws "savedgames/savN.cpn" with N from 10001 to 99996, refusing a number while a file of it
    // exists or taken holds it; after 1,000 refusals the first free number from 10001 up is taken.
    bool makeSaveFileName(const NumberTaken& taken = {});

    // The current local time.
    void setTimeToNow();
    void setTimePoint(const VLGuiTimePoint& timePoint);
    void setRetry(bool retry);
    bool isRetry() const;

    std::unique_ptr<VLGuiCampaignDescriptor> clone() const;

    const VLGuiTimePoint& timePoint() const;
    const string& name() const;
    const SysPathName& path() const;
    // The path is set, of the store's one accepted form, and names a regular file.
    bool fileExists() const;
    // The save number of the path; 0 when it is not of the accepted form.
    unsigned saveNumber() const;

    static const char* perClassName() { return "VLGuiCampaignDescriptor"; }
    friend void perWrite(PerOstream& out, const VLGuiCampaignDescriptor& descriptor);
    friend void perRead(PerIstream& in, VLGuiCampaignDescriptor& descriptor);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignDescriptor& descriptor);

private:
    VLGuiTimePoint timePoint_;
    string name_;
    SysPathName path_;
    bool retry_;
};
