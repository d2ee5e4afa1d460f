// The use of a usable immobile actor: the variable's next value, the lock, the "use" animation.

#include "game/logic/actors/immobileactor.hpp"

#include "game/logic/actors/impl/immobileactorimpl.hpp"
#include "game/logic/scenario/helpers.hpp"

#include "game/data/classdata.hpp"
#include "game/data/entityplans.hpp"
#include "simulation/metavariable.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

namespace
{
// 0 gives 1, 1 gives 0, 2 (a use tried while locked) gives 1.
std::int32_t nextUseValue(std::int32_t value)
{
    return value == 1 ? 0 : 1;
}
} // namespace

void VLLogImmobileActor::use()
{
    VLLogImmobileActorImpl& impl = *pImmobileImpl_;
    std::int32_t value = impl.pVariable_ ? nextUseValue(impl.pVariable_->value()) : 0;
    if (impl.locked_)
        value = 2;
    else
    {
        W4dEntity& body = *pEntity();
        W4dEntityAnimation* pUse = nullptr;
        if (body.hasAnimations())
            findEntityPlan(body, "use", &pUse);
        if (pUse)
            pUse->play(&body, worldTimeNow(), 1, 0);
    }
    if (impl.pVariable_)
        impl.pVariable_->value(value);
}
