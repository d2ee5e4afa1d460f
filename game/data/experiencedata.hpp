#pragma once
// The promotion numbers of creatures from "data/experience.dat": the experience points at which
// a creature becomes a chief and a lord, and the points credited for a kill. Without the file
// they are 100, 200 and 50.
//     experience
//     {
//     epsrequiredforchief 100
//     epsrequiredforlord 200
//     standardkillbonus 50
//     }
// Several experience blocks are read in turn; a keyword a block leaves out keeps its value.

#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class VLPhysExperienceDataImpl;

class VLPhysExperienceData
{
public:
    static VLPhysExperienceData& instance();

    std::int32_t epsRequiredForChief() const;
    std::int32_t epsRequiredForLord() const;
    std::int32_t standardKillBonus() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysExperienceData& data);

private:
    VLPhysExperienceData();
    VLPhysExperienceDataImpl* pImpl_;
};

class VLPhysExperienceDataImpl
{
public:
    // The numbers of "data/experience.dat", read on the first call.
    static VLPhysExperienceDataImpl& instance();

    // The defaults, then the given file.
    explicit VLPhysExperienceDataImpl(const SysPathName& path);

    // Reads the file again over the current values (the defaults are not restored first).
    void reload();

    std::int32_t epsRequiredForChief() const { return epsRequiredForChief_; }
    std::int32_t epsRequiredForLord() const { return epsRequiredForLord_; }
    std::int32_t standardKillBonus() const { return standardKillBonus_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysExperienceDataImpl& impl);

private:
    void read();

    SysPathName path_;
    std::int32_t epsRequiredForChief_ = 100;
    std::int32_t epsRequiredForLord_ = 200;
    std::int32_t standardKillBonus_ = 50;
};
