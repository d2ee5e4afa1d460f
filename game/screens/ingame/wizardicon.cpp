/*
 * Shows one wizard as a portrait button and keeps the portrait in step with that wizard. Building
 * an icon copies the wizard's figures, registers the icon with the id mapper and attaches it as an
 * observer; from then on health and mana changes arrive through beNotified, while pending mana
 * cost, selection and disposition are polled in update. The state object's wizard pointer turns
 * null when the wizard goes, so handlers test it before use. Selection lives both in the actor
 * resource and in the icon bank, and clicks and update bring the two into line. The destructor
 * undoes the registrations before it frees the state.
 */
#include "game/screens/ingame/wizardicon.hpp"

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/wizardiconbank.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/tooltip.hpp"

#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "devices/key.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"
#include "devices/time.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/point3d.hpp"
#include "system/registry.hpp"

#include <cmath>
#include <ostream>

namespace
{
// Lies far outside the normal fractions of 0 to 1, so the next comparison in movedEnough succeeds
// and forces a draw.
constexpr double unshown = -1000.0;
constexpr std::int32_t fallbackMaximum = 100;

// Both in single precision, as the panel's last fraction is compared.
bool movedEnough(double fraction, double shown)
{
    // The comparison is with the fraction last drawn, not the last one computed, so small steps
    // add up. With a maximum of 20000, losing one point moves it by 0.00005 and draws nothing;
    // after three points the gap is 0.00015 and the panel is redrawn.
    return std::fabs(float(fraction) - float(shown)) >= 0.0001f;
}
} // namespace

// Only the panel is owned here. The bank, mapper, scaffold, command group and resource bank are
// borrowed and must outlive the icon, because its destructor calls on them; the wizard may go
// earlier, and beNotified then clears its pointer.
class VLGuiWizardIconState
{
public:
    VLLogWizard* pWizard = nullptr;
    // A copy, so that the bank can still match an icon by class after its wizard has gone.
    string className;
    VLGuiWizardIconBank* pBank = nullptr;
    std::unique_ptr<VLGuiWizardPortraitPanel> pPanel;
    GuiW4dBoundedIdMapper* pIdMapper = nullptr;
    VLGuiResourceBank* pResourceBank = nullptr;
    VLGuiIngameScaffold* pScaffold = nullptr;
    VLGuiIngameCommandGroup* pCommandGroup = nullptr;
    std::uint32_t cursorId = 0;
    std::int32_t maxMana = 0;
    std::int32_t mana = 0;
    std::int32_t maxHitPoints = 0;
    std::int32_t hitPoints = 0;
    // The cost last passed on to the mana clock; update compares the polled cost with it.
    std::int32_t pendingManaCost = 0;
    double shownManaFraction = unshown;
    double shownHealthFraction = unshown;
    double startTime = 0.0;
    double updateInterval = 1.0;
    double nextUpdateTime = 0.0;
    bool ownWizard = false;
    // Stays fixed for the icon's life: update compares the present disposition with it to tell
    // when the bank must replace the icon.
    Disposition dispositionAtCreation = Disposition::NEUTRAL;
    std::int32_t playerRace = 0;
    std::uint32_t healthDraws = 0;
    std::uint32_t manaDraws = 0;

    double clock() const { return DevTime::instance().time() - startTime; }
    // Asks the wizard each time, so a change of race is seen at once. Needs a wizard.
    std::int32_t wizardRace() const { return std::int32_t(pWizard->race()); }
};

VLGuiWizardIcon::VLGuiWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank, VLGuiWizardPortraitPanel* pPanel,
                                 GuiW4dBoundedIdMapper& idMapper, VLGuiIngameScaffold& scaffold,
                                 VLGuiIngameCommandGroup& commandGroup)
    : GuiPushButton(&commandGroup.navigator()), pState_(std::make_unique<VLGuiWizardIconState>())
{
    VLGuiWizardIconState& state = *pState_;
    state.pBank = &bank;
    // Ownership of the panel passes to the icon here, and the panel is destroyed with the state.
    state.pPanel.reset(pPanel);
    state.pIdMapper = &idMapper;
    state.pScaffold = &scaffold;
    state.pCommandGroup = &commandGroup;
    build(wizard);
}

VLGuiWizardIcon::VLGuiWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank, VLGuiWizardPortraitPanel* pPanel,
                                 GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& resourceBank,
                                 VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup)
    : VLGuiWizardIcon(wizard, bank, pPanel, idMapper, scaffold, commandGroup)
{
    // Set only after build has finished; the destructor leaves the resource bank alone while this
    // is null. addEntry returns the slot for the new entry, and place moves the panel there.
    pState_->pResourceBank = &resourceBank;
    place(resourceBank.addEntry(this));
}

void VLGuiWizardIcon::build(VLLogWizard& wizard)
{
    VLGuiWizardIconState& state = *pState_;
    state.pWizard = &wizard;
    state.className = wizard.physicalClassName();
    state.maxMana = wizard.maxMana();
    state.mana = wizard.mana();
    state.maxHitPoints = wizard.maxHitPoints();
    state.hitPoints = wizard.hitPoints();
    state.pendingManaCost = wizard.pendingManaCost();
    // Must come before the first call of clock(), which subtracts it.
    state.startTime = DevTime::instance().time();
    state.nextUpdateTime = state.clock() + state.updateInterval;

    SysRegistry& registry = SysRegistry::instance();
    // The registry holds milliseconds and the state seconds: 1500 becomes 1.5. A result of 0 keeps
    // the default of 1.0 and writes it back as 1000.
    const double interval =
        registry.queryIntegerValue("WizardIcon", "updateInterval (ms)", SysRegistry::CURRENT_USER) / 1000.0;
    if (interval == 0.0)
        registry.setIntegerValue("WizardIcon", "updateInterval (ms)", std::uint32_t(state.updateInterval * 1000),
                                 SysRegistry::CURRENT_USER);
    else
    {
        state.updateInterval = interval;
        state.nextUpdateTime = state.clock() + interval;
    }

    const VLLogScenario& scenario = VLLogScenario::instance();
    const VLLogCastOfCharacters* pCast = scenario.castOfCharacters();
    if (pCast && pCast->hasPcCharacter())
    {
        const VLLogCharacterData& player = pCast->pcCharacter();
        // Compares addresses: the wizard must be the very object the player's character holds, not
        // just one of the same class or race.
        state.ownWizard = player.hasWizard() && &player.wizard() == &wizard;
        if (!state.ownWizard)
            state.playerRace = scenario.raceByName(player.label().name.view());
    }
    else
        // A battle without a cast: the local race stands for the player's.
        state.playerRace = scenario.hasLocalRace() ? scenario.localRace() : 0;
    // For the player's own wizard the race stays 0 and the disposition NEUTRAL; update returns
    // before it would read either.
    if (!state.ownWizard)
        state.dispositionAtCreation = scenario.disposition(state.wizardRace(), state.playerRace);

    // The panel carries the id as client data, which ties it to this icon in the mapper. The
    // destructor removes the same id.
    state.cursorId = state.pIdMapper->add(this);
    state.pPanel->setClientData(state.cursorId);
    wizard.attach(this);
    // Both shown fractions still hold the unshown value, so these two calls draw even when health
    // or mana is 0.
    refreshHealth();
    refreshMana();
    state.pPanel->setNotReciprocated(false);
}

// The state has to last until the end: removeSelected calls back into deselected, which reaches
// the panel through it. The wizard pointer is null if the wizard went first, and then there is
// nothing to detach from.
VLGuiWizardIcon::~VLGuiWizardIcon()
{
    VLGuiWizardIconState& state = *pState_;
    state.pIdMapper->remove(state.cursorId);
    state.pScaffold->cursorManager().clearCursorModeSource(this);
    if (state.pWizard)
        state.pWizard->detach(this);
    if (state.pResourceBank)
        state.pResourceBank->removeEntry(this);
    if (state.pBank->isSelected(this))
        state.pBank->removeSelected(this);
    // The panel lets a tooltip out go.
    pState_.reset();
}

void VLGuiWizardIcon::refreshHealth()
{
    VLGuiWizardIconState& state = *pState_;
    state.maxHitPoints = state.pWizard ? state.pWizard->maxHitPoints() : fallbackMaximum;
    state.hitPoints = state.pWizard ? state.pWizard->hitPoints() : 0;
    // A maximum of 0 or less gives the fraction 0.0 instead of a division by zero. 30 of 120 hit
    // points gives 0.25.
    const double fraction = state.maxHitPoints > 0 ? double(state.hitPoints) / state.maxHitPoints : 0.0;
    if (!movedEnough(fraction, state.shownHealthFraction))
        return;
    state.shownHealthFraction = fraction;
    state.pPanel->setHealth(fraction);
    ++state.healthDraws;
}

void VLGuiWizardIcon::refreshMana()
{
    VLGuiWizardIconState& state = *pState_;
    state.maxMana = state.pWizard ? state.pWizard->maxMana() : fallbackMaximum;
    state.mana = state.pWizard ? state.pWizard->mana() : 0;
    const double fraction = state.maxMana > 0 ? double(state.mana) / state.maxMana : 0.0;
    if (!movedEnough(fraction, state.shownManaFraction))
        return;
    state.shownManaFraction = fraction;
    // Negative amounts are raised to 0 before the conversion; as unsigned numbers they would turn
    // into huge ones.
    state.pPanel->setManaClock(fraction, std::uint32_t(std::max(state.pendingManaCost, 0)),
                               std::uint32_t(std::max(state.maxMana, 0)));
    ++state.manaDraws;
}

// Uses the stored figures and does not ask the wizard, so callers must bring mana and hitPoints up
// to date first.
void VLGuiWizardIcon::refreshToolTipText()
{
    pState_->pPanel->setToolTipText(pState_->mana, pState_->hitPoints);
}

void VLGuiWizardIcon::update()
{
    GuiPushButton::update();
    VLGuiWizardIconState& state = *pState_;
    // Only the player's own wizard shows a pending cost. For an ally, or once the wizard is gone,
    // it counts as 0, which also wipes a cost stored earlier.
    const std::int32_t pending = state.pWizard && state.ownWizard ? state.pWizard->pendingManaCost() : 0;
    if (pending != state.pendingManaCost)
    {
        // A new cost does not alter the mana fraction, so the clock would not be redrawn without
        // this reset. With 50 of 100 mana and a cost going from 0 to 20 the fraction stays 0.5,
        // yet the panel must receive the 20.
        state.shownManaFraction = unshown;
        state.pendingManaCost = pending;
        refreshMana();
    }
    if (!state.pWizard)
        return;

    VLGuiWizardIconBank& bank = *state.pBank;
    // Follows selections made elsewhere, for instance in the world. If this is the single selected
    // wizard it replaces the bank's list; otherwise it joins the icons already there.
    if (state.pWizard->selectionState() == VLLogSelection::PERMANENT_SELECTED)
    {
        if (!bank.isSelected(this))
        {
            if (state.pCommandGroup->actorResource().countSelectedWizards() == 1)
                bank.selectOnly(this);
            else
                bank.addSelected(this);
        }
    }
    else if (bank.isSelected(this))
        bank.removeSelected(this);

    if (state.ownWizard)
    {
        // The own wizard's icon drives the bank's search for new allies, once for each of its
        // updates.
        bank.refresh();
        return;
    }
    const VLLogScenario& scenario = VLLogScenario::instance();
    const Disposition towardPlayer = scenario.disposition(state.wizardRace(), state.playerRace);
    // Compares the two directions: if the ally's race regards the player as an ally but the
    // player's race does not answer in kind, they differ and the mark is set.
    state.pPanel->setNotReciprocated(scenario.disposition(state.playerRace, state.wizardRace()) != towardPlayer);
    if (towardPlayer != state.dispositionAtCreation)
        // Deletes this icon.
        bank.dispositionChanged(this, *state.pWizard);
}

bool VLGuiWizardIcon::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    VLGuiWizardIconState& state = *pState_;
    // Event 0 means the wizard is going. Clearing the pointer before the refreshes makes them take
    // the fallback values instead of asking the wizard, and keeps the destructor from detaching
    // later.
    if (event == 0)
    {
        if (state.pBank->isSelected(this))
            state.pBank->removeSelected(this);
        state.pWizard = nullptr;
        setDisabled(true);
        refreshHealth();
        refreshMana();
        refreshToolTipText();
        return false;
    }
    if (event != 1)
        return true;
    switch (data)
    {
    case VLLogActor::HIT_POINTS_CHANGED:
        refreshHealth();
        refreshToolTipText();
        break;
    case VLLogWizard::MANA_CHANGED:
        refreshMana();
        refreshToolTipText();
        break;
    case VLLogActor::DAMAGED:
        // Only plays the effect; the health figure changes through HIT_POINTS_CHANGED.
        state.pPanel->playUnderAttack();
        break;
    default:
        break;
    }
    return true;
}

void VLGuiWizardIcon::clicked()
{
    VLGuiWizardIconState& state = *pState_;
    VLLogWizard* pWizard = state.pWizard;
    if (!pWizard)
        return;
    VLGuiActorResource& actors = state.pCommandGroup->actorResource();
    VLGuiWizardIconBank& bank = *state.pBank;
    const bool shift = DevKeyboard::instance().shiftPressed();
    if (actors.isSelected(*pWizard))
    {
        // The cast gives null when another kind of camera control is active, or none; the camera
        // then stays where it is.
        if (auto* pControl = dynamic_cast<VLLogKeyboardMotionControl*>(VLLogCameraMotionControl::activeControl()))
        {
            MexPoint3d position;
            pWizard->position(&position);
            pControl->moveTo(position);
            pControl->resetCommands();
        }
        // With shift held, a wizard that is already selected becomes the bank's current icon;
        // without it the selection stays as it was.
        if (shift)
            bank.addSelected(this);
        return;
    }
    // A foreign wizard is examined, never selected, and shift makes no difference: it falls
    // through to examine and becomes the only icon in the bank's list.
    const bool foreign = VLGuiActorResource::isForeignActor(*pWizard);
    if (shift && !foreign)
    {
        actors.select(*pWizard);
        bank.addSelected(this);
        return;
    }
    if (foreign)
        actors.examine(*pWizard);
    else
    {
        actors.clearSelection();
        actors.select(*pWizard);
    }
    bank.selectOnly(this);
}

bool VLGuiWizardIcon::unhandledButtonCursorKeyEvent(const DevKeyEvent& event)
{
    VLLogWizard* pWizard = pState_->pWizard;
    // The press and all other keys are reported as not handled; only the release gives the order.
    if (event.scanCode() != DevKey::RIGHT_MOUSE || event.action() != DevButtonEvent::RELEASE || !pWizard)
        return false;
    pState_->pCommandGroup->resourceManager().resource().orderOntoActor(*pWizard);
    return true;
}

void VLGuiWizardIcon::buttonCursorEntered()
{
    pState_->pScaffold->cursorManager().setCursorModeSource(this);
}

void VLGuiWizardIcon::buttonCursorLeft()
{
    // The destructor makes the same call, for an icon that is deleted while the cursor is still
    // over it.
    pState_->pScaffold->cursorManager().clearCursorModeSource(this);
}

std::int32_t VLGuiWizardIcon::cursorMode()
{
    const VLLogWizard* pWizard = pState_->pWizard;
    if (!pWizard)
        return DEFAULT_CURSOR;
    return pState_->pCommandGroup->resourceManager().resource().cursorForActor(*pWizard);
}

CtlCountedPtr<GuiToolTip> VLGuiWizardIcon::toolTip()
{
    VLGuiWizardIconState& state = *pState_;
    VLGuiToolTip* pToolTip = state.pPanel->createToolTip();
    if (!pToolTip)
        return CtlCountedPtr<GuiToolTip>();
    pToolTip->setOwner(this);
    // Read afresh, so that the new tooltip starts with the present figures, or with zeros once the
    // wizard has gone.
    state.mana = state.pWizard ? state.pWizard->mana() : 0;
    state.hitPoints = state.pWizard ? state.pWizard->hitPoints() : 0;
    refreshToolTipText();
    return CtlCountedPtr<GuiToolTip>(pToolTip);
}

void VLGuiWizardIcon::toolTipDeleted()
{
    pState_->pPanel->toolTipDestroyed();
}

void VLGuiWizardIcon::selected()
{
    pState_->pPanel->setSelected(true);
}

// Empty here, but virtual, so that a derived icon can react when the bank moves the current mark.
void VLGuiWizardIcon::becameCurrent() {}

void VLGuiWizardIcon::noLongerCurrent() {}

void VLGuiWizardIcon::deselected()
{
    pState_->pPanel->setSelected(false);
}

void VLGuiWizardIcon::place(const MexTransform2d& slot)
{
    pState_->pPanel->place(slot);
}

string VLGuiWizardIcon::entryName() const
{
    // Differs from className(), which keeps its value after the wizard has gone.
    return pState_->pWizard ? pState_->className : string();
}

VLLogWizard* VLGuiWizardIcon::wizard() const
{
    return pState_->pWizard;
}

const string& VLGuiWizardIcon::className() const
{
    return pState_->className;
}

bool VLGuiWizardIcon::isOwnWizard() const
{
    return pState_->ownWizard;
}

VLGuiWizardPortraitPanel& VLGuiWizardIcon::panel() const
{
    return *pState_->pPanel;
}

double VLGuiWizardIcon::updateInterval() const
{
    return pState_->updateInterval;
}

double VLGuiWizardIcon::shownHealthFraction() const
{
    return pState_->shownHealthFraction;
}

double VLGuiWizardIcon::shownManaFraction() const
{
    return pState_->shownManaFraction;
}

std::int32_t VLGuiWizardIcon::pendingManaCost() const
{
    return pState_->pendingManaCost;
}

std::uint32_t VLGuiWizardIcon::healthDraws() const
{
    return pState_->healthDraws;
}

std::uint32_t VLGuiWizardIcon::manaDraws() const
{
    return pState_->manaDraws;
}

VLGuiWizardIconBank& VLGuiWizardIcon::bank() const
{
    return *pState_->pBank;
}

std::ostream& operator<<(std::ostream& out, const VLGuiWizardIcon& icon)
{
    baseWriteDebugStart(out, "VLGuiWizardIcon", &icon);
    out << "class " << icon.className() << (icon.wizard() ? "" : ", gone") << std::endl;
    baseWriteDebugEnd(out, "VLGuiWizardIcon", &icon);
    return out;
}
