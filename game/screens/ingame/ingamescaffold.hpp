#pragma once
// VLGuiIngameScaffold: the battle screen. The battle scene over its own world root (id 1021),
// under which the level, the actors and the cameras hang; the heads-up scaffold root made from
// the overlay dialog, drawn without view-volume tests; the battle cursor; and the in-game command
// group. Inactive from construction: activating adds the battle scene to the scene manager after
// the scenes already there, shows the heads-up root and makes the command group the active one;
// deactivating undoes that (the active group is cleared only when it is this one).

#include <iosfwd>
#include <memory>

class VLGuiCursorManager;
class VLGuiDialogData;
class VLGuiIngame;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffoldImpl;
class VLGuiScaffoldRoot;
class W4dRoot;
class W4dScene;

class VLGuiIngameScaffold
{
public:
    VLGuiIngameScaffold(VLGuiIngame& battle, const VLGuiDialogData& dialog);
    // Deactivates; then the command group, the cursor manager, the battle scene, the heads-up
    // root and the world root go, in this order.
    ~VLGuiIngameScaffold();
    VLGuiIngameScaffold(const VLGuiIngameScaffold&) = delete;
    VLGuiIngameScaffold& operator=(const VLGuiIngameScaffold&) = delete;

    VLGuiIngameCommandGroup& commandGroup() const;
    VLGuiCursorManager& cursorManager() const;
    // The battle scene.
    W4dScene& viewport() const;
    W4dRoot& worldRoot() const;
    // The heads-up root.
    VLGuiScaffoldRoot& root() const;

    void activate();
    void deactivate();
    bool isActive() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameScaffold& scaffold);

private:
    std::unique_ptr<VLGuiIngameScaffoldImpl> pImpl_;
};
