/*
 * Looks up an animation by name, answering false when the entity has no animations, its table is
 * unset or the name is not found.
 */
#include "navigation/locomotionanimator.hpp"

#include "world/animationtable.hpp"
#include "world/entity.hpp"

NavLocomotionAnimator::~NavLocomotionAnimator() = default;

bool navFindAnimation(W4dEntity& entity, std::string_view name, W4dEntityAnimation** ppAnimation)
{
    if (!entity.hasAnimations())
        return false;
    const W4dEntity::AnimationTablePtr& table = *entity.animations();
    return table.isSet() && table->animation(name, ppAnimation);
}
