#pragma once
// VLLogActorEnchantmentMorphI (code 9): a wizard takes the form of another creature for a while.
// The victim is the wizard; the form is the class named by the target's entity, the way back the
// wizard's own class. A morph onto the local player's wizard never changes the form and is
// removed (broadcast) at the next update. A morph does not run out while its bearer is stone:
// it ends at the first update after the stare has gone. A second morph changes the form again and
// restarts the duration; only one stays. A dying wizard returns to its own form first.
//
// Tunables from the spell's extra data: "premorphdelay" and "fadeanimduration" (seconds, for the
// change of form), "effectname" and "animationname" (the one-shot model shown when it starts).
//
// Announced as type 42 with the target's world id. Saved under its class name: the base's
// fields, the own and the target's class names (each a raw 4-byte length and its characters),
// the local-wizard and pending-expiry flags ("bool" each); the target's world id is not saved.

#include "game/logic/actors/enchantment.hpp"

#include "containers/string.hpp"

#include <cstdint>

class VLLogActorEnchantmentMorphI : public VLLogActorEnchantmentI
{
public:
    // The form is taken from the target's entity name; whether the target is the local player's
    // wizard is decided on each machine here.
    VLLogActorEnchantmentMorphI(std::int32_t spellIndex, VLLogActor* pTarget, VLLogActor* pVictim);
    VL_LOG_ENCHANTMENT_PERSISTENCE(VLLogActorEnchantmentMorphI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::MORPH; }
    void update() override;
    bool absorb(VLLogActorEnchantmentI* pNew) override;
    bool hasExpired() const override;
    void onVictimDeath() override;
    // Type 42 with the target's world id.
    void announce() override;
    void apply() override;
    void remove() override;

    const string& ownClassName() const { return ownClassName_; }
    const string& targetModelName() const { return targetModelName_; }
    std::uint32_t targetId() const { return targetId_; }
    bool targetIsLocalWizard() const { return targetIsLocalWizard_; }
    bool expiryPending() const { return expiryPending_; }

    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentMorphI& morph);
    friend void perRead(PerIstream& in, VLLogActorEnchantmentMorphI& morph);

private:
    void morphInto(const string& className);

    string ownClassName_;
    string targetModelName_;
    // Not saved.
    std::uint32_t targetId_ = 0;
    bool targetIsLocalWizard_ = false;
    mutable bool expiryPending_ = false;
};
