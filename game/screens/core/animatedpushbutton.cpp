/*
 * Assembles a clickable button from entities hung under one frame entity and keeps its animation
 * and caption font in step with the state held by the GuiPushButton base. The two constructors
 * that read a dialog item go through readProperties, which calls attachText when the item names a
 * caption; the third builds the art straight from a model name. Each of them ends in updateState,
 * so the look fits the state before the button is used. Later the hooks for press, release, focus
 * and disabling lead back to updateState, which works the state out afresh instead of tracking
 * transitions. Clicks take another path, to the listener helper.
 */
#include "game/screens/core/animatedpushbutton.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "game/data/stringidtable.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/boundingvolume.hpp"
#include "system/pathname.hpp"
#include "utility/textutilities.hpp"
#include "world/materialvariant.hpp"
#include "world/physicalobject.hpp"

#include <array>
#include <ostream>

namespace
{
// The fonts of the caption, by the state shown.
enum FontIndex
{
    // The values index the impl's fonts array, and their order must match FONT_PROPERTIES in
    // attachText; changing one without the other would show a state in the wrong font.
    IDLE_FONT = 0,
    FOCUS_FONT = 1,
    DISABLE_FONT = 2,
    EXECUTE_FONT = 3
};

// The art and everything under it pick the button.
constexpr bool EXACT_MATCH = false;

// The caption's text: the localised string of its "DisplayString", else empty.
string captionText(const VLGuiDialogItemData& item)
{
    if (!item.hasProperty("DisplayString"))
        return string();
    const std::int32_t id = VLPhysStringIdTable::instance().id(vlGuiFirstValue(item, "DisplayString").view());
    if (id == VLPhysStringIdTable::undefinedId)
        return string();
    // The id is signed but the resource string takes an unsigned number, so the undefined id has
    // to be ruled out before this cast, or it would be looked up like a real string.
    return GuiResourceString(static_cast<std::uint32_t>(id)).text();
}
} // namespace

class VLGuiAnimatedPushButtonImpl
{
public:
    explicit VLGuiAnimatedPushButtonImpl(VLGuiScaffoldRoot& root) : pRoot(&root) {}

    // Not owned; used only while the constructors build the entities.
    VLGuiScaffoldRoot* pRoot;
    VLGuiNotifyingWidgetHelper listeners;
    // Under the frame entity, which owns it.
    VLGuiDialogArt* pArt = nullptr;
    // Owned through a raw pointer: the button's destructor deletes it, since this class has no
    // destructor of its own to do so.
    W4dEntity* pFrame = nullptr;
    VLGuiDialogText* pCaption = nullptr;
    // Indexed by FontIndex. Only attachText fills it, so the entries stay empty for a button
    // without a caption.
    std::array<string, 4> fonts;
    // The index of the font last set on the caption. The starting -1 equals no FontIndex, so the
    // first updateState with a caption sets a font whatever the state.
    int shownFont = -1;
    std::unique_ptr<GuiW4dCursorTarget> pPicking;
    float depth = 0.0f;
    // Handed out; valid until it tells this button that it was deleted.
    VLGuiToolTip* pToolTip = nullptr;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiAnimatedPushButtonImpl& impl)
    {
        baseWriteDebugStart(out, "VLGuiAnimatedPushButtonImpl", &impl);
        out << "art ";
        baseWriteAddress(out, impl.pArt);
        out << " frame ";
        baseWriteAddress(out, impl.pFrame);
        out << " caption ";
        baseWriteAddress(out, impl.pCaption);
        out << " depth " << impl.depth << " tooltip ";
        baseWriteAddress(out, impl.pToolTip);
        out << std::endl << "fonts";
        for (const string& font : impl.fonts)
            out << " " << font;
        out << std::endl << impl.listeners;
        baseWriteDebugEnd(out, "VLGuiAnimatedPushButtonImpl", &impl);
        return out;
    }
};

VLGuiAnimatedPushButton::VLGuiAnimatedPushButton(const VLGuiDialogData& dialog, std::string_view tag,
                                                 VLGuiDialogScaffold& scaffold)
    : GuiPushButton(&scaffold.navigator()), pImpl_(std::make_unique<VLGuiAnimatedPushButtonImpl>(scaffold.root()))
{
    readProperties(dialog, tag, scaffold);
}

VLGuiAnimatedPushButton::VLGuiAnimatedPushButton(const VLGuiDialogData& dialog, std::string_view tag,
                                                 VLGuiDialogScaffold& scaffold, GuiCompoundKeyHandler* pParent)
    : GuiPushButton(pParent), pImpl_(std::make_unique<VLGuiAnimatedPushButtonImpl>(scaffold.root()))
{
    readProperties(dialog, tag, scaffold);
}

// Follows the steps of readProperties without an item. The scale goes to the art alone; the frame
// entity gets only the placement and depth.
VLGuiAnimatedPushButton::VLGuiAnimatedPushButton(std::string_view model, const MexTransform2d& placement,
                                                 float depth, const MexVec3& scale, VLGuiDialogScaffold& scaffold,
                                                 GuiCompoundKeyHandler* pParent)
    : GuiPushButton(pParent), pImpl_(std::make_unique<VLGuiAnimatedPushButtonImpl>(scaffold.root()))
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    VLGuiScaffoldRoot& root = *impl.pRoot;
    impl.depth = depth;
    impl.pFrame = new W4dEntity(root.rootEntity(), root.itemTransform(placement, depth));
    impl.pArt = new VLGuiDialogArt(string(model), placement, depth, scale, root);
    impl.pArt->attachTo(impl.pFrame);
    impl.pPicking = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, EXACT_MATCH);
    impl.pPicking->addEntity(impl.pArt);
    updateState();
}

VLGuiAnimatedPushButton::~VLGuiAnimatedPushButton()
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    // It hangs under the frame entity.
    vlGuiLetToolTipGo(impl.pToolTip);
    // The picking was given the art and the caption as its entities, so it goes before either of
    // them is deleted.
    impl.pPicking.reset();
    delete impl.pCaption;
    impl.pCaption = nullptr;
    delete impl.pFrame;
    impl.pFrame = nullptr;
    // Deleted along with the frame above, so the pointer is only cleared; a delete of its own
    // would free the art twice.
    impl.pArt = nullptr;
}

// The shared body of the two constructors that read an item. The entities come first, then the
// picking that refers to them, then the settings of the base, and the first look last.
void VLGuiAnimatedPushButton::readProperties(const VLGuiDialogData& dialog, std::string_view tag,
                                             VLGuiDialogScaffold& scaffold)
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    VLGuiScaffoldRoot& root = *impl.pRoot;
    const VLGuiDialogItemData& item = dialog.itemData(tag);
    impl.depth = item.depth();

    impl.pFrame = new W4dEntity(root.rootEntity(), root.itemTransform(item.position(), item.depth()));
    impl.pArt = new VLGuiDialogArt(item, root);
    impl.pArt->attachTo(impl.pFrame);

    if (item.hasProperty("AttachedTextItemTag"))
        attachText(dialog.itemData(vlGuiFirstValue(item, "AttachedTextItemTag").view()), root);

    // Made after attachText, so that the caption, if there is one, can be added too. The caption
    // hangs under the frame and not under the art, so picking the art would not cover it.
    impl.pPicking = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, EXACT_MATCH);
    impl.pPicking->addEntity(impl.pArt);
    if (impl.pCaption)
        impl.pPicking->addEntity(impl.pCaption);

    if (item.hasProperty("Is_Default_Button"))
        setDefault(true);
    // The art, caption and fonts must be in place by now: gaining the focus can call
    // buttonGainedFocus, and so updateState, while the constructor is still running.
    if (item.hasProperty("Start_With_Focus"))
        gainFocus();
    // The first value names the translator and the second gives the command's number. The size is
    // tested before either is read.
    if (const ctl_vector<string> shortcut = item.property("Keyboard_Shortcut"); shortcut.size() >= 2)
    {
        if (const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator(shortcut[0].view()))
            setShortcutCommand(pTranslator, utlLeadingInteger(shortcut[1].view()));
    }
    if (item.hasProperty("Button_Press_Sound"))
    {
        // Held in a local so that the views passed to both setters refer to a string that is still
        // alive.
        const string sound = vlGuiFirstValue(item, "Button_Press_Sound");
        setClickSound(sound.view());
        setExecuteSound(sound.view());
    }
    if (item.hasGainFocusSound())
        setGainFocusSound(item.gainFocusSound().view());
    if (item.hasProperty("Repeat_On_Hold"))
        setRepeatOnHold(true);
    // Comes last so that the first animation and font take account of a focus gained above.
    updateState();
}

// Needs the frame entity to exist, as it copies the frame's transform and attaches the caption to
// it.
void VLGuiAnimatedPushButton::attachText(const VLGuiDialogItemData& captionItem, const VLGuiScaffoldRootBase& root)
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    // The frame's orientation at the caption's own place.
    MexTransform3d transform = impl.pFrame->localTransform();
    // Only the position is taken from the caption item; a rotation in that item's own placement is
    // dropped in favour of the frame's.
    transform.setPosition(root.itemTransform(captionItem.position(), captionItem.depth()).position());
    impl.pCaption = new VLGuiDialogText(captionItem, root.rootEntity(), transform, captionText(captionItem).view());
    impl.pCaption->attachTo(impl.pFrame);

    static constexpr const char* FONT_PROPERTIES[] = {"Font_On_Idle", "Font_On_Focus", "Font_On_Disable",
                                                      "Font_On_Execute"};
    // A state without a font of its own keeps the caption's.
    for (std::size_t i = 0; i < impl.fonts.size(); ++i)
    {
        impl.fonts[i] = vlGuiFirstValue(captionItem, FONT_PROPERTIES[i]);
        if (impl.fonts[i].empty())
            impl.fonts[i] = captionItem.font();
    }
    // Forgets the font shown, so that the next updateState calls setFont on the new caption even
    // for the idle state.
    impl.shownFont = -1;
}

// Can be called at any time once the art exists, as it reads everything from the base and changes
// no state but the look. The font is set only when its index changes, while the animation call is
// made on each run.
void VLGuiAnimatedPushButton::updateState()
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    FontIndex font = IDLE_FONT;
    VLGuiWidgetState state = VLGuiWidgetState::ON_IDLE;
    // The order of the tests settles overlapping states: a button both pressed and focused stops
    // at the second test and gets font 3, never reaching the focus test that would give 1.
    if (isDisabled())
    {
        font = DISABLE_FONT;
        state = VLGuiWidgetState::ON_DISABLE;
    }
    else if (isPressed())
    {
        font = EXECUTE_FONT;
        state = VLGuiWidgetState::ON_EXECUTE;
    }
    else if (hasFocus())
    {
        font = FOCUS_FONT;
        state = VLGuiWidgetState::ON_FOCUS;
    }
    if (impl.pCaption && impl.shownFont != font)
    {
        impl.pCaption->setFont(SysPathName(impl.fonts[font]));
        impl.shownFont = font;
    }
    playWidgetStateAnimation(impl.pArt, state);
}

void VLGuiAnimatedPushButton::setText(std::string_view text)
{
    // The caption is used without a null test, so a caller that cannot be sure asks hasText()
    // first; it is false for a button built from a bare model name.
    pImpl_->pCaption->setText(text);
}

bool VLGuiAnimatedPushButton::hasText() const
{
    return pImpl_->pCaption != nullptr;
}

bool VLGuiAnimatedPushButton::replaceTexture(std::string_view prefix, const RenTexture& texture)
{
    return replaceTexturesWithPrefix(*pImpl_->pArt, prefix, texture);
}

void VLGuiAnimatedPushButton::setBoundingVolume(RenBoundingVolume* pVolume)
{
    // The caller gives the volume up in every case, so the last branch has to delete it or it
    // would leak.
    VLGuiDialogArt& art = *pImpl_->pArt;
    if (art.isComposite())
        art.compositeBoundingVolume(pVolume);
    else if (art.hasPhysicalObject())
        art.physicalObject()->boundingVolume(pVolume);
    else
        delete pVolume;
}

void VLGuiAnimatedPushButton::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.addListener(pListener);
}

void VLGuiAnimatedPushButton::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners.removeListener(pListener);
}

CtlCountedPtr<GuiToolTip> VLGuiAnimatedPushButton::toolTip()
{
    VLGuiAnimatedPushButtonImpl& impl = *pImpl_;
    return vlGuiProvidedToolTip(impl.pToolTip, this, impl.pFrame, this);
}

void VLGuiAnimatedPushButton::toolTipDeleted()
{
    // Without this the destructor would hand vlGuiLetToolTipGo a pointer to a tooltip that no
    // longer exists.
    pImpl_->pToolTip = nullptr;
}

W4dEntity& VLGuiAnimatedPushButton::frameEntity() const
{
    return *pImpl_->pFrame;
}

VLGuiDialogArt& VLGuiAnimatedPushButton::art() const
{
    return *pImpl_->pArt;
}

VLGuiDialogText* VLGuiAnimatedPushButton::caption() const
{
    return pImpl_->pCaption;
}

void VLGuiAnimatedPushButton::cursorTargetDisabledStateChanged(bool)
{
    // The flag passed in is ignored because updateState asks isDisabled() itself.
    updateState();
}

void VLGuiAnimatedPushButton::pressed()
{
    updateState();
}

void VLGuiAnimatedPushButton::released()
{
    updateState();
}

void VLGuiAnimatedPushButton::buttonCursorEntered()
{
    // A button that already has the focus is left alone. The look is not touched here; that is
    // left to buttonGainedFocus.
    if (!hasFocus())
        gainFocus();
}

// A listener may delete the button: nothing of it is touched after the listeners are told.
void VLGuiAnimatedPushButton::clicked()
{
    pImpl_->listeners.notifyListeners(this);
}

void VLGuiAnimatedPushButton::buttonGainedFocus()
{
    updateState();
}

void VLGuiAnimatedPushButton::buttonLostFocus()
{
    updateState();
}

std::ostream& operator<<(std::ostream& out, const VLGuiAnimatedPushButton& button)
{
    baseWriteDebugStart(out, "VLGuiAnimatedPushButton", &button);
    // The cast picks the base's operator; without it this operator would call itself without end.
    out << *button.pImpl_ << static_cast<const GuiPushButton&>(button) << std::endl;
    baseWriteDebugEnd(out, "VLGuiAnimatedPushButton", &button);
    return out;
}
