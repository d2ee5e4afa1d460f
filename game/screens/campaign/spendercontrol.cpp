/*
 * Builds the shared widgets of a spender control from dialog data and translates between them and
 * the value model. Input runs one way: a button notification or a translated key reaches
 * pressed(), which asks the model for a step. The result comes back through valueChanged(), which
 * writes the text and lets the derived kind draw its picture. update() reads the model again to
 * enable or disable the buttons. The constructor looks up items by their tags without checking
 * them, so missingProperty() has to have returned an empty string for the same item first.
 */
#include "game/screens/campaign/spendercontrol.hpp"

#include "game/screens/campaign/spendervalue.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/compoundparttarget.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "gui/autotabnavigator.hpp"

#include "game/data/stringidtable.hpp"

#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"

#include <cstdint>
#include <ostream>
#include <string>

namespace
{
constexpr std::int32_t stepDownCommand = 1;
constexpr std::int32_t stepUpCommand = 2;

constexpr std::string_view tagProperties[] = {"LabelItemTag", "DecButtonItemTag", "IncButtonItemTag",
                                              "ValueTextItemTag"};
constexpr std::string_view soundProperties[] = {"Button_Press_Sound", "GainFocusSound"};

// True for a property whose value names another item, told by its suffix alone. "CostTextItemTag"
// qualifies and "Max_Width" does not; the size test keeps substr in range and also turns away a
// bare "ItemTag".
bool isTag(std::string_view property)
{
    return property.size() > 7 && property.substr(property.size() - 7) == "ItemTag";
}

// The property's first value; empty for an absent property or one without a value.
string firstValue(const VLGuiDialogItemData& item, std::string_view property)
{
    return vlGuiFirstValue(item, property);
}

// The first property of the list that is missing or names an item the dialog lacks; a warning
// names it.
bool reportMissing(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, std::string_view property,
                   string* pMissing)
{
    const string value = firstValue(item, property);
    if (value.empty())
    {
        vlGuiWarnAboutItem(item) << " lacks the property '" << property
                                 << "' of its spender control: the control is not built" << std::endl;
        *pMissing = string(property);
        return true;
    }
    // Only tag properties are looked up in the dialog; for sounds and numbers a non-empty value is
    // enough, and its content is not checked here.
    if (isTag(property) && !dialog.hasItem(value.view()))
    {
        vlGuiWarnAboutItem(item) << " names in '" << property << "' the item '" << value
                                 << "', which the dialog lacks: the spender control is not built" << std::endl;
        *pMissing = string(property);
        return true;
    }
    return false;
}

// An id name that the table does not know gives an empty label instead of asking the resources for
// an undefined id.
string labelString(const VLGuiDialogItemData& labelItem)
{
    const std::int32_t id = VLPhysStringIdTable::instance().id(firstValue(labelItem, "LabelString").view());
    return id == VLPhysStringIdTable::undefinedId ? string() : GuiResourceString(static_cast<std::uint32_t>(id)).text();
}
} // namespace

// Constructor and destructor are defined here because the header only forward-declares the widget
// classes, and unique_ptr needs the complete types to delete them.
VLGuiSpenderItems::VLGuiSpenderItems() = default;
VLGuiSpenderItems::~VLGuiSpenderItems() = default;

// Stops at the first failure, so at most one warning is written per call. Tags of the kind, such
// as "BackgroundItemTag", get the same item lookup as the common ones because reportMissing goes
// by the suffix.
string VLGuiSpenderControl::missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                            std::initializer_list<std::string_view> kindProperties)
{
    string missing;
    for (std::string_view property : tagProperties)
        if (reportMissing(dialog, item, property, &missing))
            return missing;
    for (std::string_view property : soundProperties)
        if (reportMissing(dialog, item, property, &missing))
            return missing;
    for (std::string_view property : kindProperties)
        if (reportMissing(dialog, item, property, &missing))
            return missing;
    // The label's item can be fetched only now: the first loop has shown that "LabelItemTag" has a
    // value and that the dialog has the item it names.
    const VLGuiDialogItemData& label = dialog.itemData(firstValue(item, "LabelItemTag").view());
    if (reportMissing(dialog, label, "LabelString", &missing))
        return missing;
    return missing;
}

// Keeps pointers to the dialog, the item and the scaffold, so all three must outlive the control.
// The model is still null at this point; the value text stays empty until the first valueChanged.
VLGuiSpenderControl::VLGuiSpenderControl(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                         VLGuiDialogScaffold& scaffold)
    : VLGuiCompoundWidget(&scaffold.navigator()), pDialog_(&dialog), pItem_(&item), pScaffold_(&scaffold)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    const VLGuiDialogItemData& labelItem = taggedItem("LabelItemTag");
    items_.pLabel = std::make_unique<VLGuiDialogText>(labelItem, root, labelString(labelItem).view());
    items_.pDecrement = std::make_unique<VLGuiAnimatedPushButton>(dialog, firstValue(item, "DecButtonItemTag").view(),
                                                                  scaffold, this);
    items_.pIncrement = std::make_unique<VLGuiAnimatedPushButton>(dialog, firstValue(item, "IncButtonItemTag").view(),
                                                                  scaffold, this);
    items_.pValueText = std::make_unique<VLGuiDialogText>(taggedItem("ValueTextItemTag"), root, "");
    items_.pressSound = firstValue(item, "Button_Press_Sound");
    items_.gainFocusSound = firstValue(item, "GainFocusSound");
    setGainFocusSound(items_.gainFocusSound.view());
    // The control listens to both buttons, and widgetNotified tells them apart by address. The
    // destructor undoes both registrations.
    items_.pDecrement->addListener(this);
    items_.pIncrement->addListener(this);
    addPart(items_.pLabel.get());
    addPart(items_.pValueText.get());
}

VLGuiSpenderControl::~VLGuiSpenderControl()
{
    // The derived destructor has already done this for its own parts, and clearing an empty list
    // again does nothing. The listeners are then removed while the buttons still exist, since
    // items_ is destroyed only after this body.
    removeParts();
    items_.pIncrement->removeListener(this);
    items_.pDecrement->removeListener(this);
}

const VLGuiDialogItemData& VLGuiSpenderControl::taggedItem(std::string_view property) const
{
    return pDialog_->itemData(firstValue(*pItem_, property).view());
}

void VLGuiSpenderControl::addPart(W4dEntity* pEntity)
{
    // The target keeps working on the entity it was given, so an entity added here has to stay
    // alive until removeParts() runs.
    parts_.push_back(std::make_unique<VLGuiCompoundPartTarget>(pEntity, pScaffold_->commandGroup(), this));
}

void VLGuiSpenderControl::removeParts()
{
    parts_.clear();
}

VLGuiAnimatedPushButton& VLGuiSpenderControl::incrementButton() const
{
    return *items_.pIncrement;
}

VLGuiAnimatedPushButton& VLGuiSpenderControl::decrementButton() const
{
    return *items_.pDecrement;
}

const string& VLGuiSpenderControl::valueText() const
{
    return items_.pValueText->text();
}

const string& VLGuiSpenderControl::labelText() const
{
    return items_.pLabel->text();
}

// The minimum is not shown: a value of 3 with a maximum of 10 reads "3/10", whatever the minimum
// is. The text is set before the derived kind draws.
void VLGuiSpenderControl::valueChanged(int, int maximum, int value)
{
    items_.pValueText->setText(std::to_string(value) + "/" + std::to_string(maximum));
    drawValue(maximum, value);
}

void VLGuiSpenderControl::pressed(bool up)
{
    // A control that no model has taken over yet ignores the step but still plays the sound.
    // Whether the step is allowed is decided inside stepUp and stepDown, so a key press at the
    // limit changes nothing.
    if (VLGuiSpenderValue* pModel = model())
    {
        if (up)
            pModel->stepUp();
        else
            pModel->stepDown();
    }
    playGuiSound(items_.pressSound.view());
}

void VLGuiSpenderControl::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == items_.pIncrement.get())
        pressed(true);
    else if (pWidget == items_.pDecrement.get())
        pressed(false);
}

bool VLGuiSpenderControl::doProcessKeyEvent(const DevKeyEvent& event)
{
    // The translator is fetched at the first key event and kept; while the manager returns null,
    // each further key event asks again.
    if (!pTranslator_)
        pTranslator_ = GuiTranslatorManager::instance().translator("SpenderControl");
    std::int32_t command = 0;
    // Anything but the two step commands returns false, which leaves the key unhandled by this
    // control. The command starts at 0, which matches neither step.
    if (!pTranslator_ || !pTranslator_->translate(event, &command) ||
        (command != stepDownCommand && command != stepUpCommand))
        return false;
    pressed(command == stepUpCommand);
    return true;
}

bool VLGuiSpenderControl::processPartKeyEvent(VLGuiCompoundPartTarget*, const DevKeyEvent&)
{
    return false;
}

void VLGuiSpenderControl::update()
{
    const VLGuiSpenderValue* pModel = model();
    if (!pModel)
        return;
    // Each button is compared with its own disabled flag first, so setDisabled is called only when
    // the state has to change and not on every update.
    const bool noIncrease = !pModel->canIncrease();
    if (items_.pIncrement->isDisabledItself() != noIncrease)
        items_.pIncrement->setDisabled(noIncrease);
    const bool noDecrease = !pModel->canDecrease();
    if (items_.pDecrement->isDisabledItself() != noDecrease)
        items_.pDecrement->setDisabled(noDecrease);
}

void VLGuiSpenderControl::updateHighlight()
{
    // Recomputed from the current state at every change of focus or disabling, so the order in
    // which those events arrive does not matter. A focused control that becomes disabled loses its
    // highlight, and gets it back when enabled if it still has the focus.
    const bool on = !isDisabled() && hasFocus();
    highlighted_ = on;
    showHighlight(on);
}

void VLGuiSpenderControl::compoundDisabledStateChanged(bool)
{
    updateHighlight();
}

void VLGuiSpenderControl::compoundGainedFocus()
{
    updateHighlight();
}

void VLGuiSpenderControl::compoundLostFocus()
{
    updateHighlight();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSpenderControl& control)
{
    vlGuiWriteBareDebug(out, control.name().view());
    return out;
}
