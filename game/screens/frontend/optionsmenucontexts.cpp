#include "game/screens/frontend/optionsmenucontexts.hpp"

#include "game/screens/frontend/optionstabs.hpp"

#include "game/logic/scenario/options.hpp"

using Options = VLLogOptions;

VLGuiOptionsMenuNavigator::Record& VLGuiOptionsMenuContext::prepared(VLGuiOptionsMenuNavigator::Record& record,
                                                                     std::initializer_list<int> optionIds)
{
    for (const int id : optionIds)
        if (!record.contains(unsigned(id)))
            record[unsigned(id)] = VLGuiOptionsMenuNavigator::presentValue(id);
    return record;
}

GuiContext* VLGuiOptionsMenuContext::nextContext(int exitCode)
{
    VLGuiOptionsMenuNavigator& navigator = VLGuiOptionsMenuNavigator::instance();
    switch (exitCode)
    {
    case VLGuiOptionsMenu::OK:
        navigator.writeOptions();
        return navigator.createReturnContext();
    case VLGuiOptionsMenu::OTHER_TAB:
        return navigator.createTabContext();
    default:
        navigator.applyOptions();
        return navigator.createReturnContext();
    }
}

VLGuiScreenOptionsMenuContext::VLGuiScreenOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record)
    : VLGuiOptionsMenuContext(std::make_unique<VLGuiScreenOptionsMenu>(
          prepared(record, {Options::SCREEN_WIDTH, Options::SCREEN_HEIGHT, Options::SCREEN_BRIGHTNESS})))
{
}

VLGuiSoundOptionsMenuContext::VLGuiSoundOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record)
    : VLGuiOptionsMenuContext(std::make_unique<VLGuiSoundOptionsMenu>(
          prepared(record, {Options::SOUND_SPATIALISATION_QUALITY, Options::SOUND_SAMPLES_QUALITY, Options::SOUND_TRUE_3D,
                            Options::MUSIC_VOLUME, Options::SOUNDFX_VOLUME})))
{
}

VLGuiModelOptionsMenuContext::VLGuiModelOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record)
    : VLGuiOptionsMenuContext(
          std::make_unique<VLGuiModelOptionsMenu>(prepared(record, {Options::ACTOR_MODEL_SET, Options::VISUALFX_MODEL_SET})))
{
}

VLGuiGameOptionsMenuContext::VLGuiGameOptionsMenuContext(VLGuiOptionsMenuNavigator::Record& record)
    : VLGuiOptionsMenuContext(std::make_unique<VLGuiGameOptionsMenu>(
          prepared(record, {Options::GAME_SPEED, Options::MIN_FOW_UPDATE_INTERVAL, Options::MAXIMUM_LIGHTS,
                            Options::PARTICLE_EMISSIONS})))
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
