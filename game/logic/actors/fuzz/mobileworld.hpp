#pragma once
// The world that saved mobile actors are read into, for their fuzz harness and its seed tool: the
// demo data and creatures in the working folder, the demo planet's level with its navigation
// space, races 1 and 2 played here, and the classes a saved actor names registered. A saved wizard
// comes as a saved game holds it: its character (with the cast) and the wizard in one item.

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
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
#include "game/logic/orders/movetooperation.hpp"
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
    persistence.registerClass<VLLogActorEnchantmentBloodlustI>();
    persistence.registerClass<VLLogActorEnchantmentFearI>();
    persistence.registerClass<VLLogActorEnchantmentPestilenceI>();
    persistence.registerClass<VLLogActorEnchantmentLureI>();
    persistence.registerClass<VLLogActorEnchantmentGorgonStareI>();
    // A tornado's beacon in an actor's process, and the stand-still order of a caught actor.
    vlLogRegisterTornadoBeacon(persistence);
    persistence.registerClass<VLLogMoveAndTurnOperation>();
    persistence.registerClass<VLLogMoveToOperation>();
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
// The processes read while an input is handled (the harness's log, which lives that long): a read
// actor comes with the processes it was saved in, its own and those of what it links to (its
// corpse's, say). A read that failed has freed its own already.
inline SimProcess::ReadLog*& processesRead()
{
    static SimProcess::ReadLog* pLog = nullptr;
    return pLog;
}

// The processes read that are left, with what they hold.
inline void deleteProcessesRead()
{
    for (SimProcess::ReadLog* pLog = processesRead(); pLog && !pLog->objects().empty();)
        delete pLog->objects().back();
}

inline void deleteRead(VLLogActor* pActor)
{
    if (!pActor)
    {
        deleteProcessesRead();
        return;
    }
    SimProcess* pProcess = pActor->hasProcess() ? &pActor->SimActor::process() : nullptr;
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(pActor);
    VLLogIStrategicZone* pZone = pMobile ? pMobile->reservingZone() : nullptr;
    SimProcess* pZoneProcess = pZone && pZone->hasProcess() ? &pZone->process() : nullptr;
    delete pActor;
    delete pZone;
    if (pZoneProcess != pProcess)
        delete pZoneProcess;
    delete pProcess;
    deleteProcessesRead();
}
} // namespace mobilefuzz
