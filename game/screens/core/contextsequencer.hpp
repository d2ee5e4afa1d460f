#pragma once
// VLGuiContextSequencer: the game's context sequencer. After every change of context it has the
// application drain the pending keyboard and mouse messages and discard every queued input event,
// so that input given while a context was loading never reaches the next one.

#include "gui/contextsequencer.hpp"

#include <iosfwd>

class AfxAppBase;

class VLGuiContextSequencer : public GuiContextSequencer
{
public:
    // Owns the first context; the application is not owned.
    VLGuiContextSequencer(GuiContext* pFirst, AfxAppBase* pApplication);
    ~VLGuiContextSequencer() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiContextSequencer& sequencer);

protected:
    void contextChanged() override;

private:
    AfxAppBase* pApplication_;
};
