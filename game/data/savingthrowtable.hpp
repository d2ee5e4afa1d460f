#pragma once
// The named saving throws: a base percentage by name key, set by the "saving_throws" block of
// "data/parmdata.dat" and by spells, rolled by spells and enchantments with a modifier. The
// table outlives reloads of the data; its random generator is made on the first roll.

#include "game/data/key.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class MexBasicRandom;

class VLPhysSavingThrowTable
{
public:
    static VLPhysSavingThrowTable& instance();

    // Replaces the base of an existing record.
    void set(std::string_view name, std::int32_t basePercentage);
    // 0 for a key without a record.
    std::int32_t value(VLPhysKey key) const;
    // False for a key without a record; otherwise draws 0 to 99 and succeeds below base + modifier.
    bool roll(VLPhysKey key, std::int32_t modifier);
    void clear();

    friend std::ostream& operator<<(std::ostream& out, const VLPhysSavingThrowTable& table);

private:
    VLPhysSavingThrowTable() = default;
    std::map<VLPhysKey, std::int32_t> bases_;
};
