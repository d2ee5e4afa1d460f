#pragma once
// The readers of the class blocks of "data/parmdata.dat": the frame every class block shares,
// the keywords common to all kinds, the keywords of each kind and the nested blocks (flying,
// saving_throw_modifiers, flames, special abilities). Each starts on the block's class line and
// stops on its "}" line or on the line that failed; nothing is reported here.

#include "containers/string.hpp"
#include "game/data/objectdata.hpp"

#include <functional>
#include <memory>
#include <string_view>

class UtlLineTokeniser;
class VLPhysMobileObjectData;

enum class VLPhysClassKind
{
    MOBILE,
    WIZARD,
    IMMOBILE
};

// What a class block reads besides its own lines: the parser's defaults and its registry.
struct VLPhysClassContext
{
    std::function<bool(std::string_view)> isRegisteredClass;
    // Told of each "weapon" line with the weapon's name while the tokeniser is on that line.
    std::function<void(const UtlLineTokeniser&, std::string_view)> weaponNamed;
    string defaultBloodspurt = "bloodspurt";
    float defaultUphillSpeedFactor = 1.0f;
    float defaultDownhillSpeedFactor = 1.0f;
};

// The class of the current class line with its statistics; null when a line failed.
std::unique_ptr<VLPhysObjectData> vlPhysReadClassBlock(UtlLineTokeniser& tokeniser, VLPhysClassKind kind,
                                                       const string& name, const VLPhysClassContext& context,
                                                       VLPhysClassStatistics* pStatistics);

// The nested blocks, each called on its keyword line; true on failure.
bool vlPhysReadFlierBlock(UtlLineTokeniser& tokeniser, VLPhysMobileObjectData& data);
bool vlPhysReadSavingThrowModifiers(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data);
bool vlPhysReadFlames(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data);
bool vlPhysReadSpecialAbility(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data, std::int32_t kind);
