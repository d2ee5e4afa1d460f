/*
 * Builds, serves and tears down the heads-up display over the battle. VLGuiIngameOverlay is a thin
 * front; the state sits in VLGuiIngameOverlayImpl, which registers one id mapper with the command
 * group and shares it with the icons that can be picked. An item is built only when the dialog
 * describes it, so its pointer may stay null and the front's methods test for that. The
 * constructors build the standing items, while the league table, diplomacy icon, conversation
 * icons and countdown are added on request. The destructor takes everything down in a set order
 * and removes the pick handler last.
 */
#include "game/screens/ingame/ingameoverlay.hpp"

#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/conversationicon.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/creaturecounticon.hpp"
#include "game/screens/ingame/diplomacysetupicon.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryview.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/pauseicon.hpp"
#include "game/screens/ingame/playeralertbank.hpp"
#include "game/screens/ingame/removetopicon.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/scannermap.hpp"
#include "game/screens/ingame/spellicon.hpp"
#include "game/screens/ingame/wizardicon.hpp"
#include "game/screens/ingame/wizardiconbank.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "system/registry.hpp"
#include "world/scene.hpp"

#include <initializer_list>
#include <ostream>

namespace
{
// The bound given to the id mapper that the overlay's items share.
constexpr std::uint32_t headsUpIds = 500;

// The countdown's icon item and clock by game type.
struct CountdownKind
{
    // Serves both as the tag that the dialog must contain and as the key for the icon's item data.
    const char* pIconItem;
    std::int32_t clock;
};

// Type 0 gives the campaign icon with clock 1 and type 1 the SP icon with clock 2. Any other
// value, negative ones included, gives the MP icon with clock 3.
CountdownKind countdownKind(std::int32_t type)
{
    switch (type)
    {
    case 0:
        return {"Campaign_Countdown_Timer_Icon", 1};
    case 1:
        return {"SP_Countdown_Timer_Icon", 2};
    default:
        return {"MP_Countdown_Timer_Icon", 3};
    }
}
} // namespace

// Holds the overlay's items and listens to the countdown timer. The front sets pOwner_ right after
// construction, before any build method runs.
class VLGuiIngameOverlayImpl : public VLGuiWidgetListener
{
public:
    // Dialog and scaffold are kept as plain pointers, so both must outlive the overlay. The body
    // may call scene() because pScaffold_ is already set by then.
    VLGuiIngameOverlayImpl(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold)
        : inventoryBank_(dialog, "Inventory_Resource_Bank"),
          conversationBank_(dialog, "Conversation_Resource_Bank"),
          pScaffold_(&scaffold),
          pDialogData_(&dialog),
          pIdMapper_(new GuiW4dBoundedIdMapper(headsUpIds))
    {
        // The command group owns the mapper from here on.
        scaffold.commandGroup().addPickHandler(scene(), pIdMapper_);
    }
    ~VLGuiIngameOverlayImpl() override;

    // This scene is also the key of the pick handler: the constructor registers the mapper under
    // it, and the overlay's destructor removes it by the same scene.
    W4dScene* scene() const { return pScaffold_->root().scene(); }
    VLGuiIngameCommandGroup& commandGroup() const { return pScaffold_->commandGroup(); }

    // The dialog has every item, or a warning says which it lacks and what is not built.
    bool hasItems(std::initializer_list<std::string_view> tags, std::string_view what) const;
    void buildWizardItems(VLLogWizard& wizard);
    void buildCommonItems(LevelInGame* pLevel);
    void buildScannerMap(LevelInGame* pLevel);
    void stopCountdownTimer();
    // The timer's expiry.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Declared before the items, so that it outlives them.
    VLGuiResourceBank inventoryBank_;
    VLGuiResourceBank conversationBank_;
    // Borrowed, like the dialog data below; neither is deleted here.
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogData* pDialogData_;
    // A plain pointer because the command group owns the mapper. Nothing in the overlay deletes
    // it.
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiIngameOverlay* pOwner_ = nullptr;
    std::unique_ptr<VLGuiIRemoveTopIcon> pRemoveTopIcon_;
    std::unique_ptr<VLGuiDiplomacySetupIcon> pDiplomacyIcon_;
    // Owned in spite of being a plain pointer: the overlay's destructor deletes it by hand.
    VLGuiPauseIcon* pPauseIcon_ = nullptr;
    std::unique_ptr<VLGuiRubberBand> pRubberBand_;
    std::unique_ptr<VLGuiCountdownTimer> pCountdownTimer_;
    // Borrowed from the inventory bank, whose entries own the spell icons. It must be cleared
    // before those entries are deleted.
    VLGuiSpellIcon* pLastSpellIcon_ = nullptr;
    std::unique_ptr<VLGuiPlayerAlertBank> pPlayerAlertBank_;
    std::unique_ptr<VLGuiCreatureCountIcon> pCreatureCountIcon_;
    std::unique_ptr<VLGuiScannerMap> pScannerMap_;
    std::unique_ptr<VLGuiLeagueTable> pLeagueTable_;
    std::unique_ptr<VLGuiMessageDisplay> pMessageDisplay_;
    // The wizard's icons and inventory.
    std::unique_ptr<VLGuiWizardIconBank> pWizardIconBank_;
    // Built with a reference to the bank above. Being declared after it, the icon would also be
    // destroyed before it by the default member order.
    std::unique_ptr<VLGuiWizardIcon> pWizardIcon_;
    std::unique_ptr<VLGuiInventoryView> pInventoryView_;
};

// Normally finds little left to do, since the overlay's destructor has already reset the items and
// emptied both banks.
VLGuiIngameOverlayImpl::~VLGuiIngameOverlayImpl() = default;

// Goes through the whole list instead of stopping at the first gap, so each missing item gets its
// own warning: with two of the wizard icon's four tags absent, two warnings are written and the
// result is false. An empty list would give true.
bool VLGuiIngameOverlayImpl::hasItems(std::initializer_list<std::string_view> tags, std::string_view what) const
{
    bool all = true;
    for (std::string_view tag : tags)
    {
        if (pDialogData_->hasItem(tag))
            continue;
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The dialog '" << pDialogData_->name() << "' has no item '" << tag << "': the " << what
                        << " is not built" << std::endl;
        all = false;
    }
    return all;
}

// Each group of items is checked separately, so a dialog that lacks the spell icon's items still
// gets the inventory view and the rest. Called only by the constructor that is given a wizard.
void VLGuiIngameOverlayImpl::buildWizardItems(VLLogWizard& wizard)
{
    // The wizard icon bank, the portrait with the class's faces and the wizard's own icon.
    if (hasItems({"Wizard_Icon", "Wizard_Icon_Tooltip", "Ally_Wizard_Icon_Bank", "Party_Member_Wizard_Icon_Bank"},
                 "wizard icon"))
    {
        // Must exist before the wizard's own icon, whose constructor takes a reference to it.
        pWizardIconBank_ = std::make_unique<VLGuiWizardIconBank>(*pIdMapper_, *pDialogData_, *pScaffold_);
        auto pPanel = std::make_unique<VLGuiWizardPortraitPanel>(
            pDialogData_->itemData("Wizard_Icon"), pDialogData_->itemData("Wizard_Icon_Tooltip"), *pScaffold_);
        // A class without object data is no error: the panel just keeps the faces it was
        // constructed with.
        if (const VLPhysWizardObjectData* pData =
                VLPhysDataParser::instance().wizardObjectData(wizard.physicalClassName().view()))
            pPanel->setFaceTextures(pData->healthyTexture().view(), pData->injuredTexture().view());
        pPanel->setSelected(false);
        // The release ends this function's hold on the panel; the icon receives it as a plain
        // pointer.
        pWizardIcon_ = std::make_unique<VLGuiWizardIcon>(wizard, *pWizardIconBank_, pPanel.release(), *pIdMapper_,
                                                         *pScaffold_, commandGroup());
    }

    // One spell icon per spell, in the book's order; each places itself in the inventory bank.
    if (hasItems({"Spell_Icon", "Spell_Icon_Tooltip"}, "spell icon"))
        for (VLLogSpell* pSpell : wizard.spellBook())
            new VLGuiSpellIcon(*pSpell, *pIdMapper_, inventoryBank_, *pDialogData_, *pScaffold_, commandGroup(),
                               *pOwner_);

    // The view of the wizard's inventory, in the inventory bank after the spells.
    if (hasItems({"Inventory_Object_Icon_Numbering", "Inventory_Object_Icon_Tooltip"}, "inventory view"))
        pInventoryView_ = std::make_unique<VLGuiInventoryView>(wizard.inventory(), inventoryBank_, *pIdMapper_,
                                                               *pDialogData_, *pScaffold_);

    // Uses nothing of the wizard, yet it is built only here, so an overlay made without a wizard
    // has no alert bank.
    if (hasItems({"Player_Alert_Resource_Bank", "Wizard_Spotted_Icon", "Wizard_Spotted_Icon_Tooltip"},
                 "player alert bank"))
        pPlayerAlertBank_ = std::make_unique<VLGuiPlayerAlertBank>(*pIdMapper_, *pDialogData_, *pScaffold_);

    // Bound to this wizard, so it too is absent from an overlay made without one.
    if (hasItems({"Creature_Count_Icon", "Creature_Count_Icon_Tooltip"}, "creature count icon"))
        pCreatureCountIcon_ = std::make_unique<VLGuiCreatureCountIcon>(wizard, *pIdMapper_, *pDialogData_,
                                                                       pScaffold_->root(), commandGroup());
}

// The part of the display that both constructors share, since none of it depends on a wizard.
void VLGuiIngameOverlayImpl::buildCommonItems(LevelInGame* pLevel)
{
    if (hasItems({"Remove_Top_Icon", "Remove_Top_Icon_Tooltip"}, "remove-top icon"))
        pRemoveTopIcon_ = std::make_unique<VLGuiIRemoveTopIcon>(*pIdMapper_, *pDialogData_, *pScaffold_, commandGroup());

    if (hasItems({"Pause_Icon"}, "pause icon"))
    {
        // Starts hidden; showPauseIcon and hidePauseIcon only switch its visibility, so it is not
        // rebuilt for each pause.
        pPauseIcon_ = new VLGuiPauseIcon(pScaffold_->root(), pDialogData_->itemData("Pause_Icon"));
        pPauseIcon_->visible(false);
    }

    // Takes nothing from the dialog, so it is built without a check for items.
    pRubberBand_ = std::make_unique<VLGuiRubberBand>(*pScaffold_, pLevel);

    // The lines of the screen before come back.
    if (hasItems({"Messages"}, "message display"))
    {
        pMessageDisplay_ = std::make_unique<VLGuiMessageDisplay>(*pDialogData_, pDialogData_->itemData("Messages"),
                                                                 pScaffold_->root());
        pMessageDisplay_->refresh();
    }
}

// The map is optional: the user's setting, a missing level or a missing dialog item each leave
// pScannerMap_ null.
void VLGuiIngameOverlayImpl::buildScannerMap(LevelInGame* pLevel)
{
    // Any value other than 0 in the current user's settings suppresses the map, so 1 and -1 act
    // alike.
    const bool suppressed = SysRegistry::instance().queryIntegerValue("in game options", "suppress scanner map",
                                                                      SysRegistry::CURRENT_USER) != 0;
    // The order matters: hasItems writes warnings, so it is asked only when a map is wanted and a
    // level exists. The level is dereferenced below.
    if (suppressed || !pLevel || !hasItems({"Scanner_Map"}, "scanner map"))
        return;
    pScannerMap_ = std::make_unique<VLGuiScannerMap>(commandGroup(), *pLevel, pDialogData_->itemData("Scanner_Map"),
                                                     *pScaffold_);
}

// Does nothing when no timer runs, so the overlay's destructor and startCountdownTimer can call it
// without a test.
void VLGuiIngameOverlayImpl::stopCountdownTimer()
{
    if (!pCountdownTimer_)
        return;
    // The listener is taken off while the timer still exists, so the timer is not left holding it
    // when it is destroyed.
    pCountdownTimer_->removeListener(this);
    pCountdownTimer_.reset();
}

// The sender is recognised by address. The cast turns the timer's pointer into the same base type
// as pWidget, so that both sides name the same subobject; a notification from another widget is
// ignored.
void VLGuiIngameOverlayImpl::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pCountdownTimer_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pCountdownTimer_.get()))
        stopCountdownTimer();
}

VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                       LevelInGame* pLevel, VLLogWizard& wizard)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold))
{
    // Set before the build calls because buildWizardItems passes the owner by reference to each
    // spell icon.
    pImpl_->pOwner_ = this;
    pImpl_->buildWizardItems(wizard);
    pImpl_->buildCommonItems(pLevel);
    pImpl_->buildScannerMap(pLevel);
}

// For a battle screen without a wizard: wizardIcon(), wizardIconBank(), inventoryView(),
// playerAlertBank() and creatureCountIcon() then return null, and no spell icons are put into the
// inventory bank.
VLGuiIngameOverlay::VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                       LevelInGame* pLevel)
    : pImpl_(std::make_unique<VLGuiIngameOverlayImpl>(dialog, scaffold))
{
    pImpl_->pOwner_ = this;
    pImpl_->buildCommonItems(pLevel);
    pImpl_->buildScannerMap(pLevel);
}

// The explicit resets fix the order instead of leaving it to the member declarations. Items that
// were constructed with the mapper, the banks or the command group go while these are still in
// place.
VLGuiIngameOverlay::~VLGuiIngameOverlay()
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    // Hidden first, while the icon that a tooltip may belong to still exists. Without an input
    // event manager this step is skipped.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    impl.stopCountdownTimer();
    impl.pLeagueTable_.reset();
    impl.pMessageDisplay_.reset();
    impl.pScannerMap_.reset();
    impl.pCreatureCountIcon_.reset();
    impl.pRubberBand_.reset();
    impl.pPlayerAlertBank_.reset();
    impl.pInventoryView_.reset();
    // The pointer is null when the dialog had no pause icon, and deleting null does nothing.
    delete impl.pPauseIcon_;
    impl.pPauseIcon_ = nullptr;
    impl.pRemoveTopIcon_.reset();
    impl.pDiplomacyIcon_.reset();
    // The spell icons and conversation icons go with their banks' entries.
    impl.pLastSpellIcon_ = nullptr;
    // Emptied here and not left to the banks' own destructors, because the icons in them were
    // built with the id mapper and must go before its handler is removed.
    impl.inventoryBank_.deleteAllEntries();
    impl.conversationBank_.deleteAllEntries();
    // The wizard's icon, then the bank of the others.
    impl.pWizardIcon_.reset();
    impl.pWizardIconBank_.reset();
    // Comes last, after the items that were given the mapper are gone.
    impl.commandGroup().removePickHandler(impl.scene());
}

VLGuiIngameScaffold& VLGuiIngameOverlay::scaffold() const
{
    return *pImpl_->pScaffold_;
}

GuiW4dBoundedIdMapper& VLGuiIngameOverlay::idMapper() const
{
    return *pImpl_->pIdMapper_;
}

// Switches the rendering of the whole scene. The items stay built and keep their own visibility,
// so a hidden pause icon is still hidden when the overlay is shown again, and the pick handler
// stays registered.
void VLGuiIngameOverlay::setVisible(bool visible)
{
    pImpl_->scene()->renderEnabled(visible);
}

// Has no effect when the dialog had no item for the icon.
void VLGuiIngameOverlay::showPauseIcon()
{
    if (pImpl_->pPauseIcon_)
        pImpl_->pPauseIcon_->visible(true);
}

void VLGuiIngameOverlay::hidePauseIcon()
{
    if (pImpl_->pPauseIcon_)
        pImpl_->pPauseIcon_->visible(false);
}

// At most one icon exists at a time. A repeated call returns before hasItems is asked, so it
// writes no warnings. The icon borrows the remove-top icon's tooltip item, which must therefore be
// in the dialog as well.
void VLGuiIngameOverlay::createDiplomacyIcon(VLGuiIngame& battle)
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    if (impl.pDiplomacyIcon_ || !impl.hasItems({"Diplomacy_Setup_Icon", "Remove_Top_Icon_Tooltip"}, "diplomacy icon"))
        return;
    impl.pDiplomacyIcon_ = std::make_unique<VLGuiDiplomacySetupIcon>(impl.commandGroup(), *impl.pIdMapper_,
                                                                     *impl.pDialogData_, *impl.pScaffold_, battle);
}

// Both overloads fill the same pointer, so the first successful call decides which kind of table
// is shown; later calls to either leave it alone.
void VLGuiIngameOverlay::createLeagueTable()
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    if (impl.pLeagueTable_ || !impl.hasItems({"League_Table"}, "league table"))
        return;
    impl.pLeagueTable_ = std::make_unique<VLGuiLeagueTable>(*impl.pDialogData_, impl.pDialogData_->itemData("League_Table"),
                                                            impl.pScaffold_->root());
}

// Has no effect once a table exists: the store is then ignored, even if the present table was
// built without one.
void VLGuiIngameOverlay::createLeagueTable(const VLGuiMultiplayerDataStore& store)
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    if (impl.pLeagueTable_ || !impl.hasItems({"League_Table"}, "league table"))
        return;
    impl.pLeagueTable_ = std::make_unique<VLGuiLeagueTable>(
        *impl.pDialogData_, impl.pDialogData_->itemData("League_Table"), impl.pScaffold_->root(), store);
}

// Without a message display the text is dropped; it is not kept for later.
void VLGuiIngameOverlay::addMessage(std::string_view text)
{
    if (pImpl_->pMessageDisplay_)
        pImpl_->pMessageDisplay_->addMessage(text);
}

// Goes to the display only: when none was built, the store is left untouched.
void VLGuiIngameOverlay::attachChatHistory(VLGuiMultiplayerDataStore& store)
{
    if (pImpl_->pMessageDisplay_)
        pImpl_->pMessageDisplay_->attachChatHistory(store);
}

// Works only after one of the createLeagueTable calls has built a table; it never builds one
// itself.
void VLGuiIngameOverlay::toggleLeagueTable()
{
    if (pImpl_->pLeagueTable_)
        pImpl_->pLeagueTable_->toggle();
}

// Remembers the icon without owning it. Null is allowed and makes reselectLastSpellIcon do
// nothing.
void VLGuiIngameOverlay::setLastSpellIcon(VLGuiSpellIcon* pIcon)
{
    pImpl_->pLastSpellIcon_ = pIcon;
}

// When no spell icon is remembered, the resource manager is not called and the present resource
// stays.
void VLGuiIngameOverlay::reselectLastSpellIcon()
{
    if (VLGuiSpellIcon* pIcon = pImpl_->pLastSpellIcon_)
        pImpl_->commandGroup().resourceManager().setResource(pIcon);
}

// Deletes only the first entry of that name: with entries A, B, B, removing B deletes the one at
// index 1 and leaves A, B. An unknown name changes nothing.
void VLGuiIngameOverlay::removeConversationIcon(std::string_view entryName)
{
    VLGuiResourceBank& bank = pImpl_->conversationBank_;
    for (std::size_t i = 0; i < bank.entryCount(); ++i)
    {
        VLGuiResourceBankEntry& entry = bank.entry(i);
        if (entry.entryName().view() != entryName)
            continue;
        // The entry leaves the bank from its destructor.
        delete &entry;
        // The loop must end here, because the deletion has shortened the bank and the index no
        // longer fits.
        return;
    }
}

// Takes ownership of the conversation at once, so it is deleted here when the dialog lacks the
// icon's items and the caller must not use it after the call. Null is tested first and returns
// without a warning.
void VLGuiIngameOverlay::addConversationIcon(VLGuiConversationDescriptorI* pConversation, VLGuiIngame& battle)
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    std::unique_ptr<VLGuiConversationDescriptorI> pOffered(pConversation);
    if (!pOffered || !impl.hasItems({"Conversation_Icon", "Conversation_Icon_Tooltip"}, "conversation icon"))
        return;
    // The icon belongs to the bank's entries from here on.
    new VLGuiConversationIconI(pOffered.release(), *impl.pIdMapper_, impl.conversationBank_, *impl.pDialogData_,
                               *impl.pScaffold_, impl.commandGroup(), battle);
}

// Replaces any running countdown. Type 1, for example, needs the item "SP_Countdown_Timer_Icon"
// and runs on clock 2.
void VLGuiIngameOverlay::startCountdownTimer(std::int32_t type, double limit, double total)
{
    VLGuiIngameOverlayImpl& impl = *pImpl_;
    const CountdownKind kind = countdownKind(type);
    // Stopped before the items are checked, so a start that fails leaves no countdown at all, not
    // the old one.
    impl.stopCountdownTimer();
    if (!impl.hasItems({kind.pIconItem, "Countdown_Timer_Tooltip"}, "countdown timer"))
        return;
    const VLGuiDialogData& dialog = *impl.pDialogData_;
    impl.pCountdownTimer_ = std::make_unique<VLGuiCountdownTimer>(
        dialog.itemData(kind.pIconItem), dialog.itemData("Countdown_Timer_Tooltip"), impl.pScaffold_->root(), limit,
        total, kind.clock, impl.commandGroup(), *impl.pIdMapper_);
    // Brings the expiry to widgetNotified, which then drops the timer.
    impl.pCountdownTimer_->addListener(&impl);
}

void VLGuiIngameOverlay::stopCountdownTimer()
{
    pImpl_->stopCountdownTimer();
}

bool VLGuiIngameOverlay::hasCountdownTimer() const
{
    return pImpl_->pCountdownTimer_ != nullptr;
}

// Do not keep this pointer: the timer is destroyed when it expires, is stopped or is started anew.
VLGuiCountdownTimer* VLGuiIngameOverlay::countdownTimer() const
{
    return pImpl_->pCountdownTimer_.get();
}

// Gives 0.0 when no countdown runs; hasCountdownTimer tells that case from a real value.
double VLGuiIngameOverlay::countdownTotal() const
{
    return pImpl_->pCountdownTimer_ ? pImpl_->pCountdownTimer_->total() : 0.0;
}

// Also 0.0 without a timer, so 0.0 alone does not show that a countdown has just run out.
double VLGuiIngameOverlay::countdownRemaining() const
{
    return pImpl_->pCountdownTimer_ ? pImpl_->pCountdownTimer_->remainingTime() : 0.0;
}

// The overlay keeps ownership of what these accessors return, and a null result means that the
// item was not built.
VLGuiWizardIconBank* VLGuiIngameOverlay::wizardIconBank() const
{
    return pImpl_->pWizardIconBank_.get();
}

VLGuiWizardIcon* VLGuiIngameOverlay::wizardIcon() const
{
    return pImpl_->pWizardIcon_.get();
}

VLGuiInventoryView* VLGuiIngameOverlay::inventoryView() const
{
    return pImpl_->pInventoryView_.get();
}

// The banks are members and not optional items, so this reference and the next are there for the
// overlay's whole life, even while a bank is empty.
VLGuiResourceBank& VLGuiIngameOverlay::inventoryBank() const
{
    return pImpl_->inventoryBank_;
}

VLGuiResourceBank& VLGuiIngameOverlay::conversationBank() const
{
    return pImpl_->conversationBank_;
}

// Null until a spell icon has been remembered, and again after setLastSpellIcon was given null.
VLGuiSpellIcon* VLGuiIngameOverlay::lastSpellIcon() const
{
    return pImpl_->pLastSpellIcon_;
}

VLGuiPlayerAlertBank* VLGuiIngameOverlay::playerAlertBank() const
{
    return pImpl_->pPlayerAlertBank_.get();
}

VLGuiIRemoveTopIcon* VLGuiIngameOverlay::removeTopIcon() const
{
    return pImpl_->pRemoveTopIcon_.get();
}

VLGuiPauseIcon* VLGuiIngameOverlay::pauseIcon() const
{
    return pImpl_->pPauseIcon_;
}

// Null until createDiplomacyIcon has succeeded.
VLGuiDiplomacySetupIcon* VLGuiIngameOverlay::diplomacyIcon() const
{
    return pImpl_->pDiplomacyIcon_.get();
}

VLGuiCreatureCountIcon* VLGuiIngameOverlay::creatureCountIcon() const
{
    return pImpl_->pCreatureCountIcon_.get();
}

// Callers must expect null even with a complete dialog, since the registry setting or a missing
// level also prevents the map.
VLGuiScannerMap* VLGuiIngameOverlay::scannerMap() const
{
    return pImpl_->pScannerMap_.get();
}

// Null until a league table has been created on request; the constructors do not build one.
VLGuiLeagueTable* VLGuiIngameOverlay::leagueTable() const
{
    return pImpl_->pLeagueTable_.get();
}

VLGuiMessageDisplay* VLGuiIngameOverlay::messageDisplay() const
{
    return pImpl_->pMessageDisplay_.get();
}

// Writes just the opening and closing debug marks with the object's address, and none of the
// items.
std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay)
{
    baseWriteDebugStart(out, "VLGuiIngameOverlay", &overlay);
    baseWriteDebugEnd(out, "VLGuiIngameOverlay", &overlay);
    return out;
}
