#pragma once
// VLGuiManager: the game GUI's process-wide manager, through which the screens reach the display,
// the renderer device, the input event manager, the localised strings, the GUI texture groups,
// the load-step timings, the global variables and the music player.
//
// Startup (once, from the start-up context) sets up the display and its device (made only when
// "Models/FoW/FoW.gtd" exists, at the main window's size, with the gamma and the light limit of
// the game options), hides the system cursor, installs the string library "vl2strings.dll",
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
// The per-frame update: while rendering is enabled and the device starts a frame, the display is
// drawn, the frame dumper checks its keys, the GUI manager updates and the frame ends (unless a
// renderFrame inside the update ended it); otherwise only the GUI manager updates. Then the music
// player and the frame dump step run in every frame.
// The window procedure may reach the manager before Startup, so everything that uses the device
// checks that it exists. Main thread only.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class BaseProgressTaskRepository;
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
    std::unique_ptr<VLGuiManagerImpl> pImpl_;
};
