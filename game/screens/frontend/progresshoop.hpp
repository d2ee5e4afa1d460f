#pragma once
// VLGuiProgressHoop: the progress display of the loading screens, a ring of segments of which a
// growing arc is lit. Its item names two other items of its dialog ("Progress_Hoop_Back_Data",
// the fixed backdrop's, and "Progress_Hoop_Front_Data", the ring's) and the textures of lit and
// unlit segments ("Ring_Texture_FileName", "Lack_Texture_FileName"; each property's first value).
// Both models are placed on the scaffold root and belong to it; the hoop keeps the ring.
//
// The ring's segments are the level-0 materials of its model, material k colouring segment k. A
// progress f lights n segments (setRingSweep of f x 360 degrees), starting at segment
// count - count / 4, the others showing the lack texture; every call rebuilds the ring's override
// list from its current materials. The two textures are the process's: the first hoop to show
// progress creates them from its names, and every later hoop shows those.
//
// A ring of fewer than 2 segments cannot show progress: it keeps its own materials, with one
// warning naming its model.

#include "game/screens/frontend/progressdisplay.hpp"

#include "containers/string.hpp"

#include <iosfwd>

class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class W4dEntity;

class VLGuiProgressHoop : public VLGuiProgressDisplay
{
public:
    static constexpr float ringRadius = 63.5871f;
    static constexpr float textureRadius = 0.4995f;

    VLGuiProgressHoop(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root);
    ~VLGuiProgressHoop() override;

    void setProgress(float fraction) override;

    // Null when the dialog lacks the ring's item.
    W4dEntity* frontModel() const { return pFront_; }
    const string& ringTextureName() const { return ringTexture_; }
    const string& lackTextureName() const { return lackTexture_; }
    // The segment lit first, for count segments.
    static int firstLitSegment(int count) { return count - count / 4; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiProgressHoop& hoop);

private:
    W4dEntity* pFront_ = nullptr;
    string frontModelName_;
    string ringTexture_;
    string lackTexture_;
    bool warned_ = false;
};
