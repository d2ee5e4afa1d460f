// Writes the seeds of the saved mobile actor's harness into the folder given: a goblin standing,
// a bat in flight, a goblin in the middle of a transformation into a wolf, a bat falling with a
// tornado ride, a goblin whose claw has just struck out at another (its strike pending), a goblin
// holding food and an artifact, an archer with its bow and claw, a wizard with its character, a
// goblin under bloodlust, the gorgon stare, a lure, pestilence and fear, a goblin carried by a
// tornado, one in the process of a tornado's beacon and one reserved for a strategic zone, each
// saved from the demo planet's world.
// Run: mobileseeds game/logic/actors/fuzz/mobilecorpus

#include "game/logic/actors/fuzz/mobileworld.hpp"

#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/tornadobeacon.hpp"
#include "game/logic/spells/tornadoride.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
VLLogMobileActor* make(const char* className, float x, float y, int race = 1)
{
    VLLogMobileActor* pActor = nullptr;
    VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                       MexTransform3d(MexPoint3d(x, y, 0.0f)), 20, VLLogActor::CREATURE, &pActor);
    if (!pActor)
        std::abort();
    return pActor;
}

void write(const std::filesystem::path& folder, const char* name, const VLLogActor* pActor)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pActor;
    }
    std::ofstream(folder / name, std::ios::binary) << target.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    mobilefuzz::setUpWorld();
    write(folder, "goblin", make("goblin", 15.0f, 5.0f));
    write(folder, "archer", make("archer", 3.0f, 8.0f));
    VLLogMobileActor* pBat = make("bat", 8.0f, 3.0f);
    pBat->navActor().setMotionMode(1);
    write(folder, "bat_in_flight", pBat);
    VLLogMobileActor* pTurning = make("goblin", 12.0f, 8.0f);
    VLLogMobileActorImpl& body = pTurning->mobileImpl();
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    body.transformed_ = true;
    body.upgradesBeforeTransformation_ = 1;
    body.pUntransformedClassData_ = parser.mobileObjectData("goblin");
    body.pUntransformedObjectData_ = parser.objectData("wolf");
    write(folder, "goblin_transformed", pTurning);
    // A bat caught by a tornado, falling from 4 units up.
    VLLogMobileActor* pCaught = make("bat", 5.0f, 12.0f);
    MexTransform3d lifted = pCaught->pEntity()->globalTransform();
    lifted.setPosition(MexPoint3d(5.0f, 12.0f, lifted.position().z() + 4.0f));
    pCaught->pEntity()->globalTransform(lifted);
    pCaught->startFall();
    pCaught->setTornadoRide(VLLogTornadoActorPersistenceDetailsI(MexPoint3d(6.0f, 12.0f, 0.0f), 8.0, 6.5, 10.5, 13.0));
    write(folder, "bat_falling_in_tornado", pCaught);

    VLLogMobileActor* pStriking = make("goblin", 6.0f, 4.0f);
    VLLogMobileActor* pVictim = make("goblin", 7.0f, 4.0f, 2);
    if (pStriking->weaponCount() != 1)
        std::abort();
    VLLogWeapon& claw = pStriking->weapon(0);
    VLLogWeapon::FireTests tests;
    claw.setTarget(pVictim, tests);
    claw.attack(nullptr);
    if (!claw.hasPendingStrike())
        std::abort();
    write(folder, "goblin_striking", pStriking);

    VLLogMobileActor* pEnchanted = make("goblin", 14.0f, 12.0f);
    const auto spell = [](const char* name) { return VLPhysSpellDataStore::instance().spellData(name)->index(); };
    pEnchanted->addEnchantment(new VLLogActorEnchantmentBloodlustI(spell("bloodlust"), pEnchanted), true);
    pEnchanted->addEnchantment(
        new VLLogActorEnchantmentFearI(spell("fear"), pEnchanted, MexPoint2d(12.0f, 12.0f), false), true);
    pEnchanted->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spell("gorgon_stare"), pEnchanted), true);
    pEnchanted->addEnchantment(new VLLogActorEnchantmentLureI(spell("lure"), pEnchanted, 2), true);
    auto* pPestilence = new VLLogActorEnchantmentPestilenceI(spell("pestilence"), pEnchanted, 2);
    pEnchanted->addEnchantment(pPestilence, true);
    pPestilence->update();
    write(folder, "goblin_enchanted", pEnchanted);

    // A goblin holding bread used once, an apple and a crown.
    VLLogMobileActor* pHolder = make("goblin", 18.0f, 9.0f);
    for (VLLogInventoryObject* pObject : std::initializer_list<VLLogInventoryObject*>{
             new VLLogFoodObject("bread"), new VLLogFoodObject("apple"), new VLLogCampaignArtifact("crown")})
    {
        pObject->setQuietPickUp(true);
        pObject->pickUp(*pHolder, false);
    }
    pHolder->inventory().useableObjects().front()->useOn(*pHolder, false);
    write(folder, "goblin_holding_objects", pHolder);

    // A goblin holding an enchanted item used once and one naming a tactic.
    VLLogMobileActor* pItemHolder = make("goblin", 18.0f, 13.0f);
    for (const char* type : {"heal_charm", "fire_wand"})
    {
        auto* pItem = new VLLogEnchantedItem(type);
        pItem->setQuietPickUp(true);
        pItem->pickUp(*pItemHolder, false);
    }
    pItemHolder->inventory().useableObjects().front()->useOn(*pItemHolder, false);
    write(folder, "goblin_holding_enchanted_items", pItemHolder);

    auto* pCharacter = new VLLogCharacterData(VLLogCharacterLabel(string("w0"), string("wizard_law")), "start");
    // Its wizard is stocked from the character's entries, which the character saves too.
    const VLPhysHandHeldObjectDataStore& objects = VLPhysHandHeldObjectDataStore::instance();
    pCharacter->inventory().add(new VLLogFoodEntry(*objects.food("bread"), 1));
    pCharacter->inventory().add(new VLLogEnchantedItemEntry(*objects.enchantedItem("frost_orb"), 2));
    VLLogWizard* pWizard = nullptr;
    if (!VLLogActorMaker::createWizard(&VLLogScenario::instance().raceProcess(1), "wizard_law",
                                       MexTransform3d(MexPoint3d(10.0f, 12.0f, 0.0f)), pCharacter, &pWizard) ||
        !pWizard)
        std::abort();
    pWizard->setMana(77);
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << mobilefuzz::CastAndWizard{pCharacter, pWizard};
    }
    std::ofstream(folder / "wizard", std::ios::binary) << target.str();

    // A goblin of race 2 carried up a tornado's spiral, and one of race 1 beside the beacon of a
    // tornado of its race (in the same process).
    const VLPhysSpellData* pTornado = VLPhysSpellDataStore::instance().spellData("tornado");
    if (!pTornado)
        std::abort();
    VLLogMobileActor* pRider = make("goblin", 14.0f, 14.0f, 2);
    std::vector<VLLogTornadoVictim> victims(1);
    victims[0].id = pRider->clientData();
    victims[0].hasPoint = true;
    tornadoDropPoint(&victims[0].point, *pRider);
    tornadoCatchActors(MexPoint3d(12.0f, 14.0f, 0.0f), victims, 1);
    write(folder, "goblin_carried_by_tornado", pRider);
    VLLogITornadoBeacon::create(MexPoint3d(16.0f, 16.0f, 0.0f), *pTornado, 1);
    write(folder, "goblin_beside_tornado_beacon", make("goblin", 18.0f, 16.0f));

    // A goblin of a task force, reserved for a zone after one against a goblin of race 2.
    VLLogMobileActor* pReserved = make("goblin", 4.0f, 16.0f);
    pReserved->reserveAgainst(*make("goblin", 6.0f, 16.0f, 2), 15.0);
    pReserved->reserveForZone(new VLLogIRoundStrategicZone(MexPoint2d(8.0f, 8.0f), 3.0f, 100.0f, string("hill")), 7.0);
    write(folder, "goblin_reserved_for_zone", pReserved);
    return 0;
}
