// The saved forms of the wizard and its body.

#include "game/logic/spells/wizard.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "persistence/persistence.hpp"

#include <cmath>

void perWrite(PerOstream& out, const VLLogWizardImpl& impl)
{
    out << impl.mana_ << impl.pWizard_ << impl.pCharacter_ << impl.aiStateName_ << impl.nextSummonTime_
        << impl.regenerationStamp_;
}

void perRead(PerIstream& in, VLLogWizardImpl& impl)
{
    in >> impl.mana_;
    perReadLinkPointer(in, impl.pWizard_);
    // The cast of characters comes before the world and owns the character: only its id may come
    // here, never an object that nothing would own.
    perReadLinkPointer(in, impl.pCharacter_);
    in >> impl.aiStateName_ >> impl.nextSummonTime_ >> impl.regenerationStamp_;
    if (in.failed())
        return;
    if (!std::isfinite(impl.mana_) || !std::isfinite(impl.nextSummonTime_) || !std::isfinite(impl.regenerationStamp_))
    {
        in.fail("a saved wizard's mana or times are not finite");
        return;
    }
    if (!impl.pWizard_ || !impl.pCharacter_)
    {
        in.fail("a saved wizard's body has no wizard or no character");
        return;
    }
    impl.buildSpellBook();
}

void perWrite(PerOstream& out, const VLLogWizard& wizard)
{
    out << static_cast<const VLLogMobileActor&>(wizard) << static_cast<const VLLogWizardImpl*>(wizard.pImpl_);
}

void perRead(PerIstream& in, VLLogWizard& wizard)
{
    in >> static_cast<VLLogMobileActor&>(wizard);
    if (in.failed())
        return;
    perReadOwnedPointer(in, wizard.pImpl_);
    if (in.failed())
        return;
    if (!wizard.pImpl_ || wizard.pImpl_->pWizard_ != &wizard)
    {
        in.fail("a saved wizard's body belongs to another wizard");
        return;
    }
    // The wizard is found again for its after-load fix-up when it rejoins the world.
    VLLogCharacterData& character = *wizard.pImpl_->pCharacter_;
    if (character.hasWizard() && &character.wizard() != &wizard)
        character.unlinkWizard();
    character.linkWizard(&wizard);
    VLLogPersistence::instance().registerWizard(&wizard);
}
