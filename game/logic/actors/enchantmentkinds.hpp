#pragma once
// The enchantments that work on the victim's look, its attack, its speed and its sight:
// - iron skin (7): the victim's entity drawn with an environment-mapped "iron_skin_env.tga" over
//   every material; taken off before an entity change and laid on the new entity, laid again after
//   a load; at its end the race's colours come back. Weapons read the code for the body type.
// - bloodlust (1): the attack multiplier becomes the spell's ActorStatsMultiplier, and 1.0 at the
//   end (whatever it was meanwhile).
// - invisibility (6): a marker that the mobile actor reads; nothing of its own.
// - haste (5): hands a mobile actor that is not hasted yet a haste record from the spell and starts
//   its haste updates; the actor drops the record at the first haste update without the code. The
//   record is made again after a load.
// - magic eye (12 + the caster race): the victim's navigation body shares its sight with the
//   caster race's entry of the race relations; at its end those bits go. Its marker always shows on
//   the machine that drives the caster race, elsewhere only while the local wizard has the victim
//   within its sight radius. Eyes of different races coexist.
// All are made with (spell index, victim), the magic eye with the race too; each is saved under its
// class name with the base's fields, the magic eye with the race after them (4 raw bytes).

#include "game/logic/actors/enchantment.hpp"

class VLLogActorEnchantmentIronSkinI : public VLLogActorEnchantmentI
{
public:
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(VLLogActorEnchantmentIronSkinI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::IRON_SKIN; }
    void apply() override;
    void remove() override;
    void beforeEntityChange() override;
    void afterEntityChange() override;
    void refreshAfterLoad() override;
};

class VLLogActorEnchantmentBloodlustI : public VLLogActorEnchantmentI
{
public:
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(VLLogActorEnchantmentBloodlustI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::BLOODLUST; }
    void apply() override;
    void remove() override;
};

class VLLogActorEnchantmentInvisibilityI : public VLLogActorEnchantmentI
{
public:
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(VLLogActorEnchantmentInvisibilityI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::INVISIBILITY; }
    void apply() override {}
    void remove() override {}
};

class VLLogActorEnchantmentHasteI : public VLLogActorEnchantmentI
{
public:
    using VLLogActorEnchantmentI::VLLogActorEnchantmentI;
    VL_LOG_ENCHANTMENT_BASE_FIELDS_ONLY(VLLogActorEnchantmentHasteI)

    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::HASTE; }
    void apply() override;
    void remove() override {}
    void refreshAfterLoad() override;

private:
    void makeHasteData();
};

class VLLogActorEnchantmentMagicEyeI : public VLLogActorEnchantmentI
{
public:
    // The race is the caster's (1 to 8; the world's own race, 0, is taken as any other).
    VLLogActorEnchantmentMagicEyeI(std::int32_t spellIndex, VLLogActor* pVictim, std::int32_t race);
    VL_LOG_ENCHANTMENT_PERSISTENCE(VLLogActorEnchantmentMagicEyeI)

    // 12 + the race.
    VLLogEnchantmentCode code() const override;
    void update() override;
    // Type 40, with the race.
    void announce() override;
    void apply() override;
    void remove() override;
    void refreshAfterLoad() override { apply(); }

    std::int32_t race() const { return race_; }
    bool isEffectShown() const { return effectShown_; }

    friend void perWrite(PerOstream& out, const VLLogActorEnchantmentMagicEyeI& eye);
    // A race outside 0 to 8 fails the read.
    friend void perRead(PerIstream& in, VLLogActorEnchantmentMagicEyeI& eye);

private:
    std::int32_t race_ = 0;
    // Not saved.
    bool effectShown_ = true;
};
