#pragma once
// VLGuiManager: the game GUI's process-wide manager, through which the screens reach the display,
// the renderer device, the input event manager, the localised strings, the GUI texture groups,
// the load-step timings, the global variables and the music player.
//
// Startup (once, from the start-up context) sets up the display and its device (made only when
// "Models/FoW/FoW.gtd" exists, at the screen options' resolution, else the main window's size,
// with the gamma and the light limit of the game options), hides the system cursor, installs the string library "vl2strings.dll",
// registers the persistent classes, names "vl2.tra" as the keyboard translator file, installs
// the game's input event manager with its cursor, reads the texture groups, the load-step
// timings and the global variables, and sets the particle detail of the game options.
// shutdown (once, from the shutdown context) saves the global variables and the timings and
// releases everything in turn, down to the display, and shows the system cursor again.
//
// Where the start-up files live: the load-step timings "PData/ProgressData.ppd" in the user's
// cache folder, read from there first and then from the game root's shipped copy; the global
// variables in the settings (current user, "global variables"/"variables", their saved form as
// hexadecimal text); screenshots and frame dumps in "screenshots" of the user's data folder.
//
// Sound (game option 3: 0 off; 1, 2, 3 on, trying the sound providers from pan and volume, light
// HRTF and full HRTF down to pan and volume) starts in the global preload's first step: the sound
// system, the device at the first quality that opens, the scene graph's sound manager with the GUI
// and effects catalogues and its ear model, the music player with its channel "main", the master
// and music volumes (options 7 and 6, in thousandths) and the positional fallback (option 5 = 0).
// The GUI's music lists (menu, victory, defeat) play on "main", each read once a run at its first
// use and faded in and out over 5 s; asking for the list that plays changes nothing. Without a
// music player the music operations do nothing.
//
// The per-frame update: while rendering is enabled and the device starts a frame, the display is
// drawn, the frame dumper checks its keys, the GUI manager updates and the frame ends (unless a
// renderFrame inside the update ended it); otherwise only the GUI manager updates. Then the music
// player and the frame dump step run in every frame.
// The window procedure may reach the manager before Startup, so everything that uses the device
// checks that it exists. Main thread only.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class BaseProgressReporter;
class BaseProgressTaskRepository;
class BaseProgressTaskSequence;
class MusicPlayer;
class RenDevice;
class RenTextureGroups;
class SimVariableHolder;
class VLGuiManagerImpl;

class VLGuiManager
{
public:
    static VLGuiManager& instance();
    ~VLGuiManager();
    VLGuiManager(const VLGuiManager&) = delete;
    VLGuiManager& operator=(const VLGuiManager&) = delete;

    void Startup();
    void shutdown();
    // Between Startup and shutdown.
    bool started() const;

    // One frame of the game GUI.
    void update();
    // One frame of the display outside the per-frame update, for contexts whose own work keeps the
    // frame loop waiting; it neither dispatches input nor runs the update responders.
    void renderFrame();

    void setRenderEnabled(bool enabled);
    bool renderEnabled() const;

    // Null when no device was made.
    RenDevice* renderDevice() const;
    // Valid from Startup to shutdown.
    RenTextureGroups& textureGroups() const;
    // Valid from readProgressData (in Startup) to shutdown.
    BaseProgressTaskRepository& progressData() const;
    SimVariableHolder& globalVariables() const;
    // Null without sound.
    MusicPlayer* musicPlayer() const;

    // Option 3: whether sound is on and, when it is, the first provider quality to try (0 full
    // HRTF, 1 light HRTF, 2 pan and volume); the quality is left alone when sound is off.
    bool readSoundOption(int* pFirstQuality) const;
    bool soundEnabled() const;
    // The sound start-up, as the timed steps of soundPreloadSteps on the reporter.
    void initSound(BaseProgressReporter& reporter);

    // Which GUI music list plays on "main".
    enum MusicState
    {
        MENU_MUSIC = 0,
        VICTORY_MUSIC = 1,
        DEFEAT_MUSIC = 2,
        NO_MUSIC = 3
    };
    void playMenuMusic();
    void playVictoryMusic();
    void playDefeatMusic();
    // Fades out what plays on "main" (nothing when no GUI list plays); the state is NO_MUSIC after.
    void stopMusic();
    // Deletes every channel of the music player but "main".
    void selectMainChannel();
    MusicState musicState() const;

    // The persistent classes of the scene graph, the motion plans, the game data, the logic and
    // the game GUI (the data base, its scenarios, time points);
    // each registration does its work only once.
    void registerPersistentClasses();

    // To the current progress reporter's information at level 0, when one is set.
    void log(const string& text) const;

    // The start-up files.
    void saveGlobalVariables();
    void loadGlobalVariables();
    // A file that does not read is reported and an empty repository used.
    void readProgressData();
    // Written to a temporary file that replaces the old one.
    void writeProgressData();

    // Screenshots and diagnostics, on the device's statistics; nothing without a device.
    void takeScreenshot();
    // Every frame, from the screens: the statistics text follows statisticsShown.
    void showDiagnostics();
    // Statistics text, then time bars, then neither.
    void toggleStatistics();
    void cycleStatisticsLevel();
    void scaleTargetRate(double factor);
    bool statisticsShown() const;

    VLGuiManagerImpl& impl() { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiManager& manager);

private:
    VLGuiManager();
    void playGuiMusic(MusicState list);
    std::unique_ptr<VLGuiManagerImpl> pImpl_;
};

// The sound start-up's weighted steps: "Init_Sound" version 3 of the load-step timings, made and
// stored there when they do not hold it.
BaseProgressTaskSequence& soundPreloadSteps();
