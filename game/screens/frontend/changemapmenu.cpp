/*
 * Lets the player choose a map and four option levels, for a skirmish or for a multiplayer game
 * backed by a shared data store. mapIndex_ and levels_ hold the choice; list, cycle button and
 * sliders report to widgetNotified, which updates them and refreshes the display through
 * showChosenMap. With a store, slider moves are sent out at once, while the map is sent on Select.
 * A viewer's controls are locked and follow the store instead. Session errors go through a popup
 * whose closing ends the screen.
 */
#include "game/screens/frontend/changemapmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "network/network.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"

#include <climits>
#include <cstdint>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10169;
constexpr std::uint32_t listPrompt = 10170;
constexpr std::uint32_t mapButtonText = 10171;
constexpr std::uint32_t slidersPrompt = 10484;
constexpr std::uint32_t lowText = 10485;
constexpr std::uint32_t highText = 10486;
constexpr std::uint32_t zeroText = 10599;
constexpr std::int32_t cancelCommand = 1;
constexpr std::uint32_t sessionLostText = 10015;
constexpr std::uint32_t hostGoneText = 10491;

// A store's value as the screen's index: one too large for it shows as no map ("?").
std::int32_t clampedIndex(std::uint32_t value)
{
    return value > static_cast<std::uint32_t>(INT32_MAX) ? -1 : static_cast<std::int32_t>(value);
}

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

// The slider of each map option with the texts at its two ends.
struct LevelItems
{
    const char* lowTag;
    std::uint32_t lowString;
    const char* sliderTag;
    const char* highTag;
    const VLPhysOptionSetting& (VLPhysGeneralData::*setting)() const;
};

// The row order is shared with levels_, sliders_ and the switch in widgetNotified, so an option
// moved here must be moved there too.
const LevelItems levelItems[VLGuiChangeMapMenu::nLevels] = {
    {"Low_Places_Of_Power_Static_Text", lowText, "Places_Of_Power_Slider", "High_Places_Of_Power_Static_Text",
     &VLPhysGeneralData::placesOfPowerSetting},
    {"Zero_Food_Static_Text", zeroText, "Food_Slider", "High_Food_Static_Text", &VLPhysGeneralData::foodSetting},
    {"Zero_Enchanted_Items_Static_Text", zeroText, "Enchanted_Items_Slider", "High_Enchanted_Items_Static_Text",
     &VLPhysGeneralData::enchantedItemsSetting},
    {"Zero_Mana_Sprites_Static_Text", zeroText, "Mana_Sprites_Slider", "High_Mana_Sprites_Static_Text",
     &VLPhysGeneralData::manaSpritesSetting},
};
} // namespace

// Works without a store: there is no chat, and the choice stays in the members.
VLGuiChangeMapMenu::VLGuiChangeMapMenu(Mode mode, std::int32_t mapIndex, std::int32_t placesOfPower, std::int32_t food,
                                       std::int32_t enchantedItems, std::int32_t manaSprites)
    : VLGuiMenuScreen("Change_Map_Menu", this),
      mode_(mode),
      mapIndex_(mapIndex),
      levels_{placesOfPower, food, enchantedItems, manaSprites},
      pShortcuts_(GuiTranslatorManager::instance().translator("MenuShortcuts"))
{
    build();
}

// The store is kept by pointer and used again in the destructor, so it must outlive the menu.
VLGuiChangeMapMenu::VLGuiChangeMapMenu(Mode mode, VLGuiMultiplayerDataStore& store)
    : VLGuiMenuScreen("Change_Map_Menu", this),
      mode_(mode),
      pStore_(&store),
      mapIndex_(clampedIndex(store.scenarioIndex())),
      levels_{clampedIndex(store.placesOfPower()), clampedIndex(store.food()), clampedIndex(store.enchantedItems()),
              clampedIndex(store.manaSprites())},
      pShortcuts_(GuiTranslatorManager::instance().translator("MenuShortcuts"))
{
    build();
}

// Shared by both constructors, after the members hold the starting choice. Widgets are created
// first, then listeners attached, then the list and sliders filled, and the chosen map is shown
// last because that needs all of them.
void VLGuiChangeMapMenu::build()
{
    if (pStore_)
    {
        pMessages_ = std::make_unique<VLGuiMessageDisplay>(dialog(), dialog().itemData("Messages"), scaffold());
        pMessages_->refresh();
        pMessages_->attachChatHistory(*pStore_);
        // The chat line must be created before it can be restored or listened to below.
        pMessages_->createChatLine(*keyGroup(), *pStore_);
        pMessages_->chatLine()->restoreState(2, false);
        pMessages_->chatLine()->addListener(this);
    }
    pMapsList_ = std::make_unique<VLGuiListBox>(dialog().itemData("Maps_List_Box"), dialog(), scaffold());
    pCycleButton_ = addButton("Cycle_Map_Button");

    // A viewer's labels show grey.
    const auto label = [this](std::uint32_t id) {
        // Returns an owned std::string because the view refers to a temporary that is gone when
        // the lambda returns.
        return mode_ == MULTIPLAYER_VIEW ? "<colour:grey0.2>" + std::string(text(id).view()) + "<colour:off> "
                                         : std::string(text(id).view());
    };
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    for (std::size_t i = 0; i < nLevels; ++i)
    {
        const LevelItems& items = levelItems[i];
        addText(items.lowTag, label(items.lowString));
        // The slider's limits come from the game's general data through the row's member function
        // pointer, so the ranges are not fixed here.
        const VLPhysOptionSetting& setting = (data.*items.setting)();
        sliders_[i] = std::make_unique<VLGuiValueSlider>(dialog().itemData(items.sliderTag), dialog(), scaffold(),
                                                         setting.minimum, setting.maximum);
        sliders_[i]->setShowValue(false);
        addText(items.highTag, label(highText));
        if (mode_ == MULTIPLAYER_VIEW)
            sliders_[i]->setDisabled(true);
    }

    pCancelButton_ = addButton("Cancel_Button");
    pSelectButton_ = addButton("Select_Button");
    if (mode_ == MULTIPLAYER_VIEW)
        pSelectButton_->setDisabled(true);
    addText("Menu_Title", text(titleText).view());
    addText("List_Box_Prompt", text(listPrompt).view());
    addText("Sliders_Prompt", text(slidersPrompt).view());
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    listenTo(pCancelButton_);
    listenTo(pSelectButton_);
    listenTo(pCycleButton_);
    pMapsList_->addListener(this);
    if (pStore_)
    {
        listenTo(pStore_);
        pStore_->messageBroker().addListener(this);
    }
    // A viewer's sliders get no listener, so values shown from the store are not written back to
    // it. The destructor repeats this condition.
    if (mode_ != MULTIPLAYER_VIEW)
        for (const auto& pSlider : sliders_)
            pSlider->addListener(this);

    // Rows are appended in map order, so a row's index is the map's index; widgetNotified relies
    // on this when it reads the selection.
    for (std::size_t i = 0; i < mapCount(); ++i)
        pMapsList_->addItem(pMapsList_->size(), text(map(i).displayStringId()).view());
    for (std::size_t i = 0; i < nLevels; ++i)
        sliders_[i]->setValue(levels_[i]);

    // Must be read before the first showChosenMap, which passes the key on to place the preview
    // texture.
    previewKey_ = vlGuiFirstValue(dialog().itemData("Cycle_Map_Button"), "Preview_Texture_Override_Key");
    showChosenMap();
}

// The chat line's state is saved and its listener removed while the message display still exists.
// The other listeners are likewise removed before their widgets go, and the preview group's lock
// is given back.
VLGuiChangeMapMenu::~VLGuiChangeMapMenu()
{
    if (pMessages_)
    {
        pMessages_->chatLine()->saveState();
        pMessages_->chatLine()->removeListener(this);
    }
    pMessages_.reset();
    pErrorPopup_.reset();
    unlockPreviewGroup();
    if (mode_ != MULTIPLAYER_VIEW)
        for (const auto& pSlider : sliders_)
            pSlider->removeListener(this);
    if (pStore_)
        pStore_->messageBroker().removeListener(this);
    pMapsList_->removeListener(this);
    for (auto& pSlider : sliders_)
        pSlider.reset();
    pMapsList_.reset();
}

// Must choose by the same mode as map(), or an index checked against this count could refer to the
// other list.
std::size_t VLGuiChangeMapMenu::mapCount() const
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    return mode_ == SKIRMISH ? dataBase.skirmishScenarioCount() : dataBase.multiplayerScenarioCount();
}

// Does no range check of its own; callers stay below mapCount().
const VLGuiScenarioData& VLGuiChangeMapMenu::map(std::size_t index) const
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    return mode_ == SKIRMISH ? dataBase.skirmishScenario(index) : dataBase.multiplayerScenario(index);
}

// Brings list, button and preview in line with mapIndex_. A negative index or one past the end is
// allowed and means that no known map is chosen, such as when the store names a map beyond this
// list.
void VLGuiChangeMapMenu::showChosenMap()
{
    const std::size_t count = mapCount();
    if (mapIndex_ < 0 || static_cast<std::size_t>(mapIndex_) >= count)
    {
        pMapsList_->clearSelection();
        pCycleButton_->setText("?");
        return;
    }
    const auto index = static_cast<std::size_t>(mapIndex_);
    // Selecting only on a difference stops a loop: a selection reported back to widgetNotified
    // calls this method again, which then finds the row already selected.
    if (!pMapsList_->hasSelection() || pMapsList_->selectedIndex() != index)
        pMapsList_->select(index);
    const VLGuiScenarioData& chosen = map(index);
    pCycleButton_->setText(GuiResourceString(mapButtonText, text(chosen.descriptionStringId())).text().view());
    // The group is locked before the texture from it is put on the button.
    lockPreviewGroup(chosen.previewGroupName());

    vlGuiShowKeyedTexture(*pCycleButton_, &previewKey_, chosen.buttonPreviewTexture().view());
}

// Keeps at most one group locked for this menu. An empty name just drops the old lock.
void VLGuiChangeMapMenu::lockPreviewGroup(const string& group)
{
    // The group already locked stays as it is.
    if (previewLocked_ && lockedGroup_ == group)
        return;
    unlockPreviewGroup();
    if (group.empty())
        return;
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    // The old lock is dropped and the new one taken before releaseUnused() runs, so the call finds
    // the new group locked and the previous one no longer held by this menu.
    sets.setLocked(group, true);
    sets.releaseUnused();
    previewLocked_ = true;
    lockedGroup_ = group;
}

// The flag and the name change together, so a second call does nothing and a lock is not given
// back twice.
void VLGuiChangeMapMenu::unlockPreviewGroup()
{
    if (!previewLocked_)
        return;
    RenTexManager::instance().textureSetManager().setLocked(lockedGroup_, false);
    previewLocked_ = false;
    lockedGroup_ = string();
}

// One entry for all widgets, told apart by address. The store, popup and chat line are cast to the
// notifying base first, so that the pointers compare as the same type.
void VLGuiChangeMapMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pSelectButton_)
    {
        // Sends just a real change: with map 3 in the store and 3 chosen nothing goes out. The
        // check for a negative index keeps "no map" from being stored as a huge unsigned number.
        if (pStore_ && mapIndex_ >= 0 && pStore_->scenarioIndex() != static_cast<std::uint32_t>(mapIndex_))
        {
            pStore_->setScenarioIndex(static_cast<std::uint32_t>(mapIndex_));
            pStore_->messageBroker().sendAllMultiplayerData();
        }
        finish(SELECT);
    }
    else if (pWidget == pCycleButton_)
    {
        // Nothing to step through without maps.
        const auto count = static_cast<std::int64_t>(mapCount());
        if (count == 0)
            return;
        // Steps forward and wraps: of 5 maps, 4 leads to 0 and -1 also to 0. Adding count keeps
        // negative indexes in range, so -7 gives -6 % 5 = -1, then 4. The 64-bit sum cannot
        // overflow at the largest index.
        mapIndex_ = static_cast<std::int32_t>(((static_cast<std::int64_t>(mapIndex_) + 1) % count + count) % count);
        showChosenMap();
    }
    else if (pWidget == pMapsList_.get())
    {
        // A cleared selection has no index to read, and a selection made by showStoreValues is no
        // choice of the player's.
        if (!pMapsList_->hasSelection() || showingStore_)
            return;
        mapIndex_ = static_cast<std::int32_t>(pMapsList_->selectedIndex());
        showChosenMap();
    }
    else if (pStore_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pStore_))
    {
        // In the other modes the menu's own choice stands, and a change in the store does not
        // overwrite it.
        if (mode_ == MULTIPLAYER_VIEW)
            showStoreValues();
    }
    else if (pErrorPopup_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pErrorPopup_.get()))
    {
        // The popup can notify while still open; the screen ends only once it has closed.
        if (!pErrorPopup_->isClosed())
            return;
        // The popup may be deleted while it tells its listeners.
        pErrorPopup_.reset();
        // The exit code is set before the network goes down, and shutdown is skipped when no
        // connection was initialised.
        finish(SESSION_LOST);
        NetNetwork& network = NetNetwork::instance();
        if (network.isConnectionInitialised())
            network.shutdown();
    }
    else if (pMessages_ && pWidget == static_cast<VLGuiNotifyingWidget*>(pMessages_->chatLine()))
    {
        // Only a closed line hands the focus back: an empty line just opened keeps it.
        if (!pMessages_->chatLine()->hasText() && !pMessages_->chatLine()->isOpen())
            pCancelButton_->gainFocus();
    }
    else
        for (std::size_t i = 0; i < nLevels; ++i)
            if (pWidget == sliders_[i].get())
            {
                // The level is remembered in every mode; without a store there is no one to tell.
                levels_[i] = sliders_[i]->value();
                if (!pStore_)
                    return;
                const auto value = static_cast<std::uint32_t>(levels_[i]);
                switch (i)
                {
                case PLACES_OF_POWER:
                    pStore_->setPlacesOfPower(value);
                    break;
                case FOOD:
                    pStore_->setFood(value);
                    break;
                case ENCHANTED_ITEMS:
                    pStore_->setEnchantedItems(value);
                    break;
                // The last option, mana sprites, is the default case, so an option added to the
                // table would land here until it gets its own.
                default:
                    pStore_->setManaSprites(value);
                    break;
                }
                pStore_->messageBroker().sendAllMultiplayerData();
            }
}

// Replaces the whole local choice with the store's, then refreshes the widgets.
void VLGuiChangeMapMenu::showStoreValues()
{
    mapIndex_ = clampedIndex(pStore_->scenarioIndex());
    levels_ = {clampedIndex(pStore_->placesOfPower()), clampedIndex(pStore_->food()),
               clampedIndex(pStore_->enchantedItems()), clampedIndex(pStore_->manaSprites())};
    // The flag is raised while the widgets are set, so that the list's notification is not taken
    // for a click.
    showingStore_ = true;
    showChosenMap();
    for (std::size_t i = 0; i < nLevels; ++i)
        sliders_[i]->setValue(levels_[i]);
    showingStore_ = false;
}

// Handles the cancel shortcut alone; without a translator, or for another command, the event is
// reported as not handled. With the focus in the chat line the shortcut discards the typed text,
// so leaving the menu needs it again with the focus elsewhere.
bool VLGuiChangeMapMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    if (pMessages_ && pMessages_->chatLine()->hasFocus())
        pMessages_->chatLine()->clear();
    else
        finish(CANCEL);
    return true;
}

bool VLGuiChangeMapMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

// A notice appears only when there is a message display and the helper reports that it made one.
void VLGuiChangeMapMenu::playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag)
{
    string notice;
    if (pMessages_ && VLGuiMessageDisplay::makePlayerLeftNotice(player, reason, flag, &notice))
        pMessages_->addMessage(notice.view());
}

// Shows the error and keeps the screen open; closing the popup is what finishes with SESSION_LOST.
void VLGuiChangeMapMenu::sessionLost()
{
    showError(sessionLostText);
}

// Ends like a lost session, through the same popup, with another text.
void VLGuiChangeMapMenu::hostMigrated()
{
    showError(hostGoneText);
}

// Finishes at once, without a popup and without storing a map chosen but not confirmed.
void VLGuiChangeMapMenu::gameStarting()
{
    finish(GAME_STARTING);
}

void VLGuiChangeMapMenu::showError(std::uint32_t stringId)
{
    // The old popup is destroyed before the new one is built; assigning alone would have both
    // alive for a moment.
    pErrorPopup_.reset();
    pErrorPopup_ = std::make_unique<VLGuiMessagePopup>("Big_Message_Popup", text(stringId).view(), this);
    pErrorPopup_->closeAfterTimeout(VLGuiMessagePopup::OK);
}

std::ostream& operator<<(std::ostream& out, const VLGuiChangeMapMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiChangeMapMenu");
    return out;
}
