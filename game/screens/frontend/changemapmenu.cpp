#include "game/screens/frontend/changemapmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/listbox.hpp"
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
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"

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

VLGuiChangeMapMenu::VLGuiChangeMapMenu(Mode mode, std::int32_t mapIndex, std::int32_t placesOfPower, std::int32_t food,
                                       std::int32_t enchantedItems, std::int32_t manaSprites)
    : VLGuiMenuScreen("Change_Map_Menu", this),
      mode_(mode),
      mapIndex_(mapIndex),
      levels_{placesOfPower, food, enchantedItems, manaSprites},
      pShortcuts_(GuiTranslatorManager::instance().translator("MenuShortcuts"))
{
    pMapsList_ = std::make_unique<VLGuiListBox>(dialog().itemData("Maps_List_Box"), dialog(), scaffold());
    pCycleButton_ = addButton("Cycle_Map_Button");

    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    for (std::size_t i = 0; i < nLevels; ++i)
    {
        const LevelItems& items = levelItems[i];
        addText(items.lowTag, text(items.lowString).view());
        const VLPhysOptionSetting& setting = (data.*items.setting)();
        sliders_[i] = std::make_unique<VLGuiValueSlider>(dialog().itemData(items.sliderTag), dialog(), scaffold(),
                                                         setting.minimum, setting.maximum);
        sliders_[i]->setShowValue(false);
        addText(items.highTag, text(highText).view());
    }

    pCancelButton_ = addButton("Cancel_Button");
    pSelectButton_ = addButton("Select_Button");
    addText("Menu_Title", text(titleText).view());
    addText("List_Box_Prompt", text(listPrompt).view());
    addText("Sliders_Prompt", text(slidersPrompt).view());
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    listenTo(pCancelButton_);
    listenTo(pSelectButton_);
    listenTo(pCycleButton_);
    pMapsList_->addListener(this);
    for (const auto& pSlider : sliders_)
        pSlider->addListener(this);

    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    for (std::size_t i = 0; i < mapCount(); ++i)
        pMapsList_->addItem(pMapsList_->size(), text(dataBase.skirmishScenario(i).displayStringId()).view());
    for (std::size_t i = 0; i < nLevels; ++i)
        sliders_[i]->setValue(levels_[i]);

    previewKey_ = vlGuiFirstValue(dialog().itemData("Cycle_Map_Button"), "Preview_Texture_Override_Key");
    showChosenMap();
}

VLGuiChangeMapMenu::~VLGuiChangeMapMenu()
{
    unlockPreviewGroup();
    for (const auto& pSlider : sliders_)
        pSlider->removeListener(this);
    pMapsList_->removeListener(this);
    for (auto& pSlider : sliders_)
        pSlider.reset();
    pMapsList_.reset();
}

std::size_t VLGuiChangeMapMenu::mapCount() const
{
    return VLGuiDataBase::instance().skirmishScenarioCount();
}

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
    if (!pMapsList_->hasSelection() || pMapsList_->selectedIndex() != index)
        pMapsList_->select(index);
    const VLGuiScenarioData& map = VLGuiDataBase::instance().skirmishScenario(index);
    pCycleButton_->setText(GuiResourceString(mapButtonText, text(map.descriptionStringId())).text().view());
    lockPreviewGroup(map.previewGroupName());

    vlGuiShowKeyedTexture(*pCycleButton_, &previewKey_, map.buttonPreviewTexture().view());
}

void VLGuiChangeMapMenu::lockPreviewGroup(const string& group)
{
    // The group already locked stays as it is.
    if (previewLocked_ && lockedGroup_ == group)
        return;
    unlockPreviewGroup();
    if (group.empty())
        return;
    RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    sets.setLocked(group, true);
    sets.releaseUnused();
    previewLocked_ = true;
    lockedGroup_ = group;
}

void VLGuiChangeMapMenu::unlockPreviewGroup()
{
    if (!previewLocked_)
        return;
    RenTexManager::instance().textureSetManager().setLocked(lockedGroup_, false);
    previewLocked_ = false;
    lockedGroup_ = string();
}

void VLGuiChangeMapMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == pCancelButton_)
        finish(CANCEL);
    else if (pWidget == pSelectButton_)
        finish(SELECT);
    else if (pWidget == pCycleButton_)
    {
        // Nothing to step through without maps.
        const auto count = static_cast<std::int64_t>(mapCount());
        if (count == 0)
            return;
        mapIndex_ = static_cast<std::int32_t>(((static_cast<std::int64_t>(mapIndex_) + 1) % count + count) % count);
        showChosenMap();
    }
    else if (pWidget == pMapsList_.get())
    {
        if (!pMapsList_->hasSelection())
            return;
        mapIndex_ = static_cast<std::int32_t>(pMapsList_->selectedIndex());
        showChosenMap();
    }
    else
        for (std::size_t i = 0; i < nLevels; ++i)
            if (pWidget == sliders_[i].get())
                levels_[i] = sliders_[i]->value();
}

bool VLGuiChangeMapMenu::processKeyEvent(const DevKeyEvent& event, bool&)
{
    std::int32_t command = 0;
    if (!pShortcuts_ || !pShortcuts_->translate(event, &command) || command != cancelCommand)
        return false;
    finish(CANCEL);
    return true;
}

bool VLGuiChangeMapMenu::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiChangeMapMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiChangeMapMenu");
    return out;
}
