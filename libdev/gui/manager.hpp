#pragma once
// GuiManager: drives the GUI's per-frame work. Each frame it lets the input event manager dispatch
// the input gathered since the last frame (or discards it when there is none) and calls every update
// responder. Registrations and removals wait for the next flush, so a walk never sees its set change.

#include <iosfwd>
#include <memory>

class GuiUpdateResponder;
class GuiManagerImpl;

// What the GUI manager needs of the input event manager.
class GuiInputEventManager
{
public:
    virtual ~GuiInputEventManager() = default;
    virtual void dispatchEvents() = 0;
};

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
