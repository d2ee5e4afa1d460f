#pragma once
// VLGuiActorResource: the player's selection of actors in a battle, and the resource that turns
// clicks into their orders. Selecting makes it the resource manager's current resource; when the
// selection empties it releases itself, and when another resource becomes current the selection
// empties. It observes every actor it holds, so a deleted actor leaves the selection.
//
// The selection is either a set of actors, ordered by world id (iteration, the first actor, the
// cycling and the orders follow that order), or one examined actor that the player does not
// command, shown as selected and never ordered. Held actors are PERMANENT_SELECTED; other state
// changes are made only where the actor accepts the state (VLLogActor::isTargetable with the
// state). select and examine do not ask whether the actor may be selected: the callers that must
// respect it ask isSelectable first.
//
// Orders go to the actors of the set whose race this computer drives (VLLogNetwork::isLocalRace),
// through VLGuiIOperationsMinister::giveOrder, queue mode 1 with Shift held and 0 without. The
// cursor query and the click over a thing take the same tests in the same order: attack (the A
// key attacks a non-enemy), use, follow (F leaves only follow), pick up, move (M leaves only move).
//
// The camera operations move the current camera's motion control; group keys work on the local
// race's numbered squads. Main thread only.

#include "game/screens/ingame/resource.hpp"

#include "containers/pvector.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class VLGuiActorResourceImpl;
class VLGuiResourceManager;
class VLLogWizard;
class VLPhysObjectData;
class W4dScene;

class VLGuiActorResource : public VLGuiResource, public W4dObserver
{
public:
    // Empty; not current.
    explicit VLGuiActorResource(VLGuiResourceManager& manager);
    // Releases itself from the manager; the actors are left as they are.
    ~VLGuiActorResource() override;

    // The orders and cursor modes of a click with the selection.
    void orderToPoint(const MexPoint3d& point) override;
    void orderOntoHandHeld(VLLogHandHeldObject& object) override;
    void orderOntoCorpse(VLLogCorpse& corpse) override;
    void orderOntoActor(VLLogActor& actor) override;
    std::int32_t defaultCursor() const override;
    std::int32_t cursorForPoint(const MexPoint3d& point) const override;
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject& object) const override;
    std::int32_t cursorForCorpse(const VLLogCorpse& corpse) const override;
    std::int32_t cursorForActor(const VLLogActor& actor) const override;
    // The held actors are PERMANENT_SELECTED again.
    void activate() override;
    // The selection empties.
    void deactivate() override;

    // Only deletion (event 0) is acted on: the actor leaves the selection.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Queries.
    // In the set or examined.
    bool isSelected(const VLLogActor& actor) const;
    // Not selected, and accepts PERMANENT_SELECTED or is an immobile actor of a usable class.
    bool isSelectable(const VLLogActor& actor) const;
    // Nothing in the set and nothing examined.
    bool isEmpty() const;
    // The set only.
    std::size_t selectionSize() const;
    std::size_t countSelectedWizards() const;
    // The set in its order.
    ctl_pvector<VLLogActor> selectedActors() const;
    // Null when none.
    VLLogActor* examinedActor() const;
    // The local race does not command the actor: it is neither the same race nor a party member's
    // wizard.
    static bool isForeignActor(const VLLogActor& actor);

    // Single changes.
    void select(VLLogActor& actor);
    // removeActor, then the resource goes when nothing is left.
    void deselect(VLLogActor& actor);
    // removeAll, then the resource goes.
    void clearSelection();
    // The set empties and the actor alone is shown as selected.
    void examine(VLLogActor& actor);
    // Neither releases the resource.
    void removeActor(VLLogActor& actor);
    void removeAll();

    // By kind and by set. The entities on screen are those the viewport's camera sees through its
    // whole rectangle.
    void selectAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport);
    // The actors on screen of the actor's race and class that may be selected.
    void addAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport);
    void removeAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport);
    void selectAllOfClass(std::int32_t race, const VLPhysObjectData& classData, const ctl_pvector<VLLogActor>& actors);
    void selectAllActors(const ctl_pvector<VLLogActor>& actors);
    void selectActorsOnScreen(const ctl_pvector<VLLogActor>& actors, const W4dScene& viewport);
    // The wizard alone; when it is already the only one selected, the camera jumps to it.
    void selectWizard(VLLogWizard& wizard);
    // Cycle through the vector (the local race's mobile actors), skipping the local wizard.
    void selectPreviousActor(const ctl_pvector<VLLogActor>& actors);
    void selectNextActor(const ctl_pvector<VLLogActor>& actors);

    // The local race's groups 0 to 9.
    void selectGroup(std::uint32_t n);
    void addGroup(std::uint32_t n);
    void assignGroup(std::uint32_t n);
    void extendGroup(std::uint32_t n);
    void selectGroupAndCentre(std::uint32_t n);
    void addGroupAndCentre(std::uint32_t n);

    // The camera: to the mean position of the set; through the set; through the places of power
    // the local race holds; following the set's first actor or not.
    void centreOnSelection();
    void centreOnPreviousSelected();
    void centreOnNextSelected();
    void previousPlaceOfPower();
    void nextPlaceOfPower();
    void toggleFollow();

    // Every actor of the set cancels its orders.
    void stopSelection();

    // Diagnostics.
    // Each actor of the set loses a tenth of its maximum hit points plus one, dealt by its race.
    void hurtSelection();
    void addExperienceToSelection();
    // Outside a network session, the local wizard's mana and hit points to their maxima.
    void refillWizardMana();
    void restoreWizardHealth();
    void refreshSelectedPortmanteaus();
    void stepAnimation(std::int32_t n);
    // The only selected actor plays its entity's animation of the index once.
    void playAnimation();
    void printSelection(std::ostream& out) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiActorResource& resource);

private:
    std::unique_ptr<VLGuiActorResourceImpl> pImpl_;
};
