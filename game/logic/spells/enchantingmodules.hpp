#pragma once
// The effector modules of the spells that lay enchantments, take them off or turn an actor to
// the caster's side. An enchanting module gives its victim a new enchantment of its kind, made
// with the spell's index and the victim (and the spell's race for those that need it), through
// the actor's addEnchantment; a remote copy lays nothing (the driver's enchantment arrives as a
// message).

#include "game/logic/spells/ispelleffectormodule.hpp"

// A victim of the base test gets the kind's enchantment.
template <class Enchantment, std::int32_t Code, bool WithRace>
class VLLogIEnchantingSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    std::int32_t enchantmentCode() const override { return Code; }
    void affectActor(VLLogActor& actor) override;
};

class VLLogIBloodlustSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentBloodlustI, 1, false>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    const char* className() const override { return "VLLogIBloodlustSpellEffectorModule"; }
};

class VLLogIHasteSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentHasteI, 5, false>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    const char* className() const override { return "VLLogIHasteSpellEffectorModule"; }
};

class VLLogIInvisibilitySpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentInvisibilityI, 6, false>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    const char* className() const override { return "VLLogIInvisibilitySpellEffectorModule"; }
};

// Not on an actor under gorgon stare.
class VLLogIIronSkinSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentIronSkinI, 7, false>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    const char* className() const override { return "VLLogIIronSkinSpellEffectorModule"; }
};

// Answers 12 for the eye of every race; the eye laid is the spell race's.
class VLLogIMagicEyeSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentMagicEyeI, 12, true>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    const char* className() const override { return "VLLogIMagicEyeSpellEffectorModule"; }
};

// Only an actor that may turn to stone; an iron skin it bears goes first.
class VLLogIGorgonStareSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentGorgonStareI, 4, false>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    const char* className() const override { return "VLLogIGorgonStareSpellEffectorModule"; }
};

class VLLogILureSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentLureI, 8, true>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    const char* className() const override { return "VLLogILureSpellEffectorModule"; }
};

// An actor the spell reaches is immune to "pestilenceinfection" for the spell's
// "AttemptAffectToSucceedAffectDelay" (the later expiry stays).
class VLLogIPestilenceSpellEffectorModule final
    : public VLLogIEnchantingSpellEffectorModule<class VLLogActorEnchantmentPestilenceI, 10, true>
{
public:
    using VLLogIEnchantingSpellEffectorModule::VLLogIEnchantingSpellEffectorModule;
    void onReachActor(VLLogActor& actor) override;
    const char* className() const override { return "VLLogIPestilenceSpellEffectorModule"; }
};

// Every enchantment of the actor goes; only an actor bearing one is a target.
class VLLogIDisenchantSpellEffectorModule final : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    const char* className() const override { return "VLLogIDisenchantSpellEffectorModule"; }
};

// A creature of another race than the caster's, no wizard, moves to the caster's race; a
// casterless spell targets none and changes nothing.
class VLLogISubversionSpellEffectorModule final : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetActor(const VLLogActor& actor) const override;
    void affectActor(VLLogActor& actor) override;
    const char* className() const override { return "VLLogISubversionSpellEffectorModule"; }
};
