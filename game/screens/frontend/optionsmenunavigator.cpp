/*
 * Holds the state that outlives a single option tab and turns option values into effects. An open
 * call takes the game it is given, empties the record and builds the remembered tab's context; the
 * tabs then call the static apply functions for instant effects and leave pending values in the
 * record. On leaving, the record is written to the options, or the stored values are applied again
 * over the live ones. createReturnContext comes last, because it gives away the held game.
 */
#include "game/screens/frontend/optionsmenunavigator.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/optionsmenucontexts.hpp"
#include "game/screens/frontend/qbmpescapemenucontext.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "music/player.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "render/capabilities.hpp"
#include "render/device.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "world/manager.hpp"
#include "world/particleemitter.hpp"
#include "world/scenemanager.hpp"
#include "world/soundmanager.hpp"

#include <algorithm>

VLGuiOptionsMenuNavigator& VLGuiOptionsMenuNavigator::instance()
{
    // Built at the first call and kept until the program ends, which is how the chosen tab
    // survives between openings.
    static VLGuiOptionsMenuNavigator navigator;
    return navigator;
}

VLGuiOptionsMenuNavigator::VLGuiOptionsMenuNavigator() = default;

// Defined here, where the campaign, store and battle are complete types; the header only declares
// them, and unique_ptr needs the full type to delete its object.
VLGuiOptionsMenuNavigator::~VLGuiOptionsMenuNavigator() = default;

GuiContext* VLGuiOptionsMenuNavigator::openFromMainMenu()
{
    record_.clear();
    return createTabContext();
}

GuiContext* VLGuiOptionsMenuNavigator::openFromSinglePlayerGame(VLGuiCampaign* pCampaign)
{
    pCampaign_.reset(pCampaign);
    record_.clear();
    return createTabContext();
}

GuiContext* VLGuiOptionsMenuNavigator::openFromMultiplayerGame(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                                               std::unique_ptr<VLGuiIngame> pIngame)
{
    pStore_ = std::move(pStore);
    pIngame_ = std::move(pIngame);
    record_.clear();
    return createTabContext();
}

void VLGuiOptionsMenuNavigator::dropMultiplayerGame()
{
    // The broker is told only if the battle it knows is the one held here; a different battle
    // registered there stays registered.
    if (pStore_ && pStore_->messageBroker().ingame() == pIngame_.get())
        pStore_->messageBroker().setGameRunning(false, nullptr);
    // The same order as in the destructor, where members go in reverse order of declaration:
    // battle first, then store.
    pIngame_.reset();
    pStore_.reset();
}

void VLGuiOptionsMenuNavigator::setTab(int tab)
{
    if (tab >= SCREEN_TAB && tab < N_TABS)
        tab_ = tab;
}

// The contexts get plain pointers; ownership stays here, so switching tabs can pass the same game
// to one context after another.
GuiContext* VLGuiOptionsMenuNavigator::createTabContext()
{
    // Both or neither: the objects of a network game in progress.
    VLGuiMultiplayerDataStore* pStore = pIngame_ ? pStore_.get() : nullptr;
    VLGuiIngame* pIngame = pStore_ ? pIngame_.get() : nullptr;
    switch (tab_)
    {
    case SOUND_TAB:
        return new VLGuiSoundOptionsMenuContext(record_, pStore, pIngame);
    case MODEL_TAB:
        return new VLGuiModelOptionsMenuContext(record_, pStore, pIngame);
    case GAME_TAB:
        return new VLGuiGameOptionsMenuContext(record_, pStore, pIngame);
    default:
        return new VLGuiScreenOptionsMenuContext(record_, pStore, pIngame);
    }
}

// Decides how an id is read and written. An id not listed counts as a choice option, so a new
// number option must be added here, or presentValue and writeOptions will treat its number as a
// choice.
bool VLGuiOptionsMenuNavigator::isChoiceOption(int id)
{
    switch (id)
    {
    case VLLogOptions::SCREEN_BRIGHTNESS:
    case VLLogOptions::MUSIC_VOLUME:
    case VLLogOptions::SOUNDFX_VOLUME:
    case VLLogOptions::GAME_SPEED:
    case VLLogOptions::MIN_FOW_UPDATE_INTERVAL:
    case VLLogOptions::MAXIMUM_LIGHTS:
        return false;
    default:
        return true;
    }
}

// An id not listed counts as acting at once and does not make anyOptionChanged true.
bool VLGuiOptionsMenuNavigator::takesEffectAtNextStart(int id)
{
    switch (id)
    {
    case VLLogOptions::SCREEN_WIDTH:
    case VLLogOptions::SCREEN_HEIGHT:
    case VLLogOptions::SOUND_SPATIALISATION_QUALITY:
    case VLLogOptions::SOUND_SAMPLES_QUALITY:
    case VLLogOptions::ACTOR_MODEL_SET:
    case VLLogOptions::VISUALFX_MODEL_SET:
    case VLLogOptions::OTHER_MODEL_SET:
        return true;
    default:
        return false;
    }
}

std::int32_t VLGuiOptionsMenuNavigator::presentValue(int id)
{
    VLLogOptions& options = VLLogOptions::instance();
    if (isChoiceOption(id))
        return options.stringValue(id);
    // Starts at 0, the result when integerValue leaves it untouched.
    std::int32_t value = 0;
    options.integerValue(id, value);
    return value;
}

// Pending and present values compare directly because both are choice numbers or both plain
// numbers. Resolution choice 2 against a present 1 gives true; a changed volume alone gives false.
// Ask before writeOptions, which makes the pending values the present ones.
bool VLGuiOptionsMenuNavigator::anyOptionChanged() const
{
    for (const auto& [id, value] : record_)
        if (takesEffectAtNextStart(int(id)) && value != presentValue(int(id)))
            return true;
    return false;
}

void VLGuiOptionsMenuNavigator::writeOptions()
{
    VLLogOptions& options = VLLogOptions::instance();
    for (const auto& [id, value] : record_)
    {
        if (isChoiceOption(int(id)))
            options.setChoice(int(id), value);
        else
            options.setIntegerValue(int(id), value);
    }
    // Written once, after the whole record has been set.
    options.write();
}

void VLGuiOptionsMenuNavigator::applyOptions()
{
    // The present values of the options that act at once, in this order.
    struct Effect
    {
        int id;
        void (*apply)(std::int32_t);
    };
    static constexpr Effect effects[] = {
        {VLLogOptions::SCREEN_BRIGHTNESS, &applyGamma},  {VLLogOptions::SOUND_TRUE_3D, &applyTrue3d},
        {VLLogOptions::MUSIC_VOLUME, &applyMusicVolume}, {VLLogOptions::SOUNDFX_VOLUME, &applySoundFxVolume},
        {VLLogOptions::GAME_SPEED, &applyGameSpeed},     {VLLogOptions::MIN_FOW_UPDATE_INTERVAL, &applyFogInterval},
        {VLLogOptions::MAXIMUM_LIGHTS, &applyMaxLights}, {VLLogOptions::PARTICLE_EMISSIONS, &applyParticles},
    };
    VLLogOptions& options = VLLogOptions::instance();
    for (const Effect& effect : effects)
    {
        // An option missing from the record belongs to a tab not shown since opening, so no tab
        // has altered its effect.
        if (!record_.contains(unsigned(effect.id)))
            continue;
        // The stored value itself, also for the choice options, whose values are numbers.
        std::int32_t value = 0;
        // The record is used only for its ids. For SOUND_TRUE_3D and PARTICLE_EMISSIONS it holds a
        // choice number, while their apply functions expect the value behind that choice.
        options.integerValue(effect.id, value);
        effect.apply(value);
    }
}

GuiContext* VLGuiOptionsMenuNavigator::createReturnContext()
{
    if (pStore_ && pIngame_)
    {
        const VLLogScoreSheet* pSheet = VLLogScenario::instance().scoreSheet();
        // A missing score sheet counts as an undecided battle and leads to the escape menu.
        if (!pSheet || pSheet->outcome() == VLLogScoreSheet::NOT_CONCLUDED)
            return new VLGuiQBMPEscapeMenuContext(std::move(pStore_), std::move(pIngame_));
        // Must come before the return statement, whose std::move leaves pIngame_ null.
        pIngame_->setModeFlag(false);
        return new VLGuiQBMPGameOverMenuContext(std::move(pIngame_), std::move(pStore_));
    }
    if (!pCampaign_)
        return new VLGuiMainMenuContext();
    // Either branch releases the campaign to the new menu, so this object holds none afterwards.
    if (pCampaign_->gameData().gameType() != VLLogGameType::SINGLE_PLAYER_GAME)
        return new VLGuiQBSPEscapeMenuContext(pCampaign_.release());
    return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
}

RenDevice* VLGuiOptionsMenuNavigator::renderDevice()
{
    // The current device is used only when there is no scene manager; a scene manager without a
    // device gives null.
    if (const W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        return pScenes->pDevice();
    return RenDevice::current();
}

bool VLGuiOptionsMenuNavigator::supportsGamma()
{
    const RenDevice* pDevice = renderDevice();
    return pDevice && pDevice->capabilities().supportsGamma();
}

std::uint32_t VLGuiOptionsMenuNavigator::deviceLightLimit()
{
    const RenDevice* pDevice = renderDevice();
    // 0 also stands for a missing device, so callers then leave the number of lights as it is.
    return pDevice ? pDevice->capabilities().maxLights() : 0;
}

std::int32_t VLGuiOptionsMenuNavigator::withinLightLimit(std::int32_t lights)
{
    const std::uint32_t limit = deviceLightLimit();
    // With a limit of 8, 12 becomes 8 and 5 stays 5. The test for a positive number comes before
    // the cast, since a negative one would turn into a huge unsigned number and come back as the
    // limit.
    if (limit != 0 && lights > 0 && std::uint32_t(lights) > limit)
        return std::int32_t(limit);
    return lights;
}

void VLGuiOptionsMenuNavigator::applyGamma(std::int32_t gammaTimes1000)
{
    // supportsGamma is true only with a device, so the pointer needs no test of its own. 1200 sets
    // a gamma of 1.2.
    if (supportsGamma())
        renderDevice()->setGamma(gammaTimes1000 / 1000.0);
}

void VLGuiOptionsMenuNavigator::applyTrue3d(std::int32_t value)
{
    // Without true 3D a sound may take another kind of sample when none of its own is free.
    setSndFakePointFallback(value == 0);
}

void VLGuiOptionsMenuNavigator::applyMusicVolume(std::int32_t volumeTimes1000)
{
    // Without a player the call does nothing. Dividing by 1000.0 keeps the fraction: 750 becomes
    // 0.75, where integer division would give 0.
    if (MusicPlayer* pPlayer = VLGuiManager::instance().musicPlayer())
        pPlayer->setMusicVolume(float(volumeTimes1000 / 1000.0));
}

void VLGuiOptionsMenuNavigator::applySoundFxVolume(std::int32_t volumeTimes1000)
{
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().device().setMasterVolume(float(volumeTimes1000 / 1000.0));
}

void VLGuiOptionsMenuNavigator::applyGameSpeed(std::int32_t rateTimes1000)
{
    SimManager::instance().simTime().rate(rateTimes1000 / 1000.0);
}

void VLGuiOptionsMenuNavigator::applyFogInterval(std::int32_t milliseconds)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    // Without a level there is no handler to set; the value then lives only in the record or the
    // stored options.
    if (!scenario.hasLevel())
        return;
    if (NavFogOfWarHandler* pHandler = scenario.fogOfWarHandler())
        pHandler->setUpdateInterval(milliseconds / 1000.0);
}

void VLGuiOptionsMenuNavigator::applyMaxLights(std::int32_t lights)
{
    // Negative numbers are raised to 0 before the conversion, which would make 4294967295 of -1.
    if (RenDevice* pDevice = renderDevice())
        pDevice->setMaxLights(std::uint32_t(std::max(0, withinLightLimit(lights))));
}

void VLGuiOptionsMenuNavigator::applyParticles(std::int32_t level)
{
    W4dPhysicalParticleEmitter::detailLevel(level);
}
