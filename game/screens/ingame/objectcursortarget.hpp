#pragma once
// VLGuiObjectCursorTarget: what the cursor targets of things lying in the world (hand-held objects
// and corpses) share. The target sits in the battle's id mapper under its object's world id, the
// pointer over it makes it the cursor-mode source, a right release orders onto the object and a
// left release is offered to the current resource. It deletes itself when the object is deleted
// or taken out of the world.

#include "game/screens/ingame/cursormodesource.hpp"

#include "gui/cursortarget.hpp"
#include "world/observer.hpp"

#include <cstdint>

class GuiW4dBoundedIdMapper;
class VLGuiCursorManager;
class VLGuiIngameScaffold;
class VLGuiResource;
class W4dSubject;

class VLGuiObjectCursorTarget : public GuiCursorTarget, public VLGuiCursorModeSource, public W4dObserver
{
public:
    ~VLGuiObjectCursorTarget() override;

    bool hasObject() const { return pObject_ != nullptr; }
    std::uint32_t pickId() const { return pickId_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

protected:
    VLGuiObjectCursorTarget(VLGuiIngameScaffold& scaffold, W4dSubject& object);

    VLGuiResource& resource() const;
    // The right button's order onto the object.
    virtual void orderOnto(VLGuiResource& resource) = 0;

    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    VLGuiIngameScaffold* pScaffold_;
    W4dSubject* pObject_;
    std::uint32_t pickId_;
    // Kept for the destructor, which may run while the scaffold goes.
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiCursorManager* pCursorManager_;
};

// A left release offered to the current resource: taken only when the resource wants it.
bool vlGuiOfferLeftClick(VLGuiResource& resource);
