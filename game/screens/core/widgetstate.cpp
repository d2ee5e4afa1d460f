/*
 * Maps widget states to animation names and plays them on an entity. A state goes through the name
 * table to playNamedAnimation, which looks the name up before it clears the running plans, so an
 * unknown name leaves the current animation alone.
 */
#include "game/screens/core/widgetstate.hpp"

#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <array>
#include <limits>
#include <ostream>

namespace
{
// Indexed by the enum's value, so the order must follow VLGuiWidgetState; raising the count
// without adding a name here would leave a null pointer at the end.
constexpr std::array<const char*, vlGuiWidgetStateCount> STATE_NAMES{
    "On_Idle", "On_Focus", "On_Disable", "On_Execute", "On_Drag", "On_Active", "On_Inactive"};

// Repetition count -1: for ever.
constexpr std::uint32_t REPEAT_FOR_EVER = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t STATE_ANIMATION_ID = 0;
} // namespace

const char* vlGuiWidgetStateName(VLGuiWidgetState state)
{
    const auto index = static_cast<std::int32_t>(state);
    return index >= 0 && index < vlGuiWidgetStateCount ? STATE_NAMES[static_cast<std::size_t>(index)] : "";
}

void playNamedAnimation(W4dEntity* pEntity, std::string_view name)
{
    if (!pEntity->hasAnimations())
        return;
    W4dEntityAnimation* pAnimation = nullptr;
    if (!(*pEntity->animations())->animation(name, &pAnimation))
        return;
    pEntity->clearAnimation(STATE_ANIMATION_ID);
    pAnimation->play(pEntity, 0.0, REPEAT_FOR_EVER, STATE_ANIMATION_ID);
}

void playWidgetStateAnimation(W4dEntity* pEntity, VLGuiWidgetState state)
{
    const std::string_view name = vlGuiWidgetStateName(state);
    if (!name.empty())
        playNamedAnimation(pEntity, name);
}

std::uint32_t alwaysTrue()
{
    return 1;
}

std::ostream& operator<<(std::ostream& out, VLGuiWidgetState state)
{
    const std::string_view name = vlGuiWidgetStateName(state);
    // A value outside the table prints as its number: 9 gives "VLGuiWidgetState(9)".
    if (name.empty())
        return out << "VLGuiWidgetState(" << static_cast<std::int32_t>(state) << ")";
    return out << name;
}
