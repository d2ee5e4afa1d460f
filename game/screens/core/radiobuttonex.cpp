/*
 * Builds a radio button from a dialog item's properties and keeps its two models in step with its
 * state. Both constructors run build, which reads the face names, makes the models, registers the
 * selection model for picking and shows the first face. Changes of selection, focus or ghosting
 * end in updateAppearance, which swaps textures by name prefix and decides whether the focus model
 * shows. Tooltips take a separate path: toolTip hands one out, and the button keeps a plain
 * pointer to it until toolTipDeleted or the destructor ends the link.
 */
#include "game/screens/core/radiobuttonex.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "gui/radiobuttongroup.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/materialvariant.hpp"

#include <ostream>
#include <strings.h>

namespace
{
// Anything under the selection model picks the button.
constexpr bool EXACT_MATCH = false;

// The first value of a property the item should have; empty, with a warning, without it.
string required(const VLGuiDialogItemData& item, std::string_view name)
{
    if (!item.hasProperty(name))
        vlGuiWarnAboutItem(item) << " lacks the property " << name << std::endl;
    return vlGuiFirstValue(item, name);
}

// A copy of the model under the root at the item's position and the depth, scaled as the item
// is, with an entity id of the GUI's table.
std::unique_ptr<W4dEntity> buttonModel(const VLGuiDialogItemData& item, std::string_view property, float depth,
                                       const VLGuiScaffoldRootBase& root)
{
    auto pModel = std::make_unique<W4dEntity>(vlGuiArtPrototype(required(item, property), &item), root.rootEntity(),
                                              root.itemTransform(item.position(), depth));
    vlGuiScaleArt(*pModel, item.scale(), root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pModel);
    return pModel;
}

// The name up to its first ".", the whole name without one.
std::string_view stemOf(std::string_view name)
{
    // Without a "." find gives npos, which substr cuts to the length of the name. "ring.tga" gives
    // "ring", and so does "ring".
    return name.substr(0, name.find('.'));
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must match first, since strncasecmp over the shorter length would take "blue" and
    // "blueish" as equal. The length limit is needed because a view need not end in a null
    // character.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
} // namespace

VLGuiRadioButtonEx::VLGuiRadioButtonEx(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                       const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                                       GuiRadioButtonGroup* pRadioGroup, GuiKeyHandlerNavigator* pNavigator)
    : GuiRadioButton(pNavigator, pRadioGroup), pItem_(&item), pDialog_(&dialog), pRoot_(&root)
{
    build(group);
}

VLGuiRadioButtonEx::VLGuiRadioButtonEx(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                       const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                                       GuiRadioButtonGroup* pRadioGroup, GuiCompoundKeyHandler* pParent)
    : GuiRadioButton(pParent, pRadioGroup), pItem_(&item), pDialog_(&dialog), pRoot_(&root)
{
    build(group);
}

VLGuiRadioButtonEx::~VLGuiRadioButtonEx()
{
    // It hangs under the selection model.
    vlGuiLetToolTipGo(pToolTip_);
    // The cursor target was given the selection model's address in build, so it goes before that
    // model.
    pCursorTarget_.reset();
    pSelectionModel_.reset();
    pFocusModel_.reset();
}

void VLGuiRadioButtonEx::build(GuiW4dCommandGroup& group)
{
    const VLGuiDialogItemData& item = *pItem_;
    unselectedTexture_ = required(item, "Unselected_Texture");
    selectedTexture_ = required(item, "Selected_Texture");
    ghostedTexture_ = required(item, "Ghosted_Texture");
    textureKey_ = required(item, "Texture_Override_Key");

    pSelectionModel_ = buttonModel(item, "SelectionModel", item.depth(), *pRoot_);
    float focusDepth = 0.0f;
    if (!vlGuiFirstNumber(item, "Focus_Model_Relative_Depth", &focusDepth))
        vlGuiWarnAboutItem(item) << " lacks the property Focus_Model_Relative_Depth" << std::endl;
    // An item depth of 10 with a relative depth of -0.5 puts the focus model at 9.5; without the
    // property both models share depth 10.
    pFocusModel_ = buttonModel(item, "FocusModel", item.depth() + focusDepth, *pRoot_);

    pCursorTarget_ = std::make_unique<GuiW4dCursorTarget>(group, this, EXACT_MATCH);
    // The focus model is not added, so it does not pick the button.
    pCursorTarget_->addEntity(pSelectionModel_.get());
    // Comes last because it uses both models and the texture names read above.
    updateAppearance();
}

void VLGuiRadioButtonEx::setGhosted(bool ghosted)
{
    // Ghosting changes the face only: a selected button goes on showing its selected face, and
    // focus is untouched.
    ghosted_ = ghosted;
    updateAppearance();
}

void VLGuiRadioButtonEx::updateAppearance()
{
    const string& face = isSelected() ? selectedTexture_ : ghosted_ ? ghostedTexture_ : unselectedTexture_;
    const std::string_view stem = stemOf(face.view());
    // With key "btn" and face "btn_on.tga" the textures beginning with "btn" are replaced and the
    // key becomes "btn_on", which is then the prefix sought for "btn_off.tga". An empty face
    // leaves both the model and the key as they were.
    if (!face.empty() && !sameIgnoringCase(stem, textureKey_.view()))
    {
        const RenTexture texture = RenTexManager::instance().createTexture(face.view());
        replaceTexturesWithPrefix(*pSelectionModel_, textureKey_.view(), texture);
        // Only after the replacement, which still needs the old key to find the textures now on
        // the model.
        textureKey_ = string(stem);
    }
    // Worked out even when the face stays the same, because a change of focus alone brings no new
    // texture.
    pFocusModel_->visible(hasFocus() && pSelectionModel_->visible() &&
                          (isSelected() || radioGroup().allowsDeselect()));
}

CtlCountedPtr<GuiToolTip> VLGuiRadioButtonEx::toolTip()
{
    const string text = toolTipText();
    if (text.empty())
        return GuiRadioButton::toolTip();
    if (!pItem_->hasProperty("Tooltip_Data"))
    {
        if (!warnedOfToolTipItem_)
            vlGuiWarnAboutItem(*pItem_) << " lacks the property Tooltip_Data: its radio button shows no tooltip"
                                        << std::endl;
        warnedOfToolTipItem_ = true;
        return GuiRadioButton::toolTip();
    }
    // The toolkit asks only while it shows none: one the button still holds forgets it.
    if (pToolTip_)
        pToolTip_->clearOwner();
    const VLGuiDialogItemData& item = pDialog_->itemData(vlGuiFirstValue(*pItem_, "Tooltip_Data").view());
    pToolTip_ = new VLGuiToolTip(pSelectionModel_.get(), *pRoot_, item);
    pToolTip_->setText(text.view());
    // pToolTip_ holds no count of its own. The returned pointer carries the tooltip, and this link
    // is how the button learns that it has been deleted.
    pToolTip_->setOwner(this);
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiRadioButtonEx::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

string VLGuiRadioButtonEx::toolTipText() const
{
    return string();
}

void VLGuiRadioButtonEx::buttonCursorEntered()
{
    if (!hasFocus())
        gainFocus();
}

void VLGuiRadioButtonEx::buttonGainedFocus()
{
    updateAppearance();
}

void VLGuiRadioButtonEx::buttonLostFocus()
{
    updateAppearance();
}

void VLGuiRadioButtonEx::radioSelected()
{
    updateAppearance();
}

void VLGuiRadioButtonEx::radioDeselected()
{
    updateAppearance();
}

std::ostream& operator<<(std::ostream& out, const VLGuiRadioButtonEx& button)
{
    baseWriteDebugStart(out, "VLGuiRadioButtonEx", &button);
    baseWriteDebugEnd(out, "VLGuiRadioButtonEx", &button);
    return out;
}
