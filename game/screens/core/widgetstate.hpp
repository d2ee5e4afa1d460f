#pragma once
// The states a game widget shows, and the playing of a widget model's named animations: a
// widget's model reacts to focus, execution, dragging and the like through animations named after
// the state ("On_Idle", "On_Focus", ...) in its model file; a model without them stays still.

#include <cstdint>
#include <iosfwd>
#include <string_view>

class W4dEntity;

enum class VLGuiWidgetState : std::int32_t
{
    ON_IDLE = 0,
    ON_FOCUS = 1,
    ON_DISABLE = 2,
    ON_EXECUTE = 3,
    ON_DRAG = 4,
    ON_ACTIVE = 5,
    ON_INACTIVE = 6
};

inline constexpr std::int32_t vlGuiWidgetStateCount = 7;

// "On_Idle" for 0 and so on; the empty text for a value outside the seven.
const char* vlGuiWidgetStateName(VLGuiWidgetState state);

// When the entity's animation table holds an animation of that name (any case): the entity's
// plans of animation id 0 are removed and the animation plays from time 0.0, repeating without
// end, as animation id 0. Otherwise nothing happens.
void playNamedAnimation(W4dEntity* pEntity, std::string_view name);
void playWidgetStateAnimation(W4dEntity* pEntity, VLGuiWidgetState state);

// 1: the animation id of the plans that dragged objects, several icons and the portmanteau's
// ingredients queue and clear on their entities.
std::uint32_t alwaysTrue();

std::ostream& operator<<(std::ostream& out, VLGuiWidgetState state);
