#pragma once
// VLGuiRadioButtonEx: a radio button drawn as models of its dialog item. The selection model
// ("SelectionModel") shows a face texture: "Selected_Texture" while the button is selected,
// otherwise "Ghosted_Texture" while it is ghosted, otherwise "Unselected_Texture". The face
// replaces every texture of the model and its links whose name begins with the current key,
// first "Texture_Override_Key", then the stem of the face last shown (its name up to the first
// "."); a face whose stem is the key (in any case) loads and replaces nothing. The focus model
// ("FocusModel", "Focus_Model_Relative_Depth" nearer or farther than the item) shows while the
// button has the focus and is selected, or, in a group that lets a click deselect, unselected
// too. The pointer entering the button gives it the focus.
//
// A subclass that gives a tooltip text makes a tooltip of the item named by "Tooltip_Data"
// beside the selection model each time the toolkit asks; this class gives none. The button keeps
// the tooltip's owner link, so that a button destroyed while its tooltip is out lets go of it
// before its model, under which the tooltip hangs, goes. A property the item lacks gives a warning
// naming the item: a face left empty shows nothing new, a missing depth reads 0, a missing
// tooltip item gives no tooltip (warned of once).

#include "game/screens/core/tooltipowner.hpp"

#include "gui/radiobutton.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class GuiW4dCommandGroup;
class GuiW4dCursorTarget;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class W4dEntity;

class VLGuiRadioButtonEx : public GuiRadioButton, public VLGuiToolTipOwner
{
public:
    // On the navigator.
    VLGuiRadioButtonEx(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                       const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group, GuiRadioButtonGroup* pRadioGroup,
                       GuiKeyHandlerNavigator* pNavigator);
    // A part of the compound handler.
    VLGuiRadioButtonEx(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                       const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group, GuiRadioButtonGroup* pRadioGroup,
                       GuiCompoundKeyHandler* pParent);
    // A tooltip still out forgets the button; then the picking and both models, then the button.
    ~VLGuiRadioButtonEx() override;

    string name() const override { return "VLGuiRadioButtonEx"; }

    void setGhosted(bool ghosted);
    bool isGhosted() const { return ghosted_; }
    void updateAppearance();

    // Of the selection model and the focus model.
    W4dEntity& selectionModel() const { return *pSelectionModel_; }
    W4dEntity& focusModel() const { return *pFocusModel_; }
    // The prefix of the textures the next face replaces.
    const string& textureKey() const { return textureKey_; }

    // A new tooltip of the text, when there is one.
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;
    // The tooltip's text; empty here.
    virtual string toolTipText() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRadioButtonEx& button);

protected:
    void buttonCursorEntered() override;
    void buttonGainedFocus() override;
    void buttonLostFocus() override;
    void radioSelected() override;
    void radioDeselected() override;

private:
    void build(GuiW4dCommandGroup& group);

    const VLGuiDialogItemData* pItem_;
    const VLGuiDialogData* pDialog_;
    const VLGuiScaffoldRootBase* pRoot_;
    std::unique_ptr<GuiW4dCursorTarget> pCursorTarget_;
    std::unique_ptr<W4dEntity> pSelectionModel_;
    std::unique_ptr<W4dEntity> pFocusModel_;
    string unselectedTexture_;
    string selectedTexture_;
    string ghostedTexture_;
    string textureKey_;
    bool ghosted_ = false;
    // The last tooltip handed out; valid until it tells the button that it was deleted.
    VLGuiToolTip* pToolTip_ = nullptr;
    bool warnedOfToolTipItem_ = false;
};
