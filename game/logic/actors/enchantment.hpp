#pragma once
// VLLogActorEnchantmentI: the lasting effect of one spell on one actor, the abstract base of every
// enchantment. It holds the spell by its index in the spell data store, the victim (not owned),
// the active flag and the end time, and owns two models: the spell's VictimSucceeded effect on the
// victim while active, and the expiry warning shown in the last seconds. Subclasses say what the
// enchantment does to the victim (apply) and how that is undone (remove).
//
// An enchantment is made inactive; the victim's collection activates it or discards it. It is told
// when the game data are read again and looks its spell up again; a spell the store no longer
// holds leaves it without a duration, effects or a warning.
//
// Clocks: the end time, the expiry test and the warning read world time; the UPDATE_ENCHANTMENTS
// events that remove it are actor events (simulation time), scheduled after the duration and, with
// an expiry timer t, after the duration less t.
//
// Saved under the concrete class's name, read through a "VLLogActorEnchantmentI" pointer: the spell
// index ("signed int"), the victim (a pointer), the active flag and the end time; the models are
// not saved (the collection's refreshAfterLoad rebuilds them). A saved spell index that the store
// lacks fails the read.

#include "game/data/dataparser.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLLogActor;
class VLLogMobileActor;
class VLPhysSpellData;
class W4dEntity;

class VLLogActorEnchantmentI : public VLPhysDataObserver
{
public:
    // Inactive, without models, the spell looked up; registered with the data parser.
    VLLogActorEnchantmentI(std::int32_t spellIndex, VLLogActor* pVictim);
    explicit VLLogActorEnchantmentI(PerConstructor);
    // Unregisters; the models are deactivate's to delete (one left by an enchantment that was
    // never deactivated goes here too).
    ~VLLogActorEnchantmentI() override;
    VLLogActorEnchantmentI(const VLLogActorEnchantmentI&) = delete;
    VLLogActorEnchantmentI& operator=(const VLLogActorEnchantmentI&) = delete;

    // The spell looked up again.
    void dataReloaded() override;
    // The expiry warning: once the world time is past the end less the expiry timer, the spell's
    // ExpiryAnim model on top of the victim (raised 0.25, facing the camera) playing "use" in a loop.
    virtual void update();
    // Offered a new enchantment of the same kind: true keeps this one and discards the new one
    // (here: the duration restarts when the spell has one).
    virtual bool absorb(VLLogActorEnchantmentI* pNew);
    // The spell has a duration and the world time has reached the end.
    virtual bool hasExpired() const;
    // The codes are equal.
    virtual bool isSameKind(const VLLogActorEnchantmentI& other) const;
    virtual VLLogEnchantmentCode code() const = 0;
    // The spell's name.
    virtual void printName(std::ostream& out) const;
    // The "magic_resistance" flash on the victim.
    virtual void onVictimDeath();
    // The victim's entity or class is about to be replaced, and has been.
    virtual void beforeEntityChange() {}
    virtual void afterEntityChange() {}
    // In a network session: type 39 with the victim's world id, the code and the spell index.
    virtual void announce();
    // The effect on the victim, and its undoing.
    virtual void apply() = 0;
    virtual void remove() = 0;
    // What is not saved, made again after a load.
    virtual void refreshAfterLoad() {}

    // The victim effect, apply, active; with a duration the end time and its events; unless
    // noBroadcast, the announcement.
    void activate(bool noBroadcast);
    // The victim effect goes, remove, inactive; unless noBroadcast, type 43; the warning goes.
    void deactivate(bool noBroadcast);
    // In a network session: type 43 with the victim's world id and the code.
    void broadcastRemoval();
    // The victim effect and the warning deleted: they ride on the victim's entity, which a dead
    // victim's corpse takes over and may delete before the enchantment goes.
    void deleteModels();
    // The end at world time now plus the duration; UPDATE_ENCHANTMENTS for the victim after the
    // duration and, with an expiry timer, after the duration less the timer.
    void resetExpiry();
    // The spell's VictimSucceeded effect on the victim, when it names one.
    void createVictimEffect();
    // Replaces the victim effect by the model playing the animation (9,999,999 times), placed by
    // the spell's VictimSucceeded placement, z-shift and camera flag.
    void attachVictimEffect(std::string_view modelName, std::string_view animationName);

    VLLogActor* victim() const { return pVictim_; }
    // Null for a victim that is not mobile, or has no entity.
    VLLogMobileActor* mobileVictim() const;
    W4dEntity* victimEntity() const;
    // Null when the store lacks the index.
    const VLPhysSpellData* spellData() const { return pSpellData_; }
    std::int32_t spellIndex() const { return spellIndex_; }
    bool isActive() const { return active_; }
    double expiryTime() const { return expiryTime_; }
    // The spell gives a VictimEffectLogicalDuration.
    bool hasDuration() const;
    W4dEntity* victimEffect() const { return pVictimEffect_; }
    W4dEntity* expiryEffect() const { return pExpiryEffect_; }
    // The spell's extra data by key: 0 or empty without the spell, the data or the key.
    double doubleTunable(const char* name) const;
    std::int32_t intTunable(const char* name) const;
    string stringTunable(const char* name) const;

    virtual const char* className() const = 0;
    static const char* perClassName() { return "VLLogActorEnchantmentI"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;
    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentI& enchantment);
    friend void perRead(PerIstream& in, VLLogActorEnchantmentI& enchantment);

protected:
    // A material of its own with the texture (its one-bit-alpha flag set, environment-mapped when
    // asked) over every material of the victim's entity and all below it; and taken off again.
    void overlayVictimTexture(const char* textureName, bool environmentMap) const;
    void removeVictimOverlay() const;
    // The victim's race colours laid again (a dead victim whose corpse took its body has none).
    void restoreVictimRaceColours() const;
    // In a network session: type 40 with the victim's world id, the code, the spell index and the
    // race.
    void announceWithRace(std::int32_t race) const;
    // The victim's own saving throw under the spell's key: nothing while its last one holds; a
    // success removes this enchantment (broadcast) and shows the magic resistance flash; a failure
    // holds for the period.
    void rollVictimResistance(double period);

private:
    void lookUpSpell();

    std::int32_t spellIndex_ = 0;
    VLLogActor* pVictim_ = nullptr;
    const VLPhysSpellData* pSpellData_ = nullptr;
    bool active_ = false;
    double expiryTime_ = 0.0;
    // Owned.
    W4dEntity* pVictimEffect_ = nullptr;
    W4dEntity* pExpiryEffect_ = nullptr;
};

// The members every concrete enchantment class declares for its persistence under its own name.
#define VL_LOG_ENCHANTMENT_PERSISTENCE(Class)                                                                          \
    using PerBase = VLLogActorEnchantmentI;                                                                            \
    explicit Class(PerConstructor) : VLLogActorEnchantmentI(PerConstructor{}) {}                                      \
    const char* className() const override { return #Class; }                                                          \
    static const char* perClassName() { return #Class; }                                                               \
    const char* perMostDerivedClassName() const override { return perClassName(); }                                   \
    const void* perMostDerivedAddress() const override { return this; }

// The same, with the saved form of a class that adds no fields to the base's.
#define VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(Class)                                                                     \
    VL_LOG_ENCHANTMENT_PERSISTENCE(Class)                                                                              \
    friend void perWrite(PerOstream& out, const Class& enchantment)                                                   \
    {                                                                                                                  \
        out << static_cast<const VLLogActorEnchantmentI&>(enchantment);                                                \
    }                                                                                                                  \
    friend void perRead(PerIstream& in, Class& enchantment) { in >> static_cast<VLLogActorEnchantmentI&>(enchantment); }
