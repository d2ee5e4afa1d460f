#pragma once
// VLGuiIngredientVisual: the picture of one ingredient on the portmanteau screen, a copy of the
// art data's ingredient model under the scaffold root, wearing the ingredient's own texture (its
// "portmanteautexture") in a white material.

#include "world/entity.hpp"

class MexTransform2d;
class VLGuiPortmanteauArtData;
class VLGuiScaffoldRootBase;
class VLPhysIngredientData;

class VLGuiIngredientVisual : public W4dEntity
{
public:
    // At the root's item transform for the position and depth, with an entity id of the GUI.
    VLGuiIngredientVisual(const VLGuiPortmanteauArtData& artData, const VLGuiScaffoldRootBase& root,
                          const MexTransform2d& position, float depth);
    ~VLGuiIngredientVisual() override;

    // Nothing for no data or data without a texture.
    void showIngredient(const VLPhysIngredientData* pData);
    // A carried visual is not picked, so that the pick finds what lies under it.
    void setCarried(bool carried);
    bool isCarried() const;

    void debugPrint(std::ostream& out) const override;
};
