#pragma once
// VLGuiHandHeldCursorTarget: the cursor target of a hand-held object lying in the world.

#include "game/screens/ingame/objectcursortarget.hpp"

class VLLogHandHeldObject;

class VLGuiHandHeldCursorTarget : public VLGuiObjectCursorTarget
{
public:
    VLGuiHandHeldCursorTarget(VLGuiIngameScaffold& scaffold, VLLogHandHeldObject& object);
    ~VLGuiHandHeldCursorTarget() override;

    string name() const override { return "VLGuiHandHeldCursorTarget"; }
    std::int32_t cursorMode() override;

protected:
    void orderOnto(VLGuiResource& resource) override;

private:
    VLLogHandHeldObject* pObject_;
};
