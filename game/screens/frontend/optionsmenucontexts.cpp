/*
 * Joins each option tab's screen to the navigator. A tab's constructor completes the record and
 * builds the screen on it; while the screen is open, update steps the battle and then the network.
 * The exit code goes to nextContext, which leaves storing or undoing the options, and making the
 * next context, to the navigator. The navigator owns the store and the battle, so the destructor
 * must know whether a successor was made.
 */
#include "game/screens/frontend/optionsmenucontexts.hpp"

#include "game/screens/frontend/optionstabs.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/scenario/options.hpp"

#include "network/network.hpp"

using Options = VLLogOptions;

VLGuiOptionsMenuNavigator::Record& VLGuiOptionsMenuContext::prepared(VLGuiOptionsMenuNavigator::Record& record,
                                                                     std::initializer_list<int> optionIds)
{
    // An id already present is skipped: a volume of 700 stored on leaving this tab is not
    // overwritten by the present 1000 on coming back.
    for (const int id : optionIds)
        if (!record.contains(unsigned(id)))
            record[unsigned(id)] = VLGuiOptionsMenuNavigator::presentValue(id);
    return record;
}

VLGuiOptionsMenuContext::VLGuiOptionsMenuContext(std::unique_ptr<VLGuiMenuScreen> pScreen, VLGuiIngame* pIngame)
    : VLGuiMenuContext(std::move(pScreen)), pIngame_(pIngame)
{
}

VLGuiOptionsMenuContext::~VLGuiOptionsMenuContext()
{
    // The screen shows the session's chat on the store that the navigator may delete.
    deleteScreen();
    // After nextContext the game has moved into the return context or is needed by the next tab,
    // so it may be dropped only when no successor was made.
    if (pIngame_ && !ledOn_)
        VLGuiOptionsMenuNavigator::instance().dropMultiplayerGame();
}

void VLGuiOptionsMenuContext::update()
{
    if (isFinished())
        return;
    VLGuiMenuContext::update();
    // The base update may itself finish the screen, so the state is tested again before the battle
    // gets its step.
    if (isFinished() || !pIngame_)
        return;
    pIngame_->update();
    NetNetwork::instance().processMessages();
}

GuiContext* VLGuiOptionsMenuContext::nextContext(int exitCode)
{
    // Set before the switch, so that the destructor leaves the game alone whichever branch is
    // taken.
    ledOn_ = true;
    VLGuiOptionsMenuNavigator& navigator = VLGuiOptionsMenuNavigator::instance();
    switch (exitCode)
    {
    case VLGuiOptionsMenu::OK:
        // No live effects are applied here: the tabs did that while the controls moved.
        navigator.writeOptions();
        return navigator.createReturnContext();
    case VLGuiOptionsMenu::OTHER_TAB:
        return navigator.createTabContext();
    default:
        // Cancel, and the network game decided while the tab was shown.
        navigator.applyOptions();
        return navigator.createReturnContext();
    }
}

// The call to prepared is an argument of the screen's constructor, so the values are in the record
// before the controls read them.
VLGuiScreenOptionsMenuContext::VLGuiScreenOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                                             VLGuiMultiplayerDataStore* pStore, VLGuiIngame* pIngame)
    : VLGuiOptionsMenuContext(
          std::make_unique<VLGuiScreenOptionsMenu>(
              prepared(record, {Options::SCREEN_WIDTH, Options::SCREEN_HEIGHT, Options::SCREEN_BRIGHTNESS}), pStore),
          pIngame)
{
}

VLGuiSoundOptionsMenuContext::VLGuiSoundOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                                           VLGuiMultiplayerDataStore* pStore, VLGuiIngame* pIngame)
    : VLGuiOptionsMenuContext(
          std::make_unique<VLGuiSoundOptionsMenu>(
              prepared(record, {Options::SOUND_SPATIALISATION_QUALITY, Options::SOUND_SAMPLES_QUALITY,
                                Options::SOUND_TRUE_3D, Options::MUSIC_VOLUME, Options::SOUNDFX_VOLUME}),
              pStore),
          pIngame)
{
}

VLGuiModelOptionsMenuContext::VLGuiModelOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                                           VLGuiMultiplayerDataStore* pStore, VLGuiIngame* pIngame)
    : VLGuiOptionsMenuContext(std::make_unique<VLGuiModelOptionsMenu>(
                                  prepared(record, {Options::ACTOR_MODEL_SET, Options::VISUALFX_MODEL_SET}), pStore),
                              pIngame)
{
}

// The screen reads the lights with the record's operator[], which would insert 0 for a missing id,
// so MAXIMUM_LIGHTS must stay in this list.
VLGuiGameOptionsMenuContext::VLGuiGameOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record,
                                                         VLGuiMultiplayerDataStore* pStore, VLGuiIngame* pIngame)
    : VLGuiOptionsMenuContext(std::make_unique<VLGuiGameOptionsMenu>(
                                  prepared(record, {Options::GAME_SPEED, Options::MIN_FOW_UPDATE_INTERVAL,
                                                    Options::MAXIMUM_LIGHTS, Options::PARTICLE_EMISSIONS}),
                                  pStore),
                              pIngame)
{
}

std::ostream& operator<<(std::ostream& out, const VLGuiScreenOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiScreenOptionsMenuContext");
    return out;
}

std::ostream& operator<<(std::ostream& out, const VLGuiSoundOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiSoundOptionsMenuContext");
    return out;
}

std::ostream& operator<<(std::ostream& out, const VLGuiModelOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiModelOptionsMenuContext");
    return out;
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameOptionsMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameOptionsMenuContext");
    return out;
}
