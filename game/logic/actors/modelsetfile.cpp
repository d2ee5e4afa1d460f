/*
 * Finds the pre-built set file that goes with a model. The path text selects an option id, the
 * option gives a choice number, and that number indexes setNames to form the new extension.
 */
#include "game/logic/actors/modelsetfile.hpp"

#include "game/logic/scenario/options.hpp"

#include "system/pathname.hpp"

#include <string>

namespace
{
constexpr const char* setNames[modelSetNameCount] = {"mesh_set_low", "mesh_set_high", "skinned_set_low",
                                                     "skinned_set_high"};
} // namespace

const char* modelSetName(std::size_t choice)
{
    return choice < modelSetNameCount ? setNames[choice] : nullptr;
}

int modelSetOptionId(const SysPathName& modelPath)
{
    const std::string_view text(modelPath.pathname().c_str(), modelPath.pathname().size());
    // The order of the tests decides: a path holding both "actors" and "visualfx" gives 8.
    if (text.find("actors") != std::string_view::npos)
        return 8;
    if (text.find("visualfx") != std::string_view::npos)
        return 9;
    return 10;
}

int modelSetChoice(int optionId)
{
    return VLLogOptions::instance().stringValue(optionId);
}

void modelSetFileName(SysPathName* pModelSetFile, const SysPathName& modelPath)
{
    modelSetFileName(pModelSetFile, modelPath, modelSetChoice(modelSetOptionId(modelPath)));
}

void modelSetFileName(SysPathName* pModelSetFile, const SysPathName& modelPath, int choice)
{
    // A choice of -1 or 4 gives null here, so the first name is used.
    const char* pName = choice >= 0 ? modelSetName(static_cast<std::size_t>(choice)) : nullptr;
    *pModelSetFile = modelPath;
    pModelSetFile->setExtension(std::string(pName ? pName : setNames[0]) + ".bin");
}
