#pragma once
// VLGuiDialogScaffold: one dialog on the screen, built from its dialog data: the scaffold root
// (scene, camera, lighting), the pointer model of the item "Cursor" that follows the mouse, and
// the command group with its navigator through which the dialog's controls take input. Screens
// place their models, texts and widgets under the root and their controls on the navigator.
//
// Scaffolds stack (VLGuiDialogScaffoldStack): a new one makes the one below inactive, and only
// the active one shows its pointer, takes input and runs its clock, a real-time stopwatch from
// its construction that stands still while it is inactive. A scaffold that drives the world clock
// (all but the chat over a running battle) sets the world time to its clock every frame while
// active, and back to the simulation time when it goes.
//
// The pointer shows while the hide count is 0: it starts at 1, activation takes one from it and
// deactivation adds one back, and each hide needs its unhide. Without a "Cursor" item, or with a
// model the repository does not know, a warning names the dialog and the scaffold has no pointer
// model (it is then never visible).
//
// Destroying a scaffold takes it off the stack, hides its scene, releases its texture groups and
// hands the root and the command group to the deferred deletion, which deletes the group and then
// the root at its next update: a scaffold may be destroyed from inside a click on its own group.

#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class GuiAutoTabNavigator;
class GuiW4dCommandGroup;
class MexPoint2d;
class VLGuiCursor;
class VLGuiDialogData;
class VLGuiDialogScaffoldImpl;
class VLGuiScaffoldRoot;
class W4dEntity;

class VLGuiDialogScaffold : public GuiUpdateResponder
{
public:
    // The command group's ownership passes to the scaffold.
    VLGuiDialogScaffold(const VLGuiDialogData& dialog, GuiW4dCommandGroup* pCommandGroup, bool drivesWorldClock);
    // With a command group of its own.
    VLGuiDialogScaffold(const VLGuiDialogData& dialog, bool drivesWorldClock);
    ~VLGuiDialogScaffold() override;

    GuiW4dCommandGroup& commandGroup() const;
    GuiAutoTabNavigator& navigator() const;
    VLGuiScaffoldRoot& root() const;

    // While active: the pointer model to the pointer, the world clock, the diagnostics.
    void update() override;

    // By the stack only.
    void activate();
    void deactivate();
    bool isActive() const;

    void hide();
    void unhide();
    bool isCursorVisible() const;
    // Null without a pointer model.
    VLGuiCursor* cursor() const;

    // Moves the entity under the pointer model, keeping where it is, so that it follows the pointer;
    // without a pointer model under the root entity.
    void attachEntity(W4dEntity* pEntity);
    // The pointer model's dialog point; without one, the dialog point under the pointer.
    MexPoint2d cursorPosition() const;

    // The scaffold's clock: real seconds since its construction, not counting its time inactive.
    double clockTime() const;
    bool drivesWorldClock() const;
    // When the scaffold drives the world clock: the world time becomes its clock's reading.
    void updateWorldClock();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogScaffold& scaffold);

private:
    void placeCursor();

    std::unique_ptr<VLGuiDialogScaffoldImpl> pImpl_;
};

// The world time set as the scaffolds set it: the scene graph's sounds brought up to date first.
void vlGuiSetWorldTime(double time);
