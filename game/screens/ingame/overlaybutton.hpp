#pragma once
// VLGuiOverlayButton: a heads-up button drawn by a copy of its dialog item's model under the
// heads-up root at the item's placement and scale, picked through an id of the overlay's mapper
// stored as the model's client data, and clicked as well by the release of one key (a scan code,
// whatever modifiers are held). Its tooltip stands on the model, placed by a tooltip item, with the
// text the button gives; an open tooltip can be given new text.

#include "game/screens/core/tooltipowner.hpp"

#include "gui/pushbutton.hpp"

#include "containers/string.hpp"

#include <cstdint>

class GuiW4dBoundedIdMapper;
class VLGuiDialogItemData;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLGuiToolTip;
class W4dEntity;

class VLGuiOverlayButton : public GuiPushButton, public VLGuiToolTipOwner
{
public:
    // With the model's GUI id when asked.
    VLGuiOverlayButton(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogItemData& item,
                       const VLGuiDialogItemData& toolTipItem, VLGuiIngameScaffold& scaffold,
                       VLGuiIngameCommandGroup& commandGroup, std::int32_t shortcutScanCode, bool guiId);
    // The id back to the mapper, the model deleted, an open tooltip told to forget its owner.
    ~VLGuiOverlayButton() override;

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    W4dEntity& entity() const { return *pEntity_; }
    // Null while none is open.
    VLGuiToolTip* openToolTip() const { return pToolTip_; }

protected:
    bool isShortcutKey(const DevKeyEvent& event) const override;
    virtual string toolTipText() const = 0;
    // The open tooltip, if any, shows the text of toolTipText again.
    void refreshToolTip() const;

private:
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogItemData* pToolTipItem_;
    W4dEntity* pEntity_ = nullptr;
    VLGuiToolTip* pToolTip_ = nullptr;
    std::uint32_t pickId_ = 0;
    std::int32_t shortcutScanCode_;
};
