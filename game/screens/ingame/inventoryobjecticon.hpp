#pragma once
// The icons of the player's inventory on the heads-up display. VLGuiInventoryIcon stands for one
// object or a stack of one aggregable kind of non-usable objects, VLGuiInventoryObjectIcon for
// usable ones. An icon is a push button and a battle resource: a click makes it current, and the
// next right click in the world drops its top object there (on the ground, where an object or a
// corpse lies) or gives it to the actor clicked, when the object accepts that actor. A right
// release on a usable object's icon uses the top object on the player's wizard.
//
// The icon item (the tag is the kind's "iconmodelname") gives the model, its depth,
// "TXW_Placeholder_Texture" (atlas, placeholder region, link: the link shows the kind's
// "icontexturename" region), "Min_Flit_Time" and "Max_Flit_Speed" (the glide to a new slot; 0
// without them, and the icon jumps) and "cannot_use_sound". "Inventory_Object_Icon_Numbering"
// places the number (the count: objects, or uses left on a usable icon) shown for kinds with
// several shots or that stack; "Inventory_Object_Icon_Tooltip" the tooltip with the kind's name.
// Icons of campaign artifacts are disabled. The kind's cursor model ("cursormodelname" at
// "cursorscale") is a run-time cursor mode while the icon lives.

#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "gui/pushbutton.hpp"
#include "world/observer.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class GuiW4dBoundedIdMapper;
class VLGuiDialogData;
class VLGuiDialogText;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLGuiInventoryIconVisual;
class VLGuiInventoryView;
class VLGuiResourceBank;
class VLLogInventoryObject;
class VLLogNonUseableInventoryObject;
class VLLogUseableInventoryObject;
class VLPhysInventoryObjectData;
class W4dEntity;

class VLGuiInventoryIcon : public VLGuiResource,
                           public GuiPushButton,
                           public VLGuiResourceBankEntry,
                           public W4dObserver
{
public:
    VLGuiInventoryIcon(const VLPhysInventoryObjectData& data, GuiW4dBoundedIdMapper& idMapper,
                       VLGuiResourceBank& bank, VLGuiInventoryView& view, const VLGuiDialogData& dialog,
                       VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup);
    ~VLGuiInventoryIcon() override;

    string name() const override { return "VLGuiInventoryIcon"; }

    // The resource: acts with the top object.
    void orderToPoint(const MexPoint3d& point) override;
    void orderOntoHandHeld(VLLogHandHeldObject& object) override;
    void orderOntoCorpse(VLLogCorpse& corpse) override;
    void orderOntoActor(VLLogActor& actor) override;
    std::int32_t defaultCursor() const override;
    std::int32_t cursorForPoint(const MexPoint3d& point) const override;
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject& object) const override;
    std::int32_t cursorForCorpse(const VLLogCorpse& corpse) const override;
    std::int32_t cursorForActor(const VLLogActor& actor) const override;
    void activate() override;
    void deactivate() override;
    bool wantsLeftClick() const override;
    void leftClick() override;

    // Stacking: an object of the icon's own kind.
    virtual bool acceptsNonUseable(const VLLogNonUseableInventoryObject& object) const;
    virtual bool acceptsUseable(const VLLogUseableInventoryObject& object) const;
    virtual void addNonUseable(VLLogNonUseableInventoryObject& object);
    virtual void addUseable(VLLogUseableInventoryObject& object);
    // The icon deletes itself when no object is left.
    virtual void removeObject(VLLogInventoryObject& object);
    // The number shown.
    virtual std::size_t count() const;

    CtlCountedPtr<GuiToolTip> toolTip() override;
    // Glides to the slot.
    void place(const MexTransform2d& slot) override;
    string entryName() const override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // In the order they joined; the last is the top object.
    const std::vector<VLLogInventoryObject*>& objects() const;
    const VLPhysInventoryObjectData& data() const;
    bool isSelected() const;
    std::uint32_t cursorMode() const;
    W4dEntity& model() const;
    // Null when the kind shows no number.
    const VLGuiDialogText* numberText() const;
    // The kind's picture shows (false: the placeholder).
    bool showsPicture() const;
    double minFlitTime() const;
    float maxFlitSpeed() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInventoryIcon& icon);

protected:
    void clicked() override;
    void add(VLLogInventoryObject& object);
    void remove(VLLogInventoryObject& object);
    void refreshNumber();
    VLLogInventoryObject* topObject() const;
    VLGuiInventoryIconVisual& visual() const;

    // While the icon's own input handler runs: an icon left empty then goes after the dispatch.
    bool handlingInput_ = false;

private:
    GuiW4dBoundedIdMapper* pIdMapper_;
    std::uint32_t pickId_ = 0;
    std::unique_ptr<VLGuiInventoryIconVisual> pVisual_;
};

class VLGuiInventoryObjectIcon : public VLGuiInventoryIcon
{
public:
    VLGuiInventoryObjectIcon(const VLPhysInventoryObjectData& data, GuiW4dBoundedIdMapper& idMapper,
                             VLGuiResourceBank& bank, VLGuiInventoryView& view, const VLGuiDialogData& dialog,
                             VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup);
    ~VLGuiInventoryObjectIcon() override;

    string name() const override { return "VLGuiInventoryObjectIcon"; }

    bool acceptsNonUseable(const VLLogNonUseableInventoryObject& object) const override;
    void addNonUseable(VLLogNonUseableInventoryObject& object) override;
    void addUseable(VLLogUseableInventoryObject& object) override;
    void removeObject(VLLogInventoryObject& object) override;
    // The uses left of the usable objects.
    std::size_t count() const override;
    // A use refreshes the number.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // By world id.
    const std::vector<VLLogUseableInventoryObject*>& useableObjects() const;

protected:
    // Command 1 of translator "VLGuiInventoryObjectIcon": the top object used on the player's
    // wizard, or "cannot_use_sound" when it cannot be.
    bool unhandledButtonCursorKeyEvent(const DevKeyEvent& event) override;

private:
    std::vector<VLLogUseableInventoryObject*> useable_;
};
