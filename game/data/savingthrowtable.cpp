/*
 * Keeps a base percentage for each saving throw key and rolls against it with a modifier. set()
 * hashes or converts the name through vlPhysKey, and lookups take the finished key.
 */
#include "game/data/savingthrowtable.hpp"

#include "base/debugprint.hpp"
#include "maths/basicrandom.hpp"

#include <ostream>

VLPhysSavingThrowTable& VLPhysSavingThrowTable::instance()
{
    static VLPhysSavingThrowTable table;
    return table;
}

void VLPhysSavingThrowTable::set(std::string_view name, std::int32_t basePercentage)
{
    // Setting a name again replaces its percentage.
    bases_[vlPhysKey(name)] = basePercentage;
}

std::int32_t VLPhysSavingThrowTable::value(VLPhysKey key) const
{
    const auto it = bases_.find(key);
    return it == bases_.end() ? 0 : it->second;
}

bool VLPhysSavingThrowTable::roll(VLPhysKey key, std::int32_t modifier)
{
    const auto it = bases_.find(key);
    // An unknown key fails whatever the modifier, and no random number is drawn.
    if (it == bases_.end())
        return false;
    static MexBasicRandom generator;
    // Cut to a whole number from 0 to 99 for draws below range(). With base 30 and modifier 20 the
    // throw succeeds for 0 to 49. A sum of 0 or less cannot succeed.
    const std::int32_t p = static_cast<std::int32_t>(100.0 * generator.next() / MexBasicRandom::range());
    // Added in 64 bits so that a large base and modifier cannot overflow.
    return static_cast<std::int64_t>(p) < static_cast<std::int64_t>(it->second) + modifier;
}

void VLPhysSavingThrowTable::clear()
{
    bases_.clear();
}

std::ostream& operator<<(std::ostream& out, const VLPhysSavingThrowTable& table)
{
    baseWriteDebugStart(out, "VLPhysSavingThrowTable", &table);
    for (const auto& [key, base] : table.bases_)
        out << key << " " << base << std::endl;
    baseWriteDebugEnd(out, "VLPhysSavingThrowTable", &table);
    return out;
}
