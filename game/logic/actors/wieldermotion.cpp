/*
 * Gives callers that hold a plain actor its motion mode, the mode to save and its navigation body,
 * with 0 or null for an actor that is not a mobile actor.
 */
#include "game/logic/actors/impl/wieldermotion.hpp"

#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"

#include "navigation/mobileactor.hpp"

namespace
{
// Actors of a mobile type that are not mobile actors (tests' own) have no navigation body.
const VLLogMobileActor* asMobile(const VLLogActor& actor)
{
    // The cast yields null when the actor reports a mobile type but is of another class, so
    // callers test the pointer and not isMobile.
    return actor.isMobile() ? dynamic_cast<const VLLogMobileActor*>(&actor) : nullptr;
}
} // namespace

std::int32_t vlLogMotionModeOf(const VLLogActor& actor)
{
    const VLLogMobileActor* pMobile = asMobile(actor);
    return pMobile ? static_cast<std::int32_t>(pMobile->navActor().motionMode()) : 0;
}

std::int32_t vlLogMotionModeForSaving(const VLLogActor& actor)
{
    const VLLogMobileActor* pMobile = asMobile(actor);
    return pMobile ? pMobile->mobileImpl().heldMotionModeForSaving() : 0;
}

NavMobileActor* vlLogNavigationBodyOf(VLLogActor& actor)
{
    const VLLogMobileActor* pMobile = asMobile(actor);
    return pMobile ? &pMobile->navActor() : nullptr;
}
