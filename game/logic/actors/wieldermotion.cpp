#include "game/logic/actors/impl/wieldermotion.hpp"

#include "game/logic/actors/actor.hpp"

std::int32_t vlLogMotionModeOf(const VLLogActor&)
{
    return 0;
}

std::int32_t vlLogMotionModeForSaving(const VLLogActor&)
{
    return 0;
}

NavMobileActor* vlLogNavigationBodyOf(VLLogActor&)
{
    return nullptr;
}
