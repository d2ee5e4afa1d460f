#pragma once
// VLGuiGameOverEntry: one wizard of a finished quick battle on the game over menu: who it is (the
// shown name, the portrait texture, the race), how it stands (lives left, the simulation time of
// its last death, whether it still has lives) and, once shown, its portrait group: the portrait
// button, the race ring on the button's item, the one-line label and the score text under it.
// An entry beyond the dialog's portrait groups is never shown and has no widgets.
//
// Selected, its ring shows race 3's ring, its label's line is selected and its score text is
// green; deselected they are back to its race, no selection and plain.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiListBox;
class VLGuiNotifyingWidget;
class VLGuiRingModel;

class VLGuiGameOverEntry
{
public:
    VLGuiGameOverEntry(const string& name, const string& portraitTexture, std::int32_t race, std::int32_t lives,
                       double deathTime, bool stillHasLives);
    // The widgets go before the scaffold; the screen stops listening first.
    ~VLGuiGameOverEntry();
    VLGuiGameOverEntry(const VLGuiGameOverEntry&) = delete;
    VLGuiGameOverEntry& operator=(const VLGuiGameOverEntry&) = delete;

    // Builds portrait group n of the dialog: "Portrait_<n>" (its "TextureOverrideKey" texture
    // replaced by the portrait), its ring, "Portrait_Label_<n>" with the name cut to maxNameWidth
    // (measured on the score text) and the suffix, and "Portrait_Label_Score_Text_<n>".
    void show(const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold, int n, double maxNameWidth,
              std::string_view truncationSuffix);
    bool isShown() const { return pPortrait_ != nullptr; }
    // Whether the widget is the portrait button or the label.
    bool owns(const VLGuiNotifyingWidget* pWidget) const;

    void select();
    void deselect();
    // The portrait score text, green when selected.
    void setScoreText(std::string_view text, bool selected);

    const string& name() const { return name_; }
    const string& portraitTexture() const { return portraitTexture_; }
    std::int32_t race() const { return race_; }
    std::int32_t lives() const { return lives_; }
    double deathTime() const { return deathTime_; }
    bool stillHasLives() const { return stillHasLives_; }

    // Null while not shown.
    VLGuiAnimatedPushButton* portraitButton() const { return pPortrait_.get(); }
    VLGuiListBox* label() const { return pLabel_.get(); }
    VLGuiDialogText* scoreText() const { return pScoreText_; }
    VLGuiRingModel* ring() const { return pRing_.get(); }
    // The race whose ring shows (0 while not shown).
    int ringRace() const { return ringRace_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameOverEntry& entry);

private:
    void setRingRace(int race);

    std::unique_ptr<VLGuiAnimatedPushButton> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    std::unique_ptr<VLGuiListBox> pLabel_;
    VLGuiDialogText* pScoreText_ = nullptr;
    string name_;
    string portraitTexture_;
    std::int32_t race_;
    std::int32_t lives_;
    double deathTime_;
    bool stillHasLives_;
    int ringRace_ = 0;
};
