#pragma once
// VLGuiCompoundWidget: a game control made of several pickable models (a slider's trough and
// thumb, the pieces of the campaign screens' spenders), each one a VLGuiCompoundPartTarget child
// of the control. The pointer on a piece gives the control the focus; every cursor key event a
// piece receives (presses, releases, double clicks) goes to processPartKeyEvent, which says what the
// click on that piece means and whether it was taken. Keys the control has through the focus go
// to doProcessKeyEvent as for any key handler.

#include "gui/compoundkeyhandler.hpp"

class DevKeyEvent;
class GuiKeyHandlerNavigator;
class VLGuiCompoundPartTarget;

class VLGuiCompoundWidget : public GuiCompoundKeyHandler
{
public:
    explicit VLGuiCompoundWidget(GuiKeyHandlerNavigator* pNavigator);
    explicit VLGuiCompoundWidget(GuiCompoundKeyHandler* pParent);
    ~VLGuiCompoundWidget() override;

    // A cursor key event of one of its pieces; true when taken.
    virtual bool processPartKeyEvent(VLGuiCompoundPartTarget* pTarget, const DevKeyEvent& event) = 0;

protected:
    bool doProcessKeyEvent(const DevKeyEvent& event) override = 0;
};
