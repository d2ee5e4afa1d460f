#pragma once
// GuiW4dPickHandler: names the cursor target that an entity hit by the pointer's line stands for,
// for one scene of a GuiW4dFlexiCommandGroup.

class GuiCursorTarget;
class MexPoint3d;
class W4dEntity;

class GuiW4dPickHandler
{
public:
    virtual ~GuiW4dPickHandler() = default;
    // True with the target in pTarget.
    virtual bool cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d& hitPoint, GuiCursorTarget*& pTarget) = 0;
};
