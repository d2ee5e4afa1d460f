#pragma once
// GuiManager: drives the GUI's per-frame work. Each frame it lets the input event manager dispatch
// the input gathered since the last frame (or discards it when there is none) and calls every update
// responder. Registrations and removals wait for the next flush, so a walk never sees its set change.
// Responders are called in the order they registered (never by address, so a recorded run replays in
// the same order).

#include <iosfwd>
#include <memory>

class GuiInputEventManager;
class GuiUpdateResponder;
class GuiManagerImpl;

class GuiManager
{
public:
    static GuiManager& instance();
    ~GuiManager();

    void addUpdateResponder(GuiUpdateResponder* pResponder);
    void removeUpdateResponder(GuiUpdateResponder* pResponder);
    void update();

    // Takes ownership; a second call replaces the pointer.
    void setInputEventManager(GuiInputEventManager* pManager);
    GuiInputEventManager* inputEventManager() const;

    friend std::ostream& operator<<(std::ostream& out, const GuiManager& manager);

    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;

private:
    GuiManager();
    std::unique_ptr<GuiManagerImpl> pImpl_;
};
