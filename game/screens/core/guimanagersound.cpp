// The game GUI manager's sound start-up and its music.

#include "game/screens/core/guimanager.hpp"

#include "game/screens/core/impl/guimanagerimpl.hpp"

#include "game/logic/scenario/options.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "music/channel.hpp"
#include "music/fade.hpp"
#include "music/player.hpp"
#include "music/tracklist.hpp"
#include "simulation/timesources.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "sound/sound.hpp"
#include "system/pathname.hpp"
#include "world/soundmanager.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace
{
const char* const mainChannel = "main";

const char* const trackListFiles[] = {"sounds/music/tracklists/menu.tracklist",
                                      "sounds/music/tracklists/victory.tracklist",
                                      "sounds/music/tracklists/defeat.tracklist"};

// Each list is looked for once a run, found or not.
bool trackListTried[3] = {false, false, false};

// The value starts at 0, so an option for which integerValue stores nothing reads as 0.
std::int32_t gameOption(VLLogOptions::OptionId id)
{
    std::int32_t value = 0;
    VLLogOptions::instance().integerValue(id, value);
    return value;
}

// Every start and stop of the GUI's music.
const MusicFade& musicFade()
{
    // Callers hand this fade to the channel by address or reference; being static, it outlives
    // every call and is built only once.
    static const MusicFade fade(5.0, MusicFade::EXPONENTIAL);
    return fade;
}

// One timed step of a tracker.
template <class Work>
void timedStep(BaseProgressTracker& tracker, Work work)
{
    // The work runs to its end between start and finish, and its real elapsed time goes to the
    // tracker. No step name is passed, so calls match the sequence's tasks by order alone.
    tracker.startTask();
    const PhysTimer timer(&physRealTimeSource());
    work();
    tracker.finishTask(timer.time() - timer.startTime());
}
} // namespace

// Needs the repository, so readProgressData must have run before. A sequence found there is reused
// as it is; otherwise a new one is built, stored and returned, and later calls find that one.
BaseProgressTaskSequence& soundPreloadSteps()
{
    BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
    // The repository finds a sequence by its name alone.
    if (repository.hasSequence("Init_Sound", 3))
        return *repository.sequence("Init_Sound", 3);
    auto* pSequence = new BaseProgressTaskSequence("Init_Sound", 3);
    const struct
    {
        const char* name;
        // One entry for each timedStep call in initSound, in the same order; adding, removing or
        // moving a step means changing both places. The last weight, 3.0, exceeds the other four
        // together (0.505).
        double multiplier;
    } steps[] = {{"Low_Level_Init", 0.3},
                 {"Create_Mixer", 0.1},
                 {"W4d_Level_Init", 0.005},
                 {"Add_GUI_Catalogue", 0.1},
                 {"Add_SFX_Catalogue", 3.0}};
    for (const auto& step : steps)
        pSequence->addTask(new BaseProgressTask(step.name, step.multiplier));
    repository.addSequence(pSequence);
    return *pSequence;
}

bool VLGuiManager::readSoundOption(int* pFirstQuality) const
{
    switch (gameOption(VLLogOptions::SOUND_SPATIALISATION_QUALITY))
    {
    case 0:
        return false;
    case 2:
        *pFirstQuality = 1;
        break;
    case 3:
        *pFirstQuality = 0;
        break;
    // Option 1 lands here, and so does any value without a case of its own, such as 4 or -1: sound
    // is then on at quality 2.
    default:
        *pFirstQuality = 2;
        break;
    }
    return true;
}

bool VLGuiManager::soundEnabled() const
{
    int quality = 0;
    return readSoundOption(&quality);
}

void VLGuiManager::initSound(BaseProgressReporter& reporter)
{
    // This 1 survives only when the option is 0, because readSoundOption then writes nothing.
    int quality = 1;
    readSoundOption(&quality);
    BaseProgressTracker tracker(soundPreloadSteps(), reporter);

    timedStep(tracker, [] { startSoundSystem(SysPathName("sounds/redist")); });

    std::unique_ptr<SndDevice> pDevice;
    // With option 3 the qualities 0, 1 and 2 are tried in turn until one gives a device. The
    // counter has moved one past the opened quality by then, so it must not be read afterwards.
    timedStep(tracker, [&] {
        // Down the qualities to pan and volume, which is the last one tried.
        for (; quality <= 2 && !pDevice; ++quality)
            pDevice.reset(openSoundDevice(nullptr, quality));
    });
    // No device ends the start-up here with the last three steps not run and no music player made;
    // the music methods test for that null pointer.
    if (!pDevice)
        return;

    // The device moves into the sound manager and pDevice is empty from here on, so the code below
    // reaches it through sounds.device(). The instance is fetched only after this step has created
    // it.
    timedStep(tracker, [&] { w4dCreateSoundManager(std::move(pDevice)); });
    W4dSoundManager& sounds = W4dSoundManager::instance();
    timedStep(tracker, [&] { sounds.readDefinitions(SysPathName("sounds/gui/gui.dat")); });
    timedStep(tracker, [&] {
        // Only the value 1 picks the high quality catalogue; any other value gets the low quality
        // one.
        sounds.readDefinitions(SysPathName(gameOption(VLLogOptions::SOUND_SAMPLES_QUALITY) == 1
                                               ? "sounds/high_quality_sfx/snddef_22k.dat"
                                               : "sounds/low_quality_sfx/snddef_11k.dat"));
    });

    sounds.minEarHeight(10.0f);
    sounds.maxEarHeight(50.0f);
    sounds.nearEarDistance(10.0f);
    sounds.farEarDistance(75.0f);

    VLGuiManagerImpl& impl = *pImpl_;
    // A player left from an earlier call is released first; on the first call this deletes null,
    // which does nothing. The channel has to be added here because playGuiMusic only looks it up.
    delete impl.musicPlayer;
    impl.musicPlayer = new MusicPlayer(sounds.device());
    impl.musicPlayer->addChannel(mainChannel);

    // The options count in thousandths: 750 becomes 0.75. The float divisor keeps the fraction
    // that an integer division would drop.
    sounds.device().setMasterVolume(gameOption(VLLogOptions::SOUNDFX_VOLUME) / 1000.0f);
    impl.musicPlayer->setMusicVolume(gameOption(VLLogOptions::MUSIC_VOLUME) / 1000.0f);
    setSndFakePointFallback(gameOption(VLLogOptions::SOUND_TRUE_3D) == 0);
}

void VLGuiManager::playMenuMusic()
{
    playGuiMusic(MENU_MUSIC);
}

void VLGuiManager::playVictoryMusic()
{
    playGuiMusic(VICTORY_MUSIC);
}

void VLGuiManager::playDefeatMusic()
{
    playGuiMusic(DEFEAT_MUSIC);
}

void VLGuiManager::playGuiMusic(MusicState list)
{
    VLGuiManagerImpl& impl = *pImpl_;
    if (!impl.musicPlayer)
        return;
    CtlCountedPtr<MusicTrackList>& trackList = impl.guiTrackLists[list];
    if (!trackListTried[list])
    {
        // Set before the attempt, so a missing or unreadable file is neither looked for nor
        // reported again at each call. The list then stays unset, and the check before play leaves
        // the current music and state alone.
        trackListTried[list] = true;
        if (const SysPathName file(trackListFiles[list]); file.existsAsFile())
        {
            if (MusicTrackList* pRead = readTrackList(file))
                trackList = CtlCountedPtr<MusicTrackList>(pRead);
        }
        else
        {
            const std::string shown = sndShownPath(file);
            sndWarnOnce("track list " + shown, "The music track list '" + shown + "' cannot be read; it has no tracks");
        }
    }
    MusicChannel* pChannel = impl.musicPlayer->channel(mainChannel);
    // Removes the other channels but keeps "main", so the pointer fetched just before remains
    // usable. This happens even when the requested list is already playing or could not be read.
    selectMainChannel();
    if (pChannel && trackList.isSet() && impl.musicState != list)
    {
        // The state changes only together with an actual play, so it keeps naming the list last
        // started. Asking for that list again does not restart it.
        pChannel->play(trackList, &musicFade());
        impl.musicState = list;
    }
}

void VLGuiManager::stopMusic()
{
    VLGuiManagerImpl& impl = *pImpl_;
    if (!impl.musicPlayer)
        return;
    MusicChannel* pChannel = impl.musicPlayer->channel(mainChannel);
    // In this state whatever sounds on "main" was not started by playGuiMusic, so it is left
    // playing.
    if (impl.musicState == NO_MUSIC)
        return;
    if (pChannel && pChannel->currentStream())
        pChannel->fadeOut(musicFade());
    // Reset even when there was no stream to fade, so that the next request for the same list
    // starts it again.
    impl.musicState = NO_MUSIC;
}

void VLGuiManager::selectMainChannel()
{
    if (MusicPlayer* pPlayer = pImpl_->musicPlayer)
        pPlayer->keepOnlyChannel(mainChannel);
}

VLGuiManager::MusicState VLGuiManager::musicState() const
{
    return static_cast<MusicState>(pImpl_->musicState);
}
