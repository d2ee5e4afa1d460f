#pragma once
// VLGuiLoadingBar: the bar of a loading dialog. It places the art of the dialog's items
// "Progress_Bar", "Back_Art" and "Background" (those the dialog has) on the scaffold root, and
// shows the progress by cutting the "Progress_Bar" art along the dialog's x axis, from the right:
// at 0 nothing shows, at 1 the whole bar. The bar never moves back: a progress below the one shown is ignored.
// Without a "Progress_Bar" item it shows no progress.
//
// The art belongs to the root's entity tree and goes with it; the bar must not be given progress
// once the root has gone.

#include "game/screens/frontend/progressdisplay.hpp"

#include "containers/constcountedptr.hpp"

#include <iosfwd>

class RenMesh;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiScaffoldRootBase;

class VLGuiLoadingBar : public VLGuiProgressDisplay
{
public:
    VLGuiLoadingBar(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root);
    ~VLGuiLoadingBar() override;

    void setProgress(float fraction) override;
    // The progress shown.
    float progress() const { return shown_; }
    // Null without a "Progress_Bar" item.
    VLGuiDialogArt* bar() const { return pBar_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiLoadingBar& bar);

private:
    VLGuiDialogArt* pBar_ = nullptr;
    CtlConstCountedPtr<RenMesh> wholeMesh_;
    float shown_ = 0.0f;
    bool cut_ = false;
};
