/*
 * Narrows the general object target to corpses by overriding the cursor mode and the order.
 */
#pragma once
// VLGuiCorpseCursorTarget: the cursor target of a corpse.

#include "game/screens/ingame/objectcursortarget.hpp"

class VLLogCorpse;

class VLGuiCorpseCursorTarget : public VLGuiObjectCursorTarget
{
public:
    VLGuiCorpseCursorTarget(VLGuiIngameScaffold& scaffold, VLLogCorpse& object);
    ~VLGuiCorpseCursorTarget() override;

    string name() const override { return "VLGuiCorpseCursorTarget"; }
    std::int32_t cursorMode() override;

protected:
    void orderOnto(VLGuiResource& resource) override;

private:
    // Not owned; the object given to the base, kept under its own type.
    VLLogCorpse* pObject_;
};
