#pragma once
// VLGuiWizardIcon: the clickable portrait of one wizard on the heads-up display: the player's own
// (made by the overlay) or an ally's (made by the wizard icon bank, which lays it out in its
// resource bank). It drives a portrait panel that it owns: health and mana redrawn from the
// wizard's notifications when a fraction moves by 0.0001 or more, the own wizard's pending spell
// cost polled each frame, the selection mirrored, and a mark when the ally's race does not return
// the alliance. A click selects the wizard (a second one centres the camera on it); a right
// release lets the current resource act on the wizard as on the wizard in the world.
//
// The registry value "WizardIcon" / "updateInterval (ms)" (current user) gives the update
// interval; 1000 is written when it is missing or 0. Once the wizard is gone the icon stays,
// disabled, showing 0 of 100.

#include "game/screens/ingame/cursormodesource.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "game/screens/core/tooltipowner.hpp"

#include "gui/pushbutton.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class VLGuiIngameCommandGroup;
class VLGuiIngameScaffold;
class VLGuiResourceBank;
class VLGuiWizardIconBank;
class VLGuiWizardIconState;
class VLGuiWizardPortraitPanel;
class VLLogWizard;

class VLGuiWizardIcon : public GuiPushButton,
                        public VLGuiToolTipOwner,
                        public W4dObserver,
                        public VLGuiCursorModeSource,
                        public VLGuiResourceBankEntry
{
public:
    // The player's own wizard; the icon takes the panel.
    VLGuiWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank, VLGuiWizardPortraitPanel* pPanel,
                    GuiW4dBoundedIdMapper& idMapper, VLGuiIngameScaffold& scaffold,
                    VLGuiIngameCommandGroup& commandGroup);
    // A bank-made icon: appended to the resource bank, the panel placed at its slot.
    VLGuiWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank, VLGuiWizardPortraitPanel* pPanel,
                    GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& resourceBank, VLGuiIngameScaffold& scaffold,
                    VLGuiIngameCommandGroup& commandGroup);
    ~VLGuiWizardIcon() override;

    string name() const override { return "VLGuiWizardIcon"; }

    // Once a frame. After a change of disposition the bank deletes the icon inside this call.
    void update() override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;
    // DEFAULT_CURSOR without a wizard; else the current resource's cursor over the wizard.
    std::int32_t cursorMode() override;

    // From the bank's selected-icon list.
    virtual void selected();
    virtual void becameCurrent();
    virtual void noLongerCurrent();
    virtual void deselected();

    void place(const MexTransform2d& slot) override;
    // The wizard's class name; empty without a wizard.
    string entryName() const override;

    // Null once the wizard has gone.
    VLLogWizard* wizard() const;
    // The wizard's class name at creation.
    const string& className() const;
    bool isOwnWizard() const;
    VLGuiWizardPortraitPanel& panel() const;
    double updateInterval() const;
    double shownHealthFraction() const;
    double shownManaFraction() const;
    std::int32_t pendingManaCost() const;
    // The times health and the mana clock reached the panel.
    std::uint32_t healthDraws() const;
    std::uint32_t manaDraws() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiWizardIcon& icon);

protected:
    void clicked() override;
    void buttonCursorEntered() override;
    void buttonCursorLeft() override;
    // A right release with a wizard: the current resource acts on it.
    bool unhandledButtonCursorKeyEvent(const DevKeyEvent& event) override;
    VLGuiWizardIconBank& bank() const;

private:
    void build(VLLogWizard& wizard);
    void refreshHealth();
    void refreshMana();
    void refreshToolTipText();

    std::unique_ptr<VLGuiWizardIconState> pState_;
};
