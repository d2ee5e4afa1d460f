#pragma once
// VLGuiWizardSpottedIcon: the heads-up icon of a wizard that came into the local race's sight, on
// a slot of the player alert bank. It shows the wizard class's portrait in place of the model's
// textures that begin with the icon item's "Texture_Override_Key"; a click jumps the current
// camera to the wizard; a right release over it makes the current resource act on the wizard,
// and the cursor over it shows what that would do. The tooltip names the wizard's class. It
// observes the wizard: once the wizard goes, the icon stays until its alert slot is freed, doing
// nothing and showing the default cursor.

#include "game/screens/ingame/cursormodesource.hpp"

#include "game/screens/core/tooltipowner.hpp"

#include "gui/pushbutton.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class GuiW4dBoundedIdMapper;
class MexTransform2d;
class VLGuiDialogItemData;
class VLGuiIngameScaffold;
class VLGuiToolTip;
class VLLogWizard;
class W4dEntity;

class VLGuiWizardSpottedIcon : public GuiPushButton,
                               public W4dObserver,
                               public VLGuiCursorModeSource,
                               public VLGuiToolTipOwner
{
public:
    VLGuiWizardSpottedIcon(VLLogWizard& wizard, GuiW4dBoundedIdMapper& idMapper, const MexTransform2d& slot,
                           const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                           VLGuiIngameScaffold& scaffold);
    ~VLGuiWizardSpottedIcon() override;

    string name() const override { return "VLGuiWizardSpottedIcon"; }

    // The current resource's cursor for the wizard; DEFAULT_CURSOR without one.
    std::int32_t cursorMode() override;
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;
    // Event 0: the wizard is forgotten and no longer observed.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Null once the wizard went.
    VLLogWizard* wizard() const { return pWizard_; }
    W4dEntity& modelEntity() const { return *pModelEntity_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiWizardSpottedIcon& icon);

protected:
    void clicked() override;
    bool unhandledButtonCursorKeyEvent(const DevKeyEvent& event) override;
    void buttonCursorEntered() override;
    void buttonCursorLeft() override;

private:
    W4dEntity* pModelEntity_ = nullptr;
    VLLogWizard* pWizard_;
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogItemData* pToolTipItem_;
    VLGuiToolTip* pToolTip_ = nullptr;
    std::int32_t classNameId_ = 0;
    std::uint32_t pickId_ = 0;
};
