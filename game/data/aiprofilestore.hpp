#pragma once
// The AI profiles of "data/AIProfiles.dat", in file order. Every line that starts with
// "profile" opens a profile block; other top-level lines are passed over. "<" and ">" always
// stand as tokens of their own, so "hp_ratio<0.5" reads as a condition. No default profile is
// made.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <iosfwd>
#include <string_view>

class VLPhysAIProfile;

class VLPhysAIProfileStore
{
public:
    // The profiles of "data/AIProfiles.dat", read on the first call.
    static VLPhysAIProfileStore& instance();

    // Reads the given file.
    explicit VLPhysAIProfileStore(const SysPathName& path);
    ~VLPhysAIProfileStore();

    VLPhysAIProfileStore(const VLPhysAIProfileStore&) = delete;
    VLPhysAIProfileStore& operator=(const VLPhysAIProfileStore&) = delete;

    // Names compare exactly (profile names are stored lower case).
    bool contains(std::string_view name) const;
    // The first profile of that name; null when there is none.
    const VLPhysAIProfile* profile(std::string_view name) const;
    // A profile marked for quick battles, picked at random; empty when none is marked.
    string randomQuickbattleProfileName() const;

    const ctl_pvector<VLPhysAIProfile>& profiles() const { return profiles_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysAIProfileStore& store);

private:
    // Owned: deleted with the store.
    ctl_pvector<VLPhysAIProfile> profiles_;
};
