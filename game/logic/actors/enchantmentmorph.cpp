/*
 * Turns the victim into the target's form and back by handing class names to the mobile actor.
 * Both names are captured at construction, so the later steps need no target. The end can come
 * from the clock, the victim's death or a target that is the local wizard. hasExpired may put the
 * end off by setting a flag, which update watches until the stare is gone.
 */
#include "game/logic/actors/enchantmentmorph.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

VLLogActorEnchantmentMorphI::VLLogActorEnchantmentMorphI(std::int32_t spellIndex, VLLogActor* pTarget,
                                                         VLLogActor* pVictim)
    : VLLogActorEnchantmentI(spellIndex, pVictim)
{
    // Taken now, before apply changes the form, because remove needs it for the way back. Without
    // a victim the name stays empty.
    if (pVictim)
        ownClassName_ = pVictim->physicalClassName();
    if (pTarget)
    {
        // A target without an entity leaves the model name empty, yet its id and the local wizard
        // flag are still recorded.
        if (pTarget->hasEntity())
            targetModelName_ = pTarget->pEntity()->name().text();
        targetId_ = pTarget->clientData();
        targetIsLocalWizard_ = pTarget->isLocalPlayerWizard();
    }
}

// Serves both directions, so the change back uses the same delay and fade as the change there. A
// victim that is not mobile is skipped.
void VLLogActorEnchantmentMorphI::morphInto(const string& className)
{
    if (VLLogMobileActor* pMobile = mobileVictim())
        pMobile->morphTo(std::string_view(className.c_str()), doubleTunable("premorphdelay"),
                         doubleTunable("fadeanimduration"), true, true);
}

void VLLogActorEnchantmentMorphI::apply()
{
    // Neither effect nor form change happens here; update sees the same flag and removes the
    // morph.
    if (targetIsLocalWizard_)
        return;
    if (VLLogActor* pVictim = victim(); pVictim && pVictim->hasEntity())
    {
        const string effect = stringTunable("effectname");
        const string animation = stringTunable("animationname");
        // An empty name skips only the effect; the form change below still takes place.
        if (!effect.empty())
            pVictim->attachEffect(std::string_view(effect.c_str()), std::string_view(animation.c_str()), 0, 0.0f, 1,
                                  true, false);
    }
    morphInto(targetModelName_);
}

void VLLogActorEnchantmentMorphI::remove()
{
    morphInto(ownClassName_);
}

// Reports the end only when the time is up and no stare holds the victim. Otherwise it notes the
// missed end in expiryPending_, which is mutable because this method is const.
bool VLLogActorEnchantmentMorphI::hasExpired() const
{
    if (!VLLogActorEnchantmentI::hasExpired())
        return false;
    const VLLogActor* pVictim = victim();
    if (!pVictim || !pVictim->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE))
        return true;
    expiryPending_ = true;
    return false;
}

void VLLogActorEnchantmentMorphI::update()
{
    VLLogActorEnchantmentI::update();
    VLLogActor* pVictim = victim();
    if (!pVictim)
        return;
    // Two ways out: a local wizard target with no end pending goes at once, while a pending end
    // waits for the stare to go, whatever the target is.
    if ((!expiryPending_ && targetIsLocalWizard_) ||
        (expiryPending_ && !pVictim->hasEnchantment(VLLogEnchantmentCode::GORGON_STARE)))
        pVictim->removeEnchantment(VLLogEnchantmentCode::MORPH, false);
}

// Returns true on each path, so this morph stays and takes what it needs from the new one.
// ownClassName_ is left alone: after a change to A and then B, the way back is still the class
// recorded first.
bool VLLogActorEnchantmentMorphI::absorb(VLLogActorEnchantmentI* pNew)
{
    const auto* pMorph = dynamic_cast<const VLLogActorEnchantmentMorphI*>(pNew);
    if (!pMorph)
        return true;
    if (pMorph->targetIsLocalWizard_)
    {
        targetIsLocalWizard_ = true;
        // The flag alone does nothing until update runs, so one is scheduled with no delay.
        if (VLLogActor* pVictim = victim())
            VLLogActorEvent::schedule(0.0, pVictim, UPDATE_ENCHANTMENTS);
        return true;
    }
    morphInto(pMorph->targetModelName_);
    resetExpiry();
    return true;
}

void VLLogActorEnchantmentMorphI::onVictimDeath()
{
    if (VLLogActor* pVictim = victim())
        pVictim->removeEnchantment(VLLogEnchantmentCode::MORPH, false);
}

void VLLogActorEnchantmentMorphI::announce()
{
    // Both world ids travel as 16 bits and must not exceed 65535 to arrive whole.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && victim())
        pBroker->sendAddMorph(static_cast<std::uint16_t>(victim()->clientData()), static_cast<std::int32_t>(code()),
                              static_cast<std::uint32_t>(spellIndex()), static_cast<std::uint16_t>(targetId_));
}

// perRead takes the fields in this same order, so a change here needs the same change there.
void perWrite(PerOstream& out, const VLLogActorEnchantmentMorphI& morph)
{
    out << static_cast<const VLLogActorEnchantmentI&>(morph);
    perWriteRaw(out, morph.ownClassName_);
    perWriteRaw(out, morph.targetModelName_);
    out << morph.targetIsLocalWizard_ << morph.expiryPending_;
}

void perRead(PerIstream& in, VLLogActorEnchantmentMorphI& morph)
{
    in >> static_cast<VLLogActorEnchantmentI&>(morph);
    perReadRaw(in, morph.ownClassName_);
    perReadRaw(in, morph.targetModelName_);
    bool pending = false;
    in >> morph.targetIsLocalWizard_ >> pending;
    morph.expiryPending_ = pending;
}
