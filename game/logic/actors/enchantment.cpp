/*
 * Runs the shared life of a spell's effect on one victim. activate builds the model, lets the
 * subclass's apply change the victim, then starts the clock and tells the session; deactivate
 * takes the model away, calls remove and sends the removal. In between, resetExpiry queues events
 * for the victim, while update and hasExpired judge by world time whenever they are called. The
 * spell data are reached through a cached pointer that dataReloaded refreshes and that may be
 * null, so its users test it first. The remaining methods serve subclasses: texture overlays,
 * tunables, a repeated saving throw and session messages.
 */
#include "game/logic/actors/enchantment.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/materialoverlay.hpp"
#include "maths/transform3d.hpp"
#include "persistence/fundamental.hpp"
#include "render/material.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/entity.hpp"

#include <ostream>
#include <string>

namespace
{
// Loops that outlast any game.
constexpr std::uint32_t VICTIM_EFFECT_REPETITIONS = 9999999;
constexpr float EXPIRY_WARNING_RAISE = 0.25f;

// The actor's effect placements: 0 on top, 1 at the base, 2 half way up. A model at the location,
// or an animation of the victim itself, is placed on top.
std::int32_t placementMode(SpellEffectPlacement placement)
{
    switch (placement)
    {
    case AT_TARGET_CENTRE:
        return 2;
    case AT_TARGET_BASE:
        return 1;
    default:
        return 0;
    }
}
} // namespace

VLLogActorEnchantmentI::VLLogActorEnchantmentI(std::int32_t spellIndex, VLLogActor* pVictim)
    : spellIndex_(spellIndex), pVictim_(pVictim)
{
    // Fills the cached spell pointer at once; the registration that follows keeps it current
    // through dataReloaded.
    lookUpSpell();
    VLPhysDataParser::instance().addObserver(this);
}

// Stays without a spell and unregistered: perRead does both once the saved index has proved valid.
VLLogActorEnchantmentI::VLLogActorEnchantmentI(PerConstructor) {}

VLLogActorEnchantmentI::~VLLogActorEnchantmentI()
{
    VLPhysDataParser::instance().removeObserver(this);
    delete pVictimEffect_;
    delete pExpiryEffect_;
}

void VLLogActorEnchantmentI::lookUpSpell()
{
    // A negative index must not reach the store: cast to std::size_t, -1 would become the largest
    // possible index.
    pSpellData_ = spellIndex_ >= 0
                      ? VLPhysSpellDataStore::instance().spellData(static_cast<std::size_t>(spellIndex_))
                      : nullptr;
}

void VLLogActorEnchantmentI::dataReloaded()
{
    // Only the pointer changes. expiryTime_ keeps its value, so a new duration in the data counts
    // from the next resetExpiry on.
    lookUpSpell();
}

bool VLLogActorEnchantmentI::hasDuration() const
{
    return pSpellData_ && pSpellData_->hasVictimEffectLogicalDuration();
}

void VLLogActorEnchantmentI::update()
{
    // pExpiryEffect_ also marks that the warning is already up, so repeated calls make only one
    // model.
    if (!pSpellData_ || !pSpellData_->hasExpiryTimer() || pSpellData_->expiryAnimation().empty() ||
        pExpiryEffect_ || !pVictim_)
        return;
    // With the end at 100 and a timer of 5, the warning appears once world time is past 95.
    if (!(expiryTime_ - pSpellData_->expiryTimer() < worldTimeNow()))
        return;
    pExpiryEffect_ =
        pVictim_->attachEffectEntity(pSpellData_->expiryAnimation().c_str(), "use", 0.0,
                                     pVictim_->effectPlacement(0, EXPIRY_WARNING_RAISE, false), 0, false, 2);
}

bool VLLogActorEnchantmentI::absorb(VLLogActorEnchantmentI*)
{
    // The duration starts afresh and is not added to what is left: a spell of 30 with 4 to go has
    // 30 again, not 34.
    if (hasDuration())
        resetExpiry();
    return true;
}

bool VLLogActorEnchantmentI::hasExpired() const
{
    // Without a duration expiryTime_ has no meaning, so hasDuration is asked first. Reaching the
    // end exactly already counts as expired.
    return hasDuration() && worldTimeNow() >= expiryTime_;
}

bool VLLogActorEnchantmentI::isSameKind(const VLLogActorEnchantmentI& other) const
{
    return code() == other.code();
}

void VLLogActorEnchantmentI::printName(std::ostream& out) const
{
    if (pSpellData_)
        out << pSpellData_->name();
}

void VLLogActorEnchantmentI::onVictimDeath()
{
    if (pVictim_)
        pVictim_->playMagicResistanceEffect();
}

void VLLogActorEnchantmentI::announce()
{
    // A null broker means there is no network session, and nothing is sent.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && pVictim_)
        pBroker->sendAddEnchantment(static_cast<std::uint16_t>(pVictim_->clientData()),
                                    static_cast<std::int32_t>(code()), static_cast<std::uint32_t>(spellIndex_));
}

VLLogMobileActor* VLLogActorEnchantmentI::mobileVictim() const
{
    return dynamic_cast<VLLogMobileActor*>(pVictim_);
}

W4dEntity* VLLogActorEnchantmentI::victimEntity() const
{
    // Asked for on each call and never kept, because the victim's entity can be replaced during
    // the enchantment's life.
    return pVictim_ && pVictim_->hasEntity() ? pVictim_->pEntity() : nullptr;
}

void VLLogActorEnchantmentI::overlayVictimTexture(const char* textureName, bool environmentMap) const
{
    W4dEntity* pEntity = victimEntity();
    if (!pEntity)
        return;
    RenMaterial material{RenMaterial::Private{}};
    RenTexture texture = RenTexManager::instance().createTexture(textureName);
    if (environmentMap)
        texture.setEnvironmentMap(true);
    texture.setOneBitAlpha(true);
    material.setTexture(texture);
    applyMaterialOverlay(pEntity, material);
}

void VLLogActorEnchantmentI::removeVictimOverlay() const
{
    // Acts on the entity the victim has at this moment; one it had before is not reached.
    if (W4dEntity* pEntity = victimEntity())
        removeMaterialOverlay(pEntity);
}

void VLLogActorEnchantmentI::restoreVictimRaceColours() const
{
    if (pVictim_ && pVictim_->hasPhysicalActor())
        pVictim_->physicalActor().setRace(pVictim_->race());
}

void VLLogActorEnchantmentI::announceWithRace(std::int32_t race) const
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && pVictim_)
        pBroker->sendAddRaceEnchantment(static_cast<std::uint16_t>(pVictim_->clientData()),
                                        static_cast<std::int32_t>(code()), static_cast<std::uint32_t>(spellIndex_),
                                        race);
}

double VLLogActorEnchantmentI::doubleTunable(const char* name) const
{
    // A caller cannot tell a missing value from a stored zero.
    return pSpellData_ && pSpellData_->hasExtraSpellData()
               ? pSpellData_->extraSpellData().doubleValue(vlPhysKey(name))
               : 0.0;
}

std::int32_t VLLogActorEnchantmentI::intTunable(const char* name) const
{
    return pSpellData_ && pSpellData_->hasExtraSpellData() ? pSpellData_->extraSpellData().intValue(vlPhysKey(name))
                                                           : 0;
}

string VLLogActorEnchantmentI::stringTunable(const char* name) const
{
    return pSpellData_ && pSpellData_->hasExtraSpellData()
               ? pSpellData_->extraSpellData().stringValue(vlPhysKey(name))
               : string();
}

void VLLogActorEnchantmentI::rollVictimResistance(double period)
{
    // A local copy, because this object may be gone after removeEnchantment; no member may be read
    // after that call.
    VLLogActor* pVictim = pVictim_;
    if (!pVictim || !pSpellData_)
        return;
    const VLPhysKey key = vlPhysKey(pSpellData_->name());
    // Only a failed throw is remembered, so this ends the call while the last failure still holds.
    // The key comes from the spell's name, so enchantments of the same spell share the result.
    if (pVictim->savingThrowStillValid(key))
        return;
    if (VLPhysSavingThrowTable::instance().roll(key, pVictim->physicalData().savingThrowModifier(key)))
    {
        // The collection deletes this enchantment once its walk is over: the victim stays.
        pVictim->removeEnchantment(code(), false);
        pVictim->playMagicResistanceEffect();
    }
    else
        pVictim->rememberSavingThrow(key, period);
}

void VLLogActorEnchantmentI::activate(bool noBroadcast)
{
    // The model is there before apply runs, so a subclass's apply can replace it through
    // attachVictimEffect.
    createVictimEffect();
    apply();
    // Set only after apply: during apply, isActive still answers false.
    active_ = true;
    if (hasDuration())
        resetExpiry();
    if (!noBroadcast)
        announce();
}

void VLLogActorEnchantmentI::deactivate(bool noBroadcast)
{
    delete pVictimEffect_;
    pVictimEffect_ = nullptr;
    // remove is virtual and must run here, not in the base destructor, where the subclass part no
    // longer exists. active_ is still true while it runs.
    remove();
    active_ = false;
    if (!noBroadcast)
        broadcastRemoval();
    delete pExpiryEffect_;
    pExpiryEffect_ = nullptr;
}

void VLLogActorEnchantmentI::deleteModels()
{
    // The effect on the victim and active_ stay as they are, so deactivate can still follow; the
    // nulled pointers keep it from deleting the models twice.
    delete pVictimEffect_;
    pVictimEffect_ = nullptr;
    delete pExpiryEffect_;
    pExpiryEffect_ = nullptr;
}

void VLLogActorEnchantmentI::broadcastRemoval()
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && pVictim_)
        pBroker->sendRemoveEnchantment(static_cast<std::uint16_t>(pVictim_->clientData()),
                                       static_cast<std::int32_t>(code()));
}

void VLLogActorEnchantmentI::resetExpiry()
{
    if (!hasDuration())
        return;
    // Rounded to float precision once, so that the end time and both events use the same value.
    const double duration = static_cast<float>(pSpellData_->victimEffectLogicalDuration());
    expiryTime_ = worldTimeNow() + duration;
    // Events of an earlier call are not withdrawn here. When they run, hasExpired and update
    // compare with the new expiryTime_, so an old event does not end a renewed enchantment. With a
    // duration of 20 and a timer of 5, events come after 15 and 20.
    VLLogActorEvent::schedule(duration, pVictim_, UPDATE_ENCHANTMENTS);
    if (pSpellData_->hasExpiryTimer())
        VLLogActorEvent::schedule(duration - pSpellData_->expiryTimer(), pVictim_, UPDATE_ENCHANTMENTS);
}

void VLLogActorEnchantmentI::createVictimEffect()
{
    if (pSpellData_ && pSpellData_->hasVictimSucceededEffect())
    {
        const VLPhysEnhancedSpellEffectData& effect = pSpellData_->victimSucceededEffect();
        attachVictimEffect(effect.effectName().c_str(), effect.animationName().c_str());
    }
}

void VLLogActorEnchantmentI::attachVictimEffect(std::string_view modelName, std::string_view animationName)
{
    // The old model goes first, even if the spell then turns out to give no effect to put in its
    // place.
    delete pVictimEffect_;
    pVictimEffect_ = nullptr;
    if (!pSpellData_ || !pSpellData_->hasVictimSucceededEffect() || !pVictim_)
        return;
    const VLPhysEnhancedSpellEffectData& effect = pSpellData_->victimSucceededEffect();
    pVictimEffect_ = pVictim_->attachEffect(modelName, animationName, placementMode(effect.placement()),
                                            effect.zShift(), VICTIM_EFFECT_REPETITIONS, !effect.facesCamera(), true);
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentI& enchantment)
{
    // The order of the fields is the saved form; perRead must take them in the same order.
    out << enchantment.spellIndex_ << enchantment.pVictim_ << enchantment.active_ << enchantment.expiryTime_;
}

void perRead(PerIstream& in, VLLogActorEnchantmentI& enchantment)
{
    in >> enchantment.spellIndex_;
    // Read as a link, since the victim belongs to others and is not created or owned here.
    perReadLinkPointer(in, enchantment.pVictim_);
    in >> enchantment.active_ >> enchantment.expiryTime_;
    if (in.failed())
        return;
    enchantment.lookUpSpell();
    // This also catches a negative saved index, for which lookUpSpell gives null.
    if (!enchantment.pSpellData_)
    {
        in.fail("a saved enchantment's spell index " + std::to_string(enchantment.spellIndex_) +
                " is not in the spell data");
        return;
    }
    // Registered only after the checks have passed. apply is not run here, although active_ may
    // already be true.
    VLPhysDataParser::instance().addObserver(&enchantment);
}
