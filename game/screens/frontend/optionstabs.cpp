/*
 * Builds the four option tabs on the shared frame and connects their controls with the options.
 * Each constructor places the labels and controls, which start from the record's values. Where an
 * option acts at once, widgetNotified sends the control's value straight to the navigator's apply
 * functions without touching the record; notifications it does not know go on to the frame.
 * storeValues is the step that copies the controls into the record, so until it runs a change
 * exists only in the control and its live effect.
 */
#include "game/screens/frontend/optionstabs.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/options.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "world/soundmanager.hpp"

namespace
{
using Options = VLLogOptions;
using Navigator = VLGuiOptionsMenuNavigator;

// Screen tab.
constexpr std::uint32_t RESOLUTION_LABEL = 10119, BRIGHTNESS_LABEL = 10523, DARK = 10503, LIGHT = 10502,
                        NO_GAMMA_EXPLANATION = 10505;
// Sound tab.
constexpr std::uint32_t SPATIALISATION_LABEL = 10525, SAMPLES_LABEL = 10471, TRUE3D_LABEL = 10526, VOLUME_OFF = 10457,
                        VOLUME_MAX = 10527;
// Model tab.
constexpr std::uint32_t ACTOR_LABEL = 10451, VISUALFX_LABEL = 10453;
// Game tab.
constexpr std::uint32_t LOW = 10458, HIGH = 10460, RAPID_FOW = 10530, SLOW_FOW = 10531, PARTICLE_LABEL = 10532;

// The end text of a control that cannot act, in grey.
string greyed(std::uint32_t id)
{
    return string("<colour:grey0.2>") + GuiResourceString(id).text() + "<colour:off> ";
}

string plain(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

// Gives 0, the first choice, when nothing is selected, so storeValues always has a choice number
// to store.
std::int32_t selected(const VLGuiListBox& list)
{
    return list.hasSelection() ? std::int32_t(list.selectedIndex()) : 0;
}
} // namespace

// Screen

VLGuiScreenOptionsMenu::VLGuiScreenOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                               VLGuiMultiplayerDataStore* pStore)
    : VLGuiOptionsMenu(Navigator::SCREEN_TAB, record, pStore)
{
    addTabList();
    addLabel("Screen_Resolution_List_Box_Static_Text", RESOLUTION_LABEL);
    // One list serves width and height: it is filled from the width's choices, and storeValues
    // gives both options the same choice number.
    pResolutionList_ = addChoiceList("Screen_Resolution_List_Box", Options::SCREEN_WIDTH);
    // Without gamma support neither the slider nor the reset button is made, and the methods below
    // test both for null.
    if (Navigator::supportsGamma())
    {
        addLabel("Brightness_Static_Text", BRIGHTNESS_LABEL);
        // A copy of the picture's model, which goes with the scaffold's root.
        const VLGuiDialogItemData& picture = dialog().itemData("Brightness_Preview_Piccy");
        new VLGuiDialogArt(picture, scaffold().root());
        pBrightnessSlider_ = addNumberSlider("Brightness_Slider", Options::SCREEN_BRIGHTNESS);
        addLabel("Dark_Static_Text", DARK);
        addLabel("Light_Static_Text", LIGHT);
        pResetButton_ = addButton("Reset_Brightness_Button");
        listenTo(pResetButton_);
    }
    else
    {
        addLabel("Brightness_Adjustment_Not_Supported_Static_Text", BRIGHTNESS_LABEL);
        addLabel("Brightness_Adjustment_Not_Supported_Explanation_Static_Text", NO_GAMMA_EXPLANATION);
    }
    addButtons();
}

VLGuiScreenOptionsMenu::~VLGuiScreenOptionsMenu() = default;

void VLGuiScreenOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The null tests matter here: without them a missing slider or button would match a null
    // pWidget.
    if (pBrightnessSlider_ && pWidget == pBrightnessSlider_)
        Navigator::applyGamma(pBrightnessSlider_->value());
    else if (pResetButton_ && pWidget == pResetButton_)
    {
        const std::int32_t brightness = defaultValue(Options::SCREEN_BRIGHTNESS);
        // The effect is applied directly, so the reset does not depend on setValue sending a
        // notification. The same pattern serves the reset buttons of the game tab.
        Navigator::applyGamma(brightness);
        pBrightnessSlider_->setValue(brightness);
    }
    else
        VLGuiOptionsMenu::widgetNotified(pWidget);
}

void VLGuiScreenOptionsMenu::storeValues()
{
    // Width and height must get the same number, since each pair of entries makes up one
    // resolution: choice 2 means entry 2 of both options.
    const std::int32_t resolution = selected(*pResolutionList_);
    record()[Options::SCREEN_WIDTH] = resolution;
    record()[Options::SCREEN_HEIGHT] = resolution;
    // Without a slider the record keeps the brightness it already had, so OK writes that value
    // back.
    if (pBrightnessSlider_)
        record()[Options::SCREEN_BRIGHTNESS] = pBrightnessSlider_->value();
}

std::ostream& operator<<(std::ostream& out, const VLGuiScreenOptionsMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiScreenOptionsMenu");
    return out;
}

// Sound

VLGuiSoundOptionsMenu::VLGuiSoundOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                             VLGuiMultiplayerDataStore* pStore)
    : VLGuiOptionsMenu(Navigator::SOUND_TAB, record, pStore)
{
    addLabel("Spatialisation_List_Box_Static_Text", SPATIALISATION_LABEL);
    addLabel("Sound_Samples_List_Box_Static_Text", SAMPLES_LABEL);
    addLabel("True3D_List_Box_Static_Text", TRUE3D_LABEL);
    addTabList();
    pSpatialisationList_ = addChoiceList("Spatialisation_List_Box", Options::SOUND_SPATIALISATION_QUALITY);
    pSamplesList_ = addChoiceList("Sound_Samples_List_Box", Options::SOUND_SAMPLES_QUALITY);
    pTrue3dList_ = addChoiceList("True3D_List_Box", Options::SOUND_TRUE_3D);
    // Of the three lists only this one is heard, because its option acts at once; the other two
    // wait for the next start and are read only by storeValues.
    hear(pTrue3dList_);

    // Without the sound manager the sliders are still made, only disabled, because storeValues
    // reads both without a null test.
    const bool hasSound = W4dSoundManager::exists();
    // The two end texts are built once and serve both sliders.
    const string off = hasSound ? plain(VOLUME_OFF) : greyed(VOLUME_OFF);
    const string max = hasSound ? plain(VOLUME_MAX) : greyed(VOLUME_MAX);
    pMusicSlider_ = addNumberSlider("Music_Volume_Slider", Options::MUSIC_VOLUME);
    pMusicSlider_->setDisabled(!hasSound);
    addText("Music_Volume_Off_Static_Text", off.view());
    addText("Music_Volume_Max_Static_Text", max.view());
    pSoundFxSlider_ = addNumberSlider("SoundFX_Volume_Slider", Options::SOUNDFX_VOLUME);
    pSoundFxSlider_->setDisabled(!hasSound);
    addText("SoundFX_Volume_Off_Static_Text", off.view());
    addText("SoundFX_Volume_Max_Static_Text", max.view());
    addButtons();
}

VLGuiSoundOptionsMenu::~VLGuiSoundOptionsMenu() = default;

void VLGuiSoundOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Slider values are already in thousandths, the unit that the apply functions take, so 500
    // goes through unchanged and is divided there.
    if (pWidget == pMusicSlider_)
        Navigator::applyMusicVolume(pMusicSlider_->value());
    else if (pWidget == pSoundFxSlider_)
        Navigator::applySoundFxVolume(pSoundFxSlider_->value());
    else if (pWidget == pTrue3dList_)
    {
        // The selected entry's value, as the stored option gives it back on Cancel.
        if (pTrue3dList_->hasSelection())
            Navigator::applyTrue3d(choiceValue(Options::SOUND_TRUE_3D, pTrue3dList_->selectedIndex()));
    }
    else
        VLGuiOptionsMenu::widgetNotified(pWidget);
}

// Lists store the choice number and sliders the value itself, matching isChoiceOption. For true 3D
// this differs from what widgetNotified applies: if the first entry had the value 1, the record
// would get 0 and the live effect 1.
void VLGuiSoundOptionsMenu::storeValues()
{
    record()[Options::SOUND_SPATIALISATION_QUALITY] = selected(*pSpatialisationList_);
    record()[Options::SOUND_SAMPLES_QUALITY] = selected(*pSamplesList_);
    record()[Options::SOUND_TRUE_3D] = selected(*pTrue3dList_);
    record()[Options::MUSIC_VOLUME] = pMusicSlider_->value();
    record()[Options::SOUNDFX_VOLUME] = pSoundFxSlider_->value();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSoundOptionsMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiSoundOptionsMenu");
    return out;
}

// Model

VLGuiModelOptionsMenu::VLGuiModelOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                             VLGuiMultiplayerDataStore* pStore)
    : VLGuiOptionsMenu(Navigator::MODEL_TAB, record, pStore)
{
    addLabel("Actor_Model_Set_List_Box_Static_Text", ACTOR_LABEL);
    addLabel("VisualFX_Model_Set_List_Box_Static_Text", VISUALFX_LABEL);
    addTabList();
    // Neither list is heard, since both options take effect at the next start; this tab therefore
    // has no widgetNotified of its own and leaves notifications to the frame.
    pActorList_ = addChoiceList("Actor_Model_Set_List_Box", Options::ACTOR_MODEL_SET);
    pVisualFxList_ = addChoiceList("VisualFX_Model_Set_List_Box", Options::VISUALFX_MODEL_SET);
    addButtons();
}

VLGuiModelOptionsMenu::~VLGuiModelOptionsMenu() = default;

void VLGuiModelOptionsMenu::storeValues()
{
    record()[Options::ACTOR_MODEL_SET] = selected(*pActorList_);
    record()[Options::VISUALFX_MODEL_SET] = selected(*pVisualFxList_);
}

std::ostream& operator<<(std::ostream& out, const VLGuiModelOptionsMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiModelOptionsMenu");
    return out;
}

// Game

VLGuiGameOptionsMenu::VLGuiGameOptionsMenu(VLGuiOptionsMenuNavigator::Record& record, VLGuiMultiplayerDataStore* pStore)
    : VLGuiOptionsMenu(Navigator::GAME_TAB, record, pStore)
{
    addTabList();

    pGameSpeedSlider_ = addNumberSlider("Game_Speed_Slider", Options::GAME_SPEED);
    pResetGameSpeed_ = addButton("Reset_Game_Speed_Button");
    listenTo(pResetGameSpeed_);
    // The game speed is the host's during a network game.
    const bool networkGame = NetNetwork::instance().isSessionOpen();
    // Slider and reset button are disabled together, because either of them would lead to
    // applyGameSpeed. The slider still exists, so storeValues can read it.
    pGameSpeedSlider_->setDisabled(networkGame);
    pResetGameSpeed_->setDisabled(networkGame);
    // The temporary string lives until the end of the whole statement, so its view stays valid
    // during the call.
    addText("Low_Game_Speed_Static_Text", (networkGame ? greyed(LOW) : plain(LOW)).view());
    addText("High_Game_Speed_Static_Text", (networkGame ? greyed(HIGH) : plain(HIGH)).view());

    pFogSlider_ = addNumberSlider("FOW_Updating_Slider", Options::MIN_FOW_UPDATE_INTERVAL);
    addLabel("Rapid_FOW_Updating_Static_Text", RAPID_FOW);
    addLabel("Slow_FOW_Updating_Static_Text", SLOW_FOW);
    pResetFog_ = addButton("Reset_FOW_Updating_Button");
    listenTo(pResetFog_);

    // The lights stop at the device's limit, when it has one.
    const std::int32_t maxLights = Navigator::withinLightLimit(rangeValue(Options::MAXIMUM_LIGHTS, 1));
    // addNumberSlider would take the option's own maximum, so the limits are passed by hand. With
    // an option maximum of 16, a device limit of 8 and 12 in the record, the slider ends at 8 and
    // starts at 8, and storeValues then records 8. Here record is the constructor's parameter,
    // which hides the method of that name; its operator[] relies on the context having put the id
    // in.
    pLightsSlider_ = addSlider("Max_Lights_Slider", rangeValue(Options::MAXIMUM_LIGHTS, 0), maxLights,
                               Navigator::withinLightLimit(record[Options::MAXIMUM_LIGHTS]));
    addLabel("Low_Max_Lights_Static_Text", LOW);
    addLabel("High_Max_Lights_Static_Text", HIGH);
    pResetLights_ = addButton("Reset_Max_Lights_Button");
    listenTo(pResetLights_);

    addLabel("Particle_Emissions_List_Box_Static_Text", PARTICLE_LABEL);
    pParticleList_ = addChoiceList("Particle_Emissions_List_Box", Options::PARTICLE_EMISSIONS);
    // Heard because the particle level acts at once, unlike the model sets on the model tab.
    hear(pParticleList_);
    addButtons();
}

VLGuiGameOptionsMenu::~VLGuiGameOptionsMenu() = default;

std::int32_t VLGuiGameOptionsMenu::lightsDefault() const
{
    // Lowered like the slider's maximum, so that a reset cannot ask for more lights than the
    // slider can show: a default of 10 with a device limit of 8 gives 8.
    return Navigator::withinLightLimit(defaultValue(Options::MAXIMUM_LIGHTS));
}

void VLGuiGameOptionsMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // The three sliders pass their values on in the option's own unit: thousandths for the speed,
    // milliseconds for the fog interval, a plain count for the lights.
    if (pWidget == pGameSpeedSlider_)
        Navigator::applyGameSpeed(pGameSpeedSlider_->value());
    else if (pWidget == pFogSlider_)
        Navigator::applyFogInterval(pFogSlider_->value());
    else if (pWidget == pLightsSlider_)
        Navigator::applyMaxLights(pLightsSlider_->value());
    else if (pWidget == pResetGameSpeed_)
    {
        const std::int32_t speed = defaultValue(Options::GAME_SPEED);
        // Applied at once, while the record gets the default only when storeValues reads the
        // slider, so Cancel can still bring back the stored speed.
        Navigator::applyGameSpeed(speed);
        pGameSpeedSlider_->setValue(speed);
    }
    else if (pWidget == pResetFog_)
    {
        const std::int32_t interval = defaultValue(Options::MIN_FOW_UPDATE_INTERVAL);
        Navigator::applyFogInterval(interval);
        pFogSlider_->setValue(interval);
    }
    else if (pWidget == pResetLights_)
    {
        // Uses the lowered default rather than the option's own, so the slider and the device get
        // the same number.
        const std::int32_t lights = lightsDefault();
        Navigator::applyMaxLights(lights);
        pLightsSlider_->setValue(lights);
    }
    else if (pWidget == pParticleList_)
    {
        // The selected entry's value, as the stored option gives it back on Cancel.
        if (pParticleList_->hasSelection())
            Navigator::applyParticles(choiceValue(Options::PARTICLE_EMISSIONS, pParticleList_->selectedIndex()));
    }
    else
        VLGuiOptionsMenu::widgetNotified(pWidget);
}

// The sliders give plain numbers and the particle list its choice number, as writeOptions expects
// for these ids. The number of lights is the one lowered to the device's limit, so OK stores that
// rather than a higher earlier value.
void VLGuiGameOptionsMenu::storeValues()
{
    record()[Options::GAME_SPEED] = pGameSpeedSlider_->value();
    record()[Options::MIN_FOW_UPDATE_INTERVAL] = pFogSlider_->value();
    record()[Options::MAXIMUM_LIGHTS] = pLightsSlider_->value();
    record()[Options::PARTICLE_EMISSIONS] = selected(*pParticleList_);
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameOptionsMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameOptionsMenu");
    return out;
}
