/*
 * Switches on, keeps up and takes back what an enchantment does to its victim, reached through the
 * pointer that the base class hands out. Bloodlust, haste and magic eye test that pointer before
 * use, while iron skin leaves the work to the base's overlay helpers. The effect itself lives in
 * the actor, its entity or its navigation body, so apply and remove write there and keep almost
 * nothing here. What a save does not hold is rebuilt by refreshAfterLoad.
 */
#include "game/logic/actors/enchantmentkinds.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/hastedata.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/spelldata.hpp"
#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racemask.hpp"
#include "persistence/fundamental.hpp"
#include "render/material.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/entity.hpp"

#include <string>


// Iron skin.

void VLLogActorEnchantmentIronSkinI::apply()
{
    overlayVictimTexture("iron_skin_env.tga", true);
}

void VLLogActorEnchantmentIronSkinI::remove()
{
    removeVictimOverlay();
    // Done only at the real end; beforeEntityChange leaves it out because the overlay comes back
    // with the next entity.
    restoreVictimRaceColours();
}

void VLLogActorEnchantmentIronSkinI::beforeEntityChange()
{
    removeVictimOverlay();
}

void VLLogActorEnchantmentIronSkinI::afterEntityChange()
{
    overlayVictimTexture("iron_skin_env.tga", true);
}

// Only the base's fields are saved, so the overlay has to be laid again by hand.
void VLLogActorEnchantmentIronSkinI::refreshAfterLoad()
{
    overlayVictimTexture("iron_skin_env.tga", true);
}

// Bloodlust.

void VLLogActorEnchantmentBloodlustI::apply()
{
    // Without a spell record the multiplier stays as it is.
    if (victim() && spellData())
        victim()->setAttackMultiplier(spellData()->actorStatsMultiplier());
}

// Sets a fixed 1.0 instead of dividing: a victim raised to 1.5 goes straight back to 1.0, and no
// earlier value is remembered.
void VLLogActorEnchantmentBloodlustI::remove()
{
    if (victim())
        victim()->setAttackMultiplier(1.0f);
}

// Haste.

void VLLogActorEnchantmentHasteI::makeHasteData()
{
    VLLogMobileActor* pVictim = mobileVictim();
    const VLPhysSpellData* pSpell = spellData();
    if (!pVictim || !pSpell)
        return;
    // The record goes to the actor as a raw pointer, and nothing here keeps or deletes it.
    pVictim->setHasteData(new VLLogHasteData(pSpell->actorStatsMultiplier(), static_cast<float>(doubleTunable("copytime")),
                                             static_cast<float>(doubleTunable("copyduration")),
                                             stringTunable("dusteffectname"), stringTunable("dustanimname")));
}

// An actor already hasted is left alone, so its record is not replaced and no second update is
// scheduled. The record is set before the event, whose delay is 0.0, so that the update finds it.
void VLLogActorEnchantmentHasteI::apply()
{
    VLLogMobileActor* pVictim = mobileVictim();
    if (!pVictim || pVictim->isHasted())
        return;
    makeHasteData();
    VLLogActorEvent::schedule(0.0, pVictim, HASTE_UPDATE);
}

// Unlike apply, this neither tests isHasted nor schedules an update; it only rebuilds the record.
void VLLogActorEnchantmentHasteI::refreshAfterLoad()
{
    makeHasteData();
}

// Magic eye.

VLLogActorEnchantmentMagicEyeI::VLLogActorEnchantmentMagicEyeI(std::int32_t spellIndex, VLLogActor* pVictim,
                                                               std::int32_t race)
    : VLLogActorEnchantmentI(spellIndex, pVictim), race_(race)
{
}

// Adding the race gives each caster race a code of its own: races 3 and 5 get 15 and 17, so
// neither eye is taken for the other.
VLLogEnchantmentCode VLLogActorEnchantmentMagicEyeI::code() const
{
    return static_cast<VLLogEnchantmentCode>(static_cast<std::int32_t>(VLLogEnchantmentCode::MAGIC_EYE) + race_);
}

void VLLogActorEnchantmentMagicEyeI::update()
{
    VLLogActorEnchantmentI::update();
    // The caster's own machine stops here, and effectShown_ keeps its initial true.
    if (VLLogNetwork::instance().isLocalRace(race_))
        return;
    // Stays false, and so hides the marker, when the victim, the local controller or its wizard is
    // absent.
    bool shown = false;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const std::int32_t local = scenario.localRace();
    VLLogActor* pVictim = victim();
    if (pVictim && scenario.raceHasController(local) && scenario.raceController(local).hasWizard())
    {
        auto* pWizard = dynamic_cast<VLLogMobileActor*>(scenario.raceController(local).wizard());
        MexPoint3d at;
        pVictim->position(&at);
        shown = pWizard && pWizard->isWithinDistance(pWizard->navActor().sightRadius(), at);
    }
    // The flag changes only together with a real effect; while there is none, the difference
    // remains and the next update tries again.
    if (shown != effectShown_ && victimEffect())
    {
        victimEffect()->visible(shown);
        effectShown_ = shown;
    }
}

void VLLogActorEnchantmentMagicEyeI::announce()
{
    announceWithRace(race_);
}

void VLLogActorEnchantmentMagicEyeI::apply()
{
    // Settles the marker's visibility at once instead of leaving it to the next regular update.
    update();
    VLLogMobileActor* pVictim = mobileVictim();
    const VLLogNavRaceHandler* pRelations = VLLogScenario::instance().navRaceHandler();
    if (pVictim && pRelations)
        pVictim->navActor().setSightSharedWith(pRelations->entry(race_));
}

void VLLogActorEnchantmentMagicEyeI::remove()
{
    VLLogMobileActor* pVictim = mobileVictim();
    const VLLogNavRaceHandler* pRelations = VLLogScenario::instance().navRaceHandler();
    if (!pVictim || !pRelations)
        return;
    // Reads the whole mask, takes out this race's entry and writes the rest back, so bits outside
    // that entry survive.
    NavRaceMask mask = pVictim->navActor().sightSharedWith();
    mask.remove(pRelations->entry(race_));
    pVictim->navActor().setSightSharedWith(mask);
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentMagicEyeI& eye)
{
    out << static_cast<const VLLogActorEnchantmentI&>(eye);
    perWriteRaw(out, eye.race_);
}

void perRead(PerIstream& in, VLLogActorEnchantmentMagicEyeI& eye)
{
    in >> static_cast<VLLogActorEnchantmentI&>(eye);
    perReadRaw(in, eye.race_);
    // Checked only after a good read, so an earlier failure keeps its own message. 8 passes and 9
    // fails; the value matters because code() adds it to the base code.
    if (!in.failed() && (eye.race_ < 0 || eye.race_ > 8))
        in.fail("a saved magic eye's race " + std::to_string(eye.race_) + " is not 0 to 8");
}
