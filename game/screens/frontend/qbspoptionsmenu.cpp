/*
 * Lets the player edit a quick battle's record through eight slots, three lists and eleven
 * sliders, with the chosen map shown beside them. The record options_ gives the widgets their
 * first values in build and takes them back in storeValues, on Proceed or Change Map. In between,
 * the widgets hold the current state: a change in a list arrives in widgetNotified, which reads
 * the lists again to set the enabled sliders and Proceed's wording. Cancel stores nothing. The
 * user's settings are written by the destructor, and only after an exit by Proceed.
 */
#include "game/screens/frontend/qbspoptionsmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbspplayerselection.hpp"
#include "game/screens/frontend/qbspplayerslot.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"

#include <string>

namespace
{
constexpr std::uint32_t titleText = 10142;
constexpr std::uint32_t sameItems = 10156, randomItems = 10157, inCharacterItems = 10158;
constexpr std::uint32_t fixedStatistics = 10159, configurableStatistics = 10160;
constexpr std::uint32_t lastManStanding = 10161, timedScore = 10162;
constexpr std::uint32_t magicItemsLabel = 10163, statisticsLabel = 10164, winConditionsLabel = 10165;
constexpr std::uint32_t playerLabel = 10167, computerLabel = 10168;
constexpr std::uint32_t proceedToPortmanteau = 10447, proceedToCharacter = 10448;
constexpr std::int32_t cancelCommand = 1;

// These three are positions in the lists filled by build, and are also the values kept in the
// record. They have to follow the order of the entries there: in character is the third magic
// items entry, fixed the first statistics entry and timed the second win condition.
constexpr std::int32_t inCharacter = 2;
constexpr std::int32_t fixed = 0;
constexpr std::int32_t timed = 1;

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

std::int32_t selected(const VLGuiListBox& list)
{
    // A list without a selection counts as standing on its first entry, so callers need no case of
    // their own for it.
    return list.hasSelection() ? std::int32_t(list.selectedIndex()) : 0;
}

// Enables or disables the slider only when it is not so already.
void enable(VLGuiValueSlider& slider, bool enabled)
{
    // Equal flags mean the wrong state: both true is a disabled slider that should be enabled,
    // both false an enabled one that should not be.
    if (slider.isDisabled() == enabled)
        slider.setDisabled(!enabled);
}

// Each slider's item, its range in the general data and the record's value it edits.
struct SliderItem
{
    const char* tag;
    const VLPhysOptionSetting& (VLPhysGeneralData::*setting)() const;
    std::int32_t VLGuiQBSPOptions::*value;
};

// The row number is also the slider's index in sliders_, which updateEnabledSliders addresses by
// enumerators such as MAGIC_ITEMS. Rows and enumerators therefore have to keep the same order.
const SliderItem sliderItems[VLGuiQBSPOptionsMenu::N_SLIDERS] = {
    {"Experience_Points_Slider", &VLPhysGeneralData::experiencePointsSetting, &VLGuiQBSPOptions::experiencePoints_},
    {"Magic_Items_Slider", &VLPhysGeneralData::magicItemsSetting, &VLGuiQBSPOptions::magicItems_},
    {"Lives_Slider", &VLPhysGeneralData::livesSetting, &VLGuiQBSPOptions::lives_},
    {"Game_Time_Slider", &VLPhysGeneralData::gameTimeSetting, &VLGuiQBSPOptions::gameTime_},
    {"Selection_Time_Slider", &VLPhysGeneralData::selectionTimeSetting, &VLGuiQBSPOptions::selectionTime_},
    {"No_Of_Chaos_Talisman_Slider", &VLPhysGeneralData::chaosTalismanSetting, &VLGuiQBSPOptions::noOfChaosTalisman_},
    {"No_Of_Neutral_Talisman_Slider", &VLPhysGeneralData::neutralTalismanSetting,
     &VLGuiQBSPOptions::noOfNeutralTalisman_},
    {"No_Of_Law_Talisman_Slider", &VLPhysGeneralData::lawTalismanSetting, &VLGuiQBSPOptions::noOfLawTalisman_},
    {"Mana_Level_Slider", &VLPhysGeneralData::manaLevelSetting, &VLGuiQBSPOptions::manaLevel_},
    {"Health_Level_Slider", &VLPhysGeneralData::healthLevelSetting, &VLGuiQBSPOptions::healthLevel_},
    {"Control_Limit_Slider", &VLPhysGeneralData::controlLimitSetting, &VLGuiQBSPOptions::controlLimit_},
};

// The chosen skirmish map, or none while the index names no map of the data base.
const VLGuiScenarioData* chosenMap(std::int32_t index)
{
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    if (index < 0 || static_cast<std::size_t>(index) >= dataBase.skirmishScenarioCount())
        return nullptr;
    return &dataBase.skirmishScenario(static_cast<std::size_t>(index));
}
} // namespace

VLGuiQBSPOptionsMenu::VLGuiQBSPOptionsMenu()
    : VLGuiMenuScreen("Quick_Battle_Options_Menu", this),
      pShortcuts_(GuiTranslatorManager::instance().translator("MenuShortcuts"))
{
    // The default-made options_ has read the user's stored settings by now, so the widgets open on
    // them.
    build();
}

VLGuiQBSPOptionsMenu::VLGuiQBSPOptionsMenu(const VLGuiQBSPOptions& options)
    : VLGuiMenuScreen("Quick_Battle_Options_Menu", this),
      options_(options),
      pShortcuts_(GuiTranslatorManager::instance().translator("MenuShortcuts"))
{
    // Works on a copy: what the player changes here does not reach the caller's record.
    build();
}

void VLGuiQBSPOptionsMenu::build()
{
    // The order matters in two places. showMap uses both the map text and the Change Map and
    // Proceed buttons, so it follows their creation. updateEnabledSliders dereferences all three
    // lists and most of the sliders, so it comes at the end.
    addText("Menu_Title_Static_Text", text(titleText).view());
    pCancelButton_ = addButton("Cancel_Button");
    pChangeMapButton_ = addButton("Change_Map_Button");
    pProceedButton_ = addButton("Proceed_Button");
    pMapText_ = addText("Change_Map_Current_Selection_Text", "?");
    showMap();
    listenTo(pCancelButton_);
    listenTo(pChangeMapButton_);
    listenTo(pProceedButton_);

    buildSlots();

    pMagicItemsList_.reset(addList("Magic_Items_List_Box", "Magic_Items_List_Box_Static_Text", magicItemsLabel,
                                   {sameItems, randomItems, inCharacterItems}, options_.magicItemsType_));
    pStatisticsList_.reset(addList("Statistics_And_Talisman_List_Box", "Statistics_And_Talisman_List_Box_Static_Text",
                                   statisticsLabel, {fixedStatistics, configurableStatistics},
                                   options_.statisticsAndTalisman_));
    pWinConditionsList_.reset(addList("Win_Conditions_List_Box", "Win_Conditions_List_Box_Static_Text",
                                      winConditionsLabel, {lastManStanding, timedScore}, options_.winConditions_));

    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    for (std::size_t i = 0; i < N_SLIDERS; ++i)
    {
        const SliderItem& item = sliderItems[i];
        const VLPhysOptionSetting& setting = (data.*item.setting)();
        sliders_[i] = std::make_unique<VLGuiValueSlider>(dialog().itemData(item.tag), dialog(), scaffold(),
                                                         setting.minimum, setting.maximum);
        // Every slider gets its value from the record, including those that the last step of build
        // disables.
        sliders_[i]->setValue(options_.*item.value);
    }

    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    // What the lists' reactions do, so that the sliders and Proceed match the record.
    updateProceedText();
    updateEnabledSliders();
}

VLGuiQBSPOptionsMenu::~VLGuiQBSPOptionsMenu()
{
    // storeValues has filled options_ by the time of an exit by Proceed. Change Map fills the
    // record too, but does not write it to the settings.
    if (isFinished() && exitCode() == PROCEED)
        options_.save();
    for (auto& pSlider : sliders_)
        pSlider.reset();
    // The screen signs off as listener before the lists are deleted, so that they cannot call back
    // into it while it is being taken down.
    for (VLGuiListBox* pList : {pMagicItemsList_.get(), pStatisticsList_.get(), pWinConditionsList_.get()})
        pList->removeListener(this);
    pMagicItemsList_.reset();
    pStatisticsList_.reset();
    pWinConditionsList_.reset();
    // The slots were built on a reference to *pSelection_, so they go before it.
    slots_.clear();
    pSelection_.reset();
    // Gives back the lock taken in showMap, and only if one was taken; a map without a preview
    // group leaves the flag unset.
    if (previewLocked_)
        RenTexManager::instance().textureSetManager().setLocked(lockedGroup_, false);
}

void VLGuiQBSPOptionsMenu::showMap()
{
    const VLGuiScenarioData* pMap = chosenMap(options_.whichScenario_);
    // Without a map Proceed would set up a battle on nothing.
    pProceedButton_->setDisabled(pMap == nullptr);
    // The "?" set by build stays in place, and Change Map remains enabled, so a map can still be
    // chosen.
    if (!pMap)
        return;
    pMapText_->setText(text(pMap->displayStringId()).view());
    if (!pMap->previewGroupName().empty())
    {
        RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
        // Locked before releaseUnused, so that the preview group is already held when unused sets
        // are let go. The name is kept because the destructor has to unlock the same group.
        sets.setLocked(pMap->previewGroupName(), true);
        sets.releaseUnused();
        previewLocked_ = true;
        lockedGroup_ = pMap->previewGroupName();
    }
    previewKey_ = vlGuiFirstValue(dialog().itemData("Change_Map_Button"), "Preview_Texture_Override_Key");
    vlGuiShowKeyedTexture(*pChangeMapButton_, &previewKey_, pMap->buttonPreviewTexture().view());
}

void VLGuiQBSPOptionsMenu::buildSlots()
{
    // One selection object is shared by all the slots. It starts from the record's slots, and
    // storeValues writes it back.
    pSelection_ = std::make_unique<VLGuiQBSPPlayerSelection>(options_.slots_);
    for (int i = 0; i < VLGuiQBSPOptions::nSlots; ++i)
    {
        // The dialog counts from 1: index 0 is "PlayerSlot1" and index 7 "PlayerSlot8".
        const std::string tag = "PlayerSlot" + std::to_string(i + 1);
        slots_.push_back(
            std::make_unique<VLGuiQBSPPlayerSlot>(dialog().itemData(tag), dialog(), scaffold(), *pSelection_, i, i == 0));
        // Each slot's label once the next slot is built, the last one's at the end.
        if (i > 0)
            slots_[std::size_t(i - 1)]->setLabel(i == 1 ? playerLabel : computerLabel);
    }
    // The loop labels slot i - 1, so it ends with slot 6 and leaves slot 7 for this line.
    slots_.back()->setLabel(computerLabel);
}

VLGuiListBox* VLGuiQBSPOptionsMenu::addList(std::string_view tag, std::string_view labelTag,
                                            std::uint32_t labelString, std::initializer_list<std::uint32_t> entries,
                                            std::int32_t selectedEntry)
{
    addText(labelTag, text(labelString).view());
    // Owned by the caller; build puts it into a unique_ptr at once.
    auto* pList = new VLGuiListBox(dialog().itemData(tag), dialog(), scaffold());
    for (const std::uint32_t entry : entries)
        pList->addItem(pList->size(), text(entry).view());
    // A position outside the list selects nothing, which selected() then reads as entry 0.
    if (selectedEntry >= 0 && static_cast<std::size_t>(selectedEntry) < pList->size())
        pList->select(static_cast<std::size_t>(selectedEntry));
    // Added after the first selection, so that selecting it cannot reach widgetNotified while
    // build has yet to make the other lists and sliders.
    pList->addListener(this);
    return pList;
}

const string& VLGuiQBSPOptionsMenu::mapText() const
{
    // Refers to the widget's own text, which is "?" while no map is chosen.
    return pMapText_->text();
}

void VLGuiQBSPOptionsMenu::updateProceedText()
{
    // Only the wording depends on the list; the button's exit code is PROCEED either way.
    pProceedButton_->setText(text(selected(*pStatisticsList_) == fixed ? proceedToPortmanteau : proceedToCharacter).view());
}

void VLGuiQBSPOptionsMenu::updateEnabledSliders()
{
    // Takes everything from the lists, so it can be called after any change and in any order. With
    // magic items in character (2), configurable statistics (1) and last man standing (0),
    // experience points and lives are enabled, while magic items, mana, health, control limit,
    // game time and the talismans are disabled. The selection time slider is not governed by any
    // list.
    const bool itemsInCharacter = selected(*pMagicItemsList_) == inCharacter;
    const bool statisticsFixed = selected(*pStatisticsList_) == fixed;
    const bool timedScoreChosen = selected(*pWinConditionsList_) != 0;
    enable(*sliders_[MAGIC_ITEMS], !itemsInCharacter);
    enable(*sliders_[EXPERIENCE_POINTS], !statisticsFixed);
    for (const Slider fixedOnly : {MANA_LEVEL, HEALTH_LEVEL, CONTROL_LIMIT})
        enable(*sliders_[fixedOnly], statisticsFixed);
    enable(*sliders_[GAME_TIME], timedScoreChosen);
    enable(*sliders_[LIVES], !timedScoreChosen);
    for (const Slider talismans : {CHAOS_TALISMANS, NEUTRAL_TALISMANS, LAW_TALISMANS})
        enable(*sliders_[talismans], !itemsInCharacter && statisticsFixed);
}

void VLGuiQBSPOptionsMenu::storeValues()
{
    // Reads the widgets, so it has to run while they still exist; the destructor would be too
    // late.
    pSelection_->writeBack(options_);
    options_.magicItemsType_ = selected(*pMagicItemsList_);
    options_.statisticsAndTalisman_ = selected(*pStatisticsList_);
    options_.winConditions_ = selected(*pWinConditionsList_);
    // Disabled sliders are stored too.
    for (std::size_t i = 0; i < N_SLIDERS; ++i)
        options_.*sliderItems[i].value = sliders_[i]->value();
    // Has to follow the loop, which has just stored the lives slider's value. A timed battle is
    // always stored with one life, whatever that disabled slider shows.
    if (options_.winConditions_ == timed)
        options_.lives_ = 1;
}

void VLGuiQBSPOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once an exit is chosen, later notifications change neither the exit code nor the record.
    if (isFinished())
        return;
    // Widgets are told apart by address. Cancel calls no storeValues, so the record keeps the
    // values it came with.
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pChangeMapButton_)
    {
        finish(CHANGE_MAP);
        storeValues();
    }
    else if (pWidget == pProceedButton_)
    {
        finish(PROCEED);
        storeValues();
    }
    else if (pWidget == pMagicItemsList_.get())
        updateEnabledSliders();
    else if (pWidget == pStatisticsList_.get())
    {
        updateProceedText();
        updateEnabledSliders();
    }
    else if (pWidget == pWinConditionsList_.get())
        updateEnabledSliders();
}

bool VLGuiQBSPOptionsMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    // Tested from left to right, so a missing translator ends here before it is used. Keys without
    // a shortcut, and shortcuts other than cancel, return false.
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    // Leaves the same way as the Cancel button, without storing the widgets' values.
    finish(CANCEL);
    return true;
}

bool VLGuiQBSPOptionsMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptionsMenu&)
{
    // Passes on the class name alone; the record has its own output operator for its values.
    vlGuiWriteBareDebug(out, "VLGuiQBSPOptionsMenu");
    return out;
}
