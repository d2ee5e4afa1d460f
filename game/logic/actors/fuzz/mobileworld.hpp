#pragma once
// The world that saved mobile actors are read into, for their fuzz harness and its seed tool: the
// demo data and creatures in the working folder, the demo planet's level with its navigation
// space, races 1 and 2 played here, and the classes a saved actor names registered. A saved wizard
// comes as a saved game holds it: its character (with the cast) and the wizard in one item.

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/iracecallbackevent.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/spells/tornadobeacon.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "game/data/physpersistence.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <cstdlib>

namespace mobilefuzz
{
// A saved wizard: the character it links to is only an id in the wizard's own form.
struct CastAndWizard
{
    VLLogCharacterData* pCharacter = nullptr;
    VLLogActor* pActor = nullptr;
    static const char* perClassName() { return "mobilefuzz::CastAndWizard"; }
    friend void perWrite(PerOstream& out, const CastAndWizard& item)
    {
        out << static_cast<const VLLogCharacterData*>(item.pCharacter) << static_cast<const VLLogActor*>(item.pActor);
    }
    friend void perRead(PerIstream& in, CastAndWizard& item) { in >> item.pCharacter >> item.pActor; }
};

inline void setUpWorld()
{
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    SysMetaFile::setUseMetaFile(false);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    VLPhysPersistence::instance();
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<VLLogMobileActor>();
    persistence.registerClass<VLLogWizard>();
    persistence.registerClass<VLLogWizardImpl>();
    persistence.registerClass<VLLogActorEvent>();
    persistence.registerClass<VLLogIRaceCallbackEvent>();
    persistence.registerClass<VLLogHTHWeaponCreature>();
    persistence.registerClass<VLLogArcedProjectileWeapon>();
    persistence.registerClass<VLLogLinearProjectileWeapon>();
    persistence.registerClass<VLLogIWeaponDelayedEvent>();
    persistence.registerClass<VLLogProcess>();
    persistence.registerClass<VLLogController>();
    // The zone a task force is reserved for.
    persistence.registerClass<VLLogIRoundStrategicZone>();
    persistence.registerClass<VLLogIStrategicZoneRaceData>();
    VLLogCampaignArtifact::registerPersistence();
    VLLogEnchantedItem::registerPersistence();
    VLLogFoodObject::registerPersistence();
    VLLogManaSprite::registerPersistence();
    // A tornado's beacon in an actor's process, and the stand-still order of a caught actor.
    vlLogRegisterTornadoBeacon(persistence);
    persistence.registerClass<VLLogMoveAndTurnOperation>();
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/creatures.enf").string()), true);
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/effects.enf").string()), true);
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/projectiles.enf").string()),
                                         true);
    static W4dRoot root(1);
    static W4dScene scene(&root);
    LevelInGame* pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene).release();
    if (!pLevel->hasTerrain())
        std::abort();
    VLPhysPersistence::instance().setLevel(pLevel);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.createRaces();
    scenario.race(1).setType(VLLogRaceType::PC);
    scenario.race(2).setType(VLLogRaceType::PC);
    scenario.setLocalRace(1);
    scenario.gameData().setPlanetPath(scntest::demoPlanet());
    scenario.gameData().setLevel(pLevel);
    if (!scenario.setUpNavigation())
        std::abort();
    SimManager::instance().clearEvents();
}

// The same world with the props' models, for saved immobile actors and corpses as well.
inline void setUpStandingWorld()
{
    setUpWorld();
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<VLLogImmobileActor>();
    persistence.registerClass<VLLogCorpse>();
    persistence.registerClass<VLLogTrap>();
    persistence.registerClass<VLLogTrapTriggerAny>();
    persistence.registerClass<VLLogTrapTriggerRace>();
    persistence.registerClass<VLLogTrapTriggerActor>();
    W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/props.enf").string()), true);
}

// A read actor comes with the process it was saved in, and a mobile actor reserved for a zone
// with that zone and its process: the actor goes, then the zone, then the processes.
inline void deleteRead(VLLogActor* pActor)
{
    if (!pActor)
        return;
    SimProcess* pProcess = pActor->hasProcess() ? &pActor->SimActor::process() : nullptr;
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(pActor);
    VLLogIStrategicZone* pZone = pMobile ? pMobile->reservingZone() : nullptr;
    SimProcess* pZoneProcess = pZone && pZone->hasProcess() ? &pZone->process() : nullptr;
    delete pActor;
    delete pZone;
    if (pZoneProcess != pProcess)
        delete pZoneProcess;
    delete pProcess;
}
} // namespace mobilefuzz
