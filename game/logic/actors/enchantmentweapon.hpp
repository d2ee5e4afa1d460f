#pragma once
// The enchantments that give their victim an overhead weapon for their duration: the sword (code
// 2) and the bow (code 11). They are one kind: an actor carries at most one of them; the same one
// again is discarded (its duration is not restarted), the other replaces it (the old weapon goes
// and the new one comes at once). Each is made with (spell index, victim), announced as type 39
// and saved under its class name with the base's fields only; the overhead weapon is saved with
// the actor.

#include "game/logic/actors/enchantment.hpp"

class VLLogActorEnchantmentWeaponI : public VLLogActorEnchantmentI
{
public:
    using PerBase = VLLogActorEnchantmentI;
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    explicit VLLogActorEnchantmentWeaponI(PerConstructor) : VLLogActorEnchantmentI(PerConstructor{}) {}

    // Either weapon code.
    bool isSameKind(const VLLogActorEnchantmentI& other) const override;
    // The same code: the new one is discarded, this one keeps its end time.
    bool absorb(VLLogActorEnchantmentI* pNew) override;
    // The victim's overhead weapon goes.
    void remove() override;

    static const char* perClassName() { return "VLLogActorEnchantmentWeaponI"; }
    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentWeaponI& enchantment)
    {
        out << static_cast<const VLLogActorEnchantmentI&>(enchantment);
    }
    friend void perRead(PerIstream& in, VLLogActorEnchantmentWeaponI& enchantment)
    {
        in >> static_cast<VLLogActorEnchantmentI&>(enchantment);
    }
};

class VLLogActorEnchantmentWeaponExcaliburI : public VLLogActorEnchantmentWeaponI
{
public:
    using VLLogActorEnchantmentWeaponI::VLLogActorEnchantmentWeaponI;
    using PerBase = VLLogActorEnchantmentWeaponI;
    explicit VLLogActorEnchantmentWeaponExcaliburI(PerConstructor) : VLLogActorEnchantmentWeaponI(PerConstructor{}) {}
    const char* className() const override { return "VLLogActorEnchantmentWeaponExcaliburI"; }
    static const char* perClassName() { return "VLLogActorEnchantmentWeaponExcaliburI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentWeaponExcaliburI& enchantment)
    {
        out << static_cast<const VLLogActorEnchantmentWeaponI&>(enchantment);
    }
    friend void perRead(PerIstream& in, VLLogActorEnchantmentWeaponExcaliburI& enchantment)
    {
        in >> static_cast<VLLogActorEnchantmentWeaponI&>(enchantment);
    }

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::EXCALIBUR; }
    // The sword (overhead weapon kind 0).
    void apply() override;
};

class VLLogActorEnchantmentWeaponScythianBowI : public VLLogActorEnchantmentWeaponI
{
public:
    using VLLogActorEnchantmentWeaponI::VLLogActorEnchantmentWeaponI;
    using PerBase = VLLogActorEnchantmentWeaponI;
    explicit VLLogActorEnchantmentWeaponScythianBowI(PerConstructor) : VLLogActorEnchantmentWeaponI(PerConstructor{})
    {
    }
    const char* className() const override { return "VLLogActorEnchantmentWeaponScythianBowI"; }
    static const char* perClassName() { return "VLLogActorEnchantmentWeaponScythianBowI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentWeaponScythianBowI& enchantment)
    {
        out << static_cast<const VLLogActorEnchantmentWeaponI&>(enchantment);
    }
    friend void perRead(PerIstream& in, VLLogActorEnchantmentWeaponScythianBowI& enchantment)
    {
        in >> static_cast<VLLogActorEnchantmentWeaponI&>(enchantment);
    }

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::SCYTHIAN_BOW; }
    // The bow (overhead weapon kind 1).
    void apply() override;
};
