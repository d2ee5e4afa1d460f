#pragma once
// VLGuiRingModel: the wizard ring of the quick-battle, loading and character screens, a ring model
// that shows the colour of a race by its texture. makeRingModel reads its item's "RingModel",
// "RingPosition" (x, y), "RingScale" (x, y, z) and "RingDepth"; a property the item lacks gives a
// warning naming the item, and 0 (a scale of 1).
//
// The races' textures: 0 (no race) "quickbattlemenu_wizring_grey_ba.tga", 1 to 8
// "quickbattlemenu_wizring1_ba.tga" to "quickbattlemenu_wizring8_ba.tga"; any other index shows
// the grey one.

#include "world/entity.hpp"

#include "containers/string.hpp"

#include <memory>
#include <string_view>

class MexTransform2d;
class MexVec3;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiRingModel : public W4dEntity
{
public:
    // A copy of the model under the root entity at the position (no rotation) and depth, scaled,
    // with an entity id of the GUI's table.
    VLGuiRingModel(const string& model, const VLGuiScaffoldRootBase& root, const MexTransform2d& position,
                   const MexVec3& scale, float depth);
    ~VLGuiRingModel() override;

    // The ring in the race's texture.
    void setRace(int race);
    // setRace(0).
    void clearRace();

    void debugPrint(std::ostream& out) const override;

private:
    const VLGuiScaffoldRootBase* pRoot_;
};

std::unique_ptr<VLGuiRingModel> makeRingModel(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item);

// The texture of the race index (the grey ring outside 1 to 8).
string vlGuiRingTextureName(int race);
