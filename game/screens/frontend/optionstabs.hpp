#pragma once
// The four option tabs on the frame of VLGuiOptionsMenu.
//
// Screen (tab 0): the resolution list, whose choice goes to both the width and the height; the
// brightness slider, which sets the display gamma (value / 1000) at once, with its preview picture
// and its reset to the default, only on a device that can change its gamma: elsewhere two texts
// say that it cannot.
// Sound (tab 1): the spatialisation, samples and true 3D lists; the music and sound effects
// sliders, which set the music player's and the sound device's volumes at once (value / 1000) and
// are disabled, with grey end texts, without a sound device. The true 3D list switches the sample
// fallback at once, by its selected entry's value.
// Model (tab 2): the actor and visual effects model sets, which act only at the next start.
// Game (tab 3): the game speed (the simulation clock's rate x 1000), the fog-of-war interval (ms,
// on the running scenario's fog-of-war handler when there is one) and the lights (within the
// device's limit) with their resets, and the particle list (the detail level of its selected
// entry's value); all act at once.

#include "game/screens/frontend/optionsmenu.hpp"

#include <iosfwd>

class VLGuiScreenOptionsMenu : public VLGuiOptionsMenu
{
public:
    explicit VLGuiScreenOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                    VLGuiMultiplayerDataStore* pStore = nullptr);
    ~VLGuiScreenOptionsMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    void storeValues() override;

    VLGuiListBox& resolutionList() const { return *pResolutionList_; }
    // Null on a device without gamma.
    VLGuiValueSlider* brightnessSlider() const { return pBrightnessSlider_; }
    VLGuiAnimatedPushButton* resetButton() const { return pResetButton_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiScreenOptionsMenu& menu);

private:
    VLGuiAnimatedPushButton* pResetButton_ = nullptr;
    VLGuiListBox* pResolutionList_;
    VLGuiValueSlider* pBrightnessSlider_ = nullptr;
};

class VLGuiSoundOptionsMenu : public VLGuiOptionsMenu
{
public:
    explicit VLGuiSoundOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                   VLGuiMultiplayerDataStore* pStore = nullptr);
    ~VLGuiSoundOptionsMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    void storeValues() override;

    VLGuiListBox& spatialisationList() const { return *pSpatialisationList_; }
    VLGuiListBox& samplesList() const { return *pSamplesList_; }
    VLGuiListBox& true3dList() const { return *pTrue3dList_; }
    VLGuiValueSlider& musicSlider() const { return *pMusicSlider_; }
    VLGuiValueSlider& soundFxSlider() const { return *pSoundFxSlider_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSoundOptionsMenu& menu);

private:
    VLGuiListBox* pSpatialisationList_;
    VLGuiListBox* pSamplesList_;
    VLGuiListBox* pTrue3dList_;
    VLGuiValueSlider* pMusicSlider_;
    VLGuiValueSlider* pSoundFxSlider_;
};

class VLGuiModelOptionsMenu : public VLGuiOptionsMenu
{
public:
    explicit VLGuiModelOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                   VLGuiMultiplayerDataStore* pStore = nullptr);
    ~VLGuiModelOptionsMenu() override;

    void storeValues() override;

    VLGuiListBox& actorList() const { return *pActorList_; }
    VLGuiListBox& visualFxList() const { return *pVisualFxList_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiModelOptionsMenu& menu);

private:
    VLGuiListBox* pActorList_;
    VLGuiListBox* pVisualFxList_;
};

class VLGuiGameOptionsMenu : public VLGuiOptionsMenu
{
public:
    explicit VLGuiGameOptionsMenu(VLGuiOptionsMenuNavigator::Record& record,
                                  VLGuiMultiplayerDataStore* pStore = nullptr);
    ~VLGuiGameOptionsMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    void storeValues() override;

    VLGuiValueSlider& gameSpeedSlider() const { return *pGameSpeedSlider_; }
    VLGuiValueSlider& fogSlider() const { return *pFogSlider_; }
    VLGuiValueSlider& lightsSlider() const { return *pLightsSlider_; }
    VLGuiListBox& particleList() const { return *pParticleList_; }
    VLGuiAnimatedPushButton& resetGameSpeedButton() const { return *pResetGameSpeed_; }
    VLGuiAnimatedPushButton& resetFogButton() const { return *pResetFog_; }
    VLGuiAnimatedPushButton& resetLightsButton() const { return *pResetLights_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameOptionsMenu& menu);

private:
    // The lights' default, lowered to the device's limit.
    std::int32_t lightsDefault() const;

    VLGuiAnimatedPushButton* pResetGameSpeed_;
    VLGuiAnimatedPushButton* pResetFog_;
    VLGuiAnimatedPushButton* pResetLights_;
    VLGuiListBox* pParticleList_;
    VLGuiValueSlider* pGameSpeedSlider_;
    VLGuiValueSlider* pFogSlider_;
    VLGuiValueSlider* pLightsSlider_;
};
