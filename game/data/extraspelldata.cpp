/*
 * Sorts the typed lines of a block into four maps, one for each value type, and answers lookups
 * from them. The constructor does all the filling; the getters and the debug print only read. A
 * getter gives the same result for a missing key as for a stored false, 0 or empty string, so a
 * caller that must tell them apart asks the has methods first.
 */
#include "game/data/extraspelldata.hpp"

#include "base/debugprint.hpp"
#include "game/data/textvalues.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

VLPhysExtraSpellData::VLPhysExtraSpellData(UtlLineTokeniser& tokeniser)
{
    // The opening line and a lone "{" fail the three-item test and are stepped over. The loop
    // stops with the "}" still current, so moving past it is left to the caller.
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const auto& tokens = tokeniser.tokens();
        if (tokens.size() != 3)
            continue;
        const VLPhysKey key = vlPhysKey(tokens[1]);
        const string& value = tokens[2];
        if (tokens[0] == "bool")
        {
            const string word = vlPhysLowerCased(value);
            // Any other word is read as a number, so "2" is true and "0" is false.
            const bool truth = word == "true" || word == "yes" ? true
                               : word == "false" || word == "no" ? false
                                                                 : vlPhysLeadingInt(value) != 0;
            bools_.emplace(key, truth);
        }
        else if (tokens[0] == "int")
            ints_.emplace(key, vlPhysLeadingInt(value));
        else if (tokens[0] == "double")
            doubles_.emplace(key, vlPhysLeadingDouble(value));
        else if (tokens[0] == "string")
            strings_.emplace(key, value);
    }
}

bool VLPhysExtraSpellData::boolValue(VLPhysKey key) const
{
    const auto it = bools_.find(key);
    return it != bools_.end() && it->second;
}

std::int32_t VLPhysExtraSpellData::intValue(VLPhysKey key) const
{
    const auto it = ints_.find(key);
    return it == ints_.end() ? 0 : it->second;
}

double VLPhysExtraSpellData::doubleValue(VLPhysKey key) const
{
    const auto it = doubles_.find(key);
    return it == doubles_.end() ? 0.0 : it->second;
}

const string& VLPhysExtraSpellData::stringValue(VLPhysKey key) const
{
    // Static because the getter returns a reference, which must outlive the call.
    static const string empty;
    const auto it = strings_.find(key);
    return it == strings_.end() ? empty : it->second;
}

std::ostream& operator<<(std::ostream& out, const VLPhysExtraSpellData& data)
{
    baseWriteDebugStart(out, "VLPhysExtraSpellData", &data);
    for (const auto& [key, value] : data.bools_)
        out << "bool " << key << " " << value << std::endl;
    for (const auto& [key, value] : data.ints_)
        out << "int " << key << " " << value << std::endl;
    for (const auto& [key, value] : data.doubles_)
        out << "double " << key << " " << value << std::endl;
    for (const auto& [key, value] : data.strings_)
        out << "string " << key << " " << value << std::endl;
    baseWriteDebugEnd(out, "VLPhysExtraSpellData", &data);
    return out;
}
