#pragma once
// GuiContextSequencer: owns the current screen context and, once a frame, replaces it by its successor
// when it has finished. The application quits when no context is left.

#include "gui/updateresponder.hpp"

#include <iosfwd>

class GuiContext;

class GuiContextSequencer : public GuiUpdateResponder
{
public:
    GuiContextSequencer();
    explicit GuiContextSequencer(GuiContext* pFirst);
    ~GuiContextSequencer() override;

    string name() const override { return "GuiContextSequencer"; }
    void update() override;

    bool hasContext() const { return pContext_ != nullptr; }
    GuiContext* context() const { return pContext_; }

    friend std::ostream& operator<<(std::ostream& out, const GuiContextSequencer& sequencer);

protected:
    virtual void contextWillChange() {}
    virtual void contextChanged() {}

private:
    GuiContext* pContext_ = nullptr;
};
