/*
 * Prepares what a greenvale battle needs before it starts: the textures and models in the engine's
 * shared repositories, and the settings of the game. The two functions share no state; one fills
 * the singletons, the other returns a fresh value on each call.
 */
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/data/dataparser.hpp"
#include "game/screens/core/guimanager.hpp"

#include "render/texmanager.hpp"
#include "render/texturegroups.hpp"
#include "render/texturesetmanager.hpp"
#include "system/pathname.hpp"
#include "world/entityrepository.hpp"

namespace ingametest
{
void readModels()
{
    // As the game's start-up does, the permanent textures first: the models' own textures are
    // among them and are found by name as the models are read.
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    // The set is defined only if it is missing and its group is known, and loaded only once, so
    // repeated calls do no texture work twice.
    if (!sets.isDefined("permanent") && VLGuiManager::instance().textureGroups().contains("permanent"))
        VLGuiManager::instance().textureGroups().defineGroup("permanent");
    if (sets.isDefined("permanent") && !sets.isLoaded("permanent"))
        sets.loadSet("permanent");
    for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf",
                               "models/effects.enf", "models/waypoints.enf"})
        W4dEntityRepository::instance().load(SysPathName(models), true);
    // Comes after the loop, when the five model files have been loaded.
    VLPhysDataParser::instance().applyUseModels();
}

VLLogGameData skirmishData(const char* pScenario)
{
    VLLogGameData data;
    data.setPlanetPath(SysPathName("models\\planets\\greenvale\\greenvale.psf"));
    data.setEnvironmentPath(SysPathName("data/environments/greenvale.env"));
    data.setScenarioPath(SysPathName(pScenario));
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.magicItemsType_ = 2;
    data.winConditions_ = 0;
    data.controlLimit_ = 10;
    data.manaLevel_ = 100;
    data.healthLevel_ = 100;
    data.setRandomSeed(7);
    data.setRaceWizardClass(1, "wizard_law");
    data.setRaceWizardClass(2, "wizard_chaos");
    // Every slot starts with no lives; then only 1 and 2, the races given a wizard above, get two.
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
        data.setLives(slot, 0);
    data.setLives(1, 2);
    data.setLives(2, 2);
    return data;
}
} // namespace ingametest
