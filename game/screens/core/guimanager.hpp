#pragma once
// VLGuiManager: the game GUI's process-wide manager. It performs the GUI's start-up (once, from the
// start-up context) and runs the per-frame update that the application's frame loop calls: when
// rendering is enabled and the device starts a frame, the display is drawn, the GUI manager updates
// and the frame ends; otherwise only the GUI manager updates.
//
// The display is the world's scene manager, which owns the renderer device, made only when
// "Models/FoW/FoW.gtd" exists (the device's global texture definition); each frame the world manager
// renders the scenes that the screens add to it.
// Start-up also installs the localised string library "vl2strings.dll" as the global string table
// and names "vl2.tra" as the keyboard translator file; shutdown clears the font cache and removes
// and deletes the string table.
// The window procedure may reach the manager before Startup, so everything that uses the device
// checks that it exists. Main thread only.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class RenDevice;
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

    // To the current progress reporter's information at level 0, when one is set.
    void log(const string& text) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiManager& manager);

private:
    VLGuiManager();
    std::unique_ptr<VLGuiManagerImpl> pImpl_;
};
