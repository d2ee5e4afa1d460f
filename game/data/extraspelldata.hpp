#pragma once
// The tuning values of spells that have no keyword of their own, by name key and type, from an
// "extraspelldata" block of a spell entry in "data/spells.dat":
//     extraspelldata
//     {
//     double timetocentre 2.5
//     int numcircuits 3
//     bool stickyblobs yes
//     string impactentity tornado_hit
//     }
// A typed line has three items; others are passed over. Each map keeps the first value of a
// name; one name may have a value of each type.

#include "containers/string.hpp"
#include "game/data/key.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class UtlLineTokeniser;

class VLPhysExtraSpellData
{
public:
    // Reads from the "extraspelldata" line that is current to its "}" (or the end of the input).
    explicit VLPhysExtraSpellData(UtlLineTokeniser& tokeniser);

    bool hasBool(VLPhysKey key) const { return bools_.count(key) != 0; }
    bool hasInt(VLPhysKey key) const { return ints_.count(key) != 0; }
    bool hasDouble(VLPhysKey key) const { return doubles_.count(key) != 0; }
    bool hasString(VLPhysKey key) const { return strings_.count(key) != 0; }
    // False, 0, 0.0 and the empty string for a key the block did not give.
    bool boolValue(VLPhysKey key) const;
    std::int32_t intValue(VLPhysKey key) const;
    double doubleValue(VLPhysKey key) const;
    const string& stringValue(VLPhysKey key) const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysExtraSpellData& data);

private:
    std::map<VLPhysKey, bool> bools_;
    std::map<VLPhysKey, std::int32_t> ints_;
    std::map<VLPhysKey, double> doubles_;
    std::map<VLPhysKey, string> strings_;
};
