/*
 * Keeps the option in one function-local optional that is filled from the registry on the first
 * query and answers later queries without another read.
 */
#include "game/logic/actors/scoringoption.hpp"

#include "system/registry.hpp"

#include <optional>

namespace
{
std::optional<int>& keptOption()
{
    static std::optional<int> option;
    return option;
}

int readSetting()
{
    const std::uint32_t value =
        SysRegistry::instance().queryIntegerValue("options", "scoring system", SysRegistry::CURRENT_USER);
    return value == 1 ? 1 : 0;
}
} // namespace

int scoringSystemOption()
{
    // Bound by reference, so the assignment below fills the static itself.
    std::optional<int>& option = keptOption();
    if (!option)
        option = readSetting();
    return *option;
}

void setScoringSystemOption(int option)
{
    scoringSystemOption();
    keptOption() = option;
}

int reloadScoringSystemOption()
{
    keptOption().reset();
    return scoringSystemOption();
}
