// The selection of greenvale's battle: selecting and examining, the resource it makes current and
// gives back, cycling through the race's actors, the wizard key, the group keys, camera following
// and centring, and the actors on screen.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/tests/battle.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/viewportstate.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using ingametest::Battle;
using screentest::ScreenApp;

namespace
{
// Another resource, as a chosen spell is.
class Spell : public VLGuiResource
{
public:
    // The manager must outlive the spell: the destructor below still calls it through the kept
    // reference.
    explicit Spell(VLGuiResourceManager& manager) : manager_(manager) {}
    // The spell hands itself back on destruction, so the end of its scope is enough to leave the
    // manager without it.
    ~Spell() override { manager_.releaseResource(this); }
    void orderToPoint(const MexPoint3d&) override {}
    void orderOntoHandHeld(VLLogHandHeldObject&) override {}
    void orderOntoCorpse(VLLogCorpse&) override {}
    void orderOntoActor(VLLogActor&) override {}
    std::int32_t defaultCursor() const override { return DEFAULT_CURSOR; }
    // This cursor differs from MOVE_TO, INVALID_MOVE and DEFAULT_CURSOR, the ones the tests expect
    // of the selection and of the no-resource, so a spell is never mistaken for either.
    std::int32_t cursorForPoint(const MexPoint3d&) const override { return CAST_SPELL; }
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject&) const override { return CAST_SPELL; }
    std::int32_t cursorForCorpse(const VLLogCorpse&) const override { return CAST_SPELL; }
    std::int32_t cursorForActor(const VLLogActor&) const override { return CAST_SPELL; }
    void activate() override {}
    void deactivate() override {}

private:
    VLGuiResourceManager& manager_;
};

VLLogSelection state(const VLLogActor& actor)
{
    return actor.selectionState();
}

// The actor writes its position through a pointer; this wrapper returns it as a value so that the
// checks below can use it inside an expression.
MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

// This is where the camera itself stands, not the point it looks at; cameraOver compares the
// latter.
MexPoint3d cameraPosition()
{
    return VLLogCameras::instance().currentCamera().globalTransform().position();
}

// The current camera looks at the point.
bool cameraOver(float x, float y)
{
    // The cast gives null when the current constraint is of another kind, and cameraOver then
    // answers false instead of failing.
    const auto* pZenith =
        dynamic_cast<const VLLogVLZenithMotionConstraint*>(VLLogCameras::instance().currentMotionConstraint());
    // Each axis may be off by less than 0.01, which absorbs float rounding: for x = 4 a target of
    // 4.005 passes and one of 4.02 does not. Height is not compared.
    return pZenith && std::fabs(pZenith->targetX() - x) < 0.01f && std::fabs(pZenith->targetY() - y) < 0.01f;
}

// Open ground away from the armies, where the cursor of a point tells the resource apart.
const MexPoint3d meadow(11, 15, 0);
} // namespace

TEST(VLGuiActorResource, SelectingMakesItCurrentAndExaminingAForeignActorStandsAlone)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        // Declared after the manager it refers to, so it is destroyed first.
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        const std::vector<VLLogActor*> raiders = Battle::actors(battle.chaos(), "goblin");
        ASSERT_EQ(goblins.size(), 6u);
        ASSERT_EQ(raiders.size(), 6u);
        // The manager has a resource to ask even before anything is selected, so callers need no
        // null check. Its DEFAULT_CURSOR is the baseline that the later checks return to.
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), DEFAULT_CURSOR) << "the no-resource";

        selection.select(*goblins[0]);
        selection.select(*goblins[1]);
        // The repeated select must neither add a second entry nor toggle the goblin off: the size
        // stays 2 and its state stays selected.
        selection.select(*goblins[1]);
        EXPECT_EQ(selection.selectionSize(), 2u);
        EXPECT_EQ(state(*goblins[0]), VLLogSelection::PERMANENT_SELECTED);
        EXPECT_EQ(state(*goblins[1]), VLLogSelection::PERMANENT_SELECTED);
        EXPECT_EQ(state(*goblins[2]), VLLogSelection::NOT_SELECTED);
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), MOVE_TO) << "the selection is the current resource";
        EXPECT_FALSE(selection.isSelectable(*goblins[0])) << "selected already";
        EXPECT_TRUE(selection.isSelectable(*goblins[2]));

        // A chaos goblin is foreign: examining it empties the set; it alone is shown as selected.
        EXPECT_TRUE(VLGuiActorResource::isForeignActor(*raiders[0]));
        EXPECT_FALSE(VLGuiActorResource::isForeignActor(*goblins[0]));
        // The examined actor is held apart from the set. That is why the size drops to 0 while
        // isEmpty still answers false: isEmpty counts the examined actor, selectionSize does not.
        selection.examine(*raiders[0]);
        EXPECT_EQ(selection.selectionSize(), 0u);
        EXPECT_FALSE(selection.isEmpty());
        EXPECT_TRUE(selection.isSelected(*raiders[0]));
        EXPECT_EQ(state(*raiders[0]), VLLogSelection::PERMANENT_SELECTED);
        EXPECT_EQ(state(*goblins[0]), VLLogSelection::NOT_SELECTED);
        // INVALID_MOVE rather than DEFAULT_CURSOR shows that the selection is still the current
        // resource while it only examines.
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), INVALID_MOVE) << "nothing of the player's to move";

        // Selecting one of the player's goblins lets the examined one go.
        selection.select(*goblins[2]);
        EXPECT_EQ(selection.examinedActor(), nullptr);
        EXPECT_EQ(state(*raiders[0]), VLLogSelection::NOT_SELECTED);
        // Only goblin 2 is in the set: the goblins dropped by the examining do not come back when
        // it ends.
        EXPECT_EQ(selection.selectedActors().size(), 1u);

        // The last deselected gives the resource back; so does clearing.
        selection.deselect(*goblins[2]);
        EXPECT_TRUE(selection.isEmpty());
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), DEFAULT_CURSOR);
        selection.select(*goblins[3]);
        selection.clearSelection();
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), DEFAULT_CURSOR);
        EXPECT_EQ(state(*goblins[3]), VLLogSelection::NOT_SELECTED);

        // Another resource made current (a spell) empties the selection.
        selection.select(*goblins[4]);
        selection.select(*goblins[5]);
        {
            Spell spell(manager);
            // Nothing is called on the selection here; replacing it in the manager is what makes
            // it let go of both goblins and reset their states.
            manager.setResource(&spell);
            EXPECT_TRUE(selection.isEmpty());
            EXPECT_EQ(state(*goblins[4]), VLLogSelection::NOT_SELECTED);
            EXPECT_EQ(state(*goblins[5]), VLLogSelection::NOT_SELECTED);
        }
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), DEFAULT_CURSOR);

    });
}

TEST(VLGuiActorResource, CyclesThroughTheRacesActorsSkippingTheLocalWizard)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        // In this vector index 0 is the wizard, 1 to 6 are the goblins and 7 and 8 the archers;
        // the steps below are written in these indices.
        const ctl_pvector<VLLogActor>& army = VLLogScenario::instance().raceMobileActors(battle.law());
        ASSERT_EQ(army.size(), 9u);
        ASSERT_TRUE(army.front()->isLocalPlayerWizard()) << "the wizard first, then six goblins, then two archers";
        // Asking for exactly one selected actor proves that a cycling step replaces the selection
        // instead of adding to it.
        const auto only = [&selection](const VLLogActor* pActor) {
            const ctl_pvector<VLLogActor> selected = selection.selectedActors();
            return selected.size() == 1 && selected.front() == pActor;
        };

        // Nothing selected: next starts at the first, the wizard, and goes on to the first goblin.
        selection.selectNextActor(army);
        EXPECT_TRUE(only(army[1]));
        selection.selectNextActor(army);
        EXPECT_TRUE(only(army[2]));
        // From the last goblin the first archer; from the last archer round past the wizard.
        selection.select(*army[6]);
        selection.removeActor(*army[2]);
        selection.selectNextActor(army);
        EXPECT_TRUE(only(army[7]));
        selection.removeAll();
        selection.select(*army[8]);
        // From 8 the search wraps to 0, skips the wizard and ends on 1.
        selection.selectNextActor(army);
        EXPECT_TRUE(only(army[1]));
        // Back from the first goblin round past the wizard to the last archer; with two selected
        // back starts at the last.
        selection.selectPreviousActor(army);
        EXPECT_TRUE(only(army[8]));
        // The set is now army[8] and army[3]. A step back from 3 would give 2 and one from 8 would
        // give 7; with more than one selected neither serves as the start, and the result is 8.
        selection.select(*army[3]);
        selection.selectPreviousActor(army);
        EXPECT_TRUE(only(army[8]));

        // A vector of the wizard alone changes nothing.
        ctl_pvector<VLLogActor> wizardOnly;
        wizardOnly.push_back(army[0]);
        selection.selectPreviousActor(wizardOnly);
        selection.selectNextActor(wizardOnly);
        EXPECT_TRUE(only(army[8]));

        // The camera through the set: the wizard is stepped over.
        selection.selectAllActors(army);
        EXPECT_EQ(selection.selectionSize(), 9u);
        EXPECT_EQ(selection.countSelectedWizards(), 1u);
        // The set has its own order, by client data, so the camera checks below index this copy
        // and not the army vector.
        const ctl_pvector<VLLogActor> set = selection.selectedActors();
        for (std::size_t i = 1; i < set.size(); ++i)
            EXPECT_LT(set[i - 1]->clientData(), set[i]->clientData()) << "ordered by world id";
        // Records whom the camera is over after each step. A step that lands on nobody adds
        // nothing, so the size check of 9 proves that each step reached an actor.
        std::vector<const VLLogActor*> centred;
        for (int i = 0; i < 9; ++i)
        {
            selection.centreOnNextSelected();
            for (const VLLogActor* pActor : set)
                if (cameraOver(positionOf(*pActor).x(), positionOf(*pActor).y()))
                {
                    centred.push_back(pActor);
                    // One entry a step, even if two actors stood within the tolerance of each
                    // other.
                    break;
                }
        }
        ASSERT_EQ(centred.size(), 9u);
        // Eight actors remain once the wizard at set[0] is passed over: steps 1 to 8 visit set[1]
        // to set[8], and the ninth, centred[8], is back at set[1].
        EXPECT_EQ(centred.front(), set[1]) << "from the first, past the wizard";
        EXPECT_EQ(centred[7], set[8]);
        EXPECT_EQ(centred[8], set[1]) << "round again";
        // The camera was left at set[1], so one step back passes set[0] and wraps to set[8].
        selection.centreOnPreviousSelected();
        EXPECT_TRUE(cameraOver(positionOf(*set[8]).x(), positionOf(*set[8]).y()));

        // No places of power in this battle: the camera stays.
        const MexPoint3d before = cameraPosition();
        selection.nextPlaceOfPower();
        selection.previousPlaceOfPower();
        EXPECT_EQ(cameraPosition(), before);
    });
}

TEST(VLGuiActorResource, TheWizardKeyCentresOnItsSecondPressAndGroupsRecallTheirMembers)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        VLLogWizard& wizard = Battle::wizard(battle.law());
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        // Parks the camera at a known point, so that a press that does not move it can be told
        // from one that does.
        VLLogCameras::instance().currentMotionControl().moveTo(MexPoint3d(4, 4, 0));
        ASSERT_TRUE(cameraOver(4, 4));

        selection.select(*goblins[0]);
        // The wizard replaces the goblin rather than joining it.
        selection.selectWizard(wizard);
        EXPECT_EQ(selection.selectionSize(), 1u);
        EXPECT_TRUE(selection.isSelected(wizard));
        EXPECT_FALSE(selection.isSelected(*goblins[0]));
        EXPECT_TRUE(cameraOver(4, 4)) << "the first press only selects";
        // The wizard is already selected now, and that is what turns the same call into a
        // centring.
        selection.selectWizard(wizard);
        EXPECT_TRUE(cameraOver(positionOf(wizard).x(), positionOf(wizard).y()));

        // Groups: assigned from the set, recalled, extended; an empty one gives the resource back.
        selection.select(*goblins[1]);
        selection.select(*goblins[2]);
        selection.deselect(wizard);
        selection.assignGroup(3);
        // A group is kept apart from the selection: clearing the set leaves the group able to
        // restore it.
        selection.clearSelection();
        selection.selectGroup(3);
        EXPECT_EQ(selection.selectionSize(), 2u);
        EXPECT_TRUE(selection.isSelected(*goblins[1]) && selection.isSelected(*goblins[2]));
        // The set is goblins 1, 2 and 3 while the group holds 1 and 2. Extending adds only the
        // newcomer, so the recall gives 3 and not 5.
        selection.select(*goblins[3]);
        selection.extendGroup(3);
        selection.clearSelection();
        selection.selectGroupAndCentre(3);
        EXPECT_EQ(selection.selectionSize(), 3u);
        // For several members the camera goes to the mean of their positions, not to any one of
        // them.
        const float meanX = (positionOf(*goblins[1]).x() + positionOf(*goblins[2]).x() + positionOf(*goblins[3]).x()) / 3;
        const float meanY = (positionOf(*goblins[1]).y() + positionOf(*goblins[2]).y() + positionOf(*goblins[3]).y()) / 3;
        EXPECT_TRUE(cameraOver(meanX, meanY));

        // Nothing was assigned to group 7. Recalling it still replaces the selection, so the three
        // goblins are dropped.
        selection.selectGroup(7);
        EXPECT_TRUE(selection.isEmpty());
        EXPECT_EQ(manager.resource().cursorForPoint(meadow), DEFAULT_CURSOR) << "released";
        // The recall of 7 left group 3 untouched, and adding it to an empty set selects its three
        // members.
        selection.addGroup(3);
        EXPECT_EQ(selection.selectionSize(), 3u);
    });
}

TEST(VLGuiActorResource, TheCamerasFollowTheSelectionAndMoveOnWhenTheFollowedActorLeavesIt)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        VLLogCameras& cameras = VLLogCameras::instance();

        selection.select(*goblins[2]);
        selection.select(*goblins[4]);
        selection.toggleFollow();
        // Taken from the set and not assumed to be goblins[2], because the set is ordered by world
        // id and not by the order of selecting.
        const VLLogActor* pFirst = selection.selectedActors().front();
        EXPECT_TRUE(cameras.isFollowing(pFirst)) << "the set's first";

        // A newly selected actor is followed instead; deselecting the followed one moves the
        // cameras on to the first actor left.
        selection.select(*goblins[0]);
        EXPECT_TRUE(cameras.isFollowing(goblins[0]));
        selection.deselect(*goblins[0]);
        EXPECT_TRUE(cameras.isFollowing(selection.selectedActors().front()));
        // Emptying the set ends the following altogether: the select after it does not start it
        // again, only toggleFollow does.
        selection.removeAll();
        EXPECT_FALSE(cameras.isFollowingActor()) << "none left";
        selection.select(*goblins[1]);
        EXPECT_FALSE(cameras.isFollowingActor());
        // The first toggle follows goblin 1 and the second lets it go, so the pair ends where it
        // began.
        selection.toggleFollow();
        selection.toggleFollow();
        EXPECT_FALSE(cameras.isFollowingActor());

        // The debug prints.
        std::ostringstream text;
        selection.printSelection(text);
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test; the list of animations after it is left open.
        EXPECT_EQ(text.str().rfind("Selected Actors: 1\nAnimations available: ", 0), 0u) << text.str();
    });
}

TEST(VLGuiActorResource, SelectsTheActorsOfAKindThatTheViewportsCameraSees)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        const std::vector<VLLogActor*> archers = Battle::actors(battle.law(), "archer");

        // A viewport of 640 x 480 whose camera looks straight down on law's army from 20 above
        // (9, 15), in the level's domain there: it sees law's wizard, goblins and archers.
        W4dScene viewport(battle.scene().pRoot());
        W4dEntity* pDomain = goblins[0]->pEntity()->pParent();
        auto* pCamera = new W4dPerspectiveCamera(W4dManager::instance().sceneManager(), pDomain, MexTransform3d());
        // The first axis is the viewing direction, here down. The third is the cross product of
        // the first two, (0, 0, -1) x (1, 0, 0) = (0, -1, 0), which keeps the frame right-handed.
        pCamera->globalTransform(
            MexTransform3d(MexVec3(0, 0, -1), MexVec3(1, 0, 0), MexVec3(0, -1, 0), MexPoint3d(8, 15, 20)));
        viewport.camera(pCamera);
        viewport.viewportState().setViewport(0, 0, 640, 480);

        // An archer is selected first to show that selectAllOfKindOnScreen replaces the set: were
        // it kept, the size would be 7 and not 6.
        selection.select(*archers[0]);
        selection.selectAllOfKindOnScreen(*goblins[0], viewport);
        EXPECT_EQ(selection.selectionSize(), goblins.size()) << "every law goblin, nothing else";
        for (const VLLogActor* pGoblin : goblins)
            EXPECT_TRUE(selection.isSelected(*pGoblin));
        // The add variant keeps the six goblins and brings in both archers, 6 + 2 = 8, though only
        // one archer is passed as the example of the kind.
        selection.addAllOfKindOnScreen(*archers[1], viewport);
        EXPECT_EQ(selection.selectionSize(), goblins.size() + archers.size());
        // Any goblin serves as the example: passing goblins[3] removes all six and leaves the two
        // archers.
        selection.removeAllOfKindOnScreen(*goblins[3], viewport);
        EXPECT_EQ(selection.selectionSize(), archers.size());
        EXPECT_TRUE(selection.isSelected(*archers[0]) && selection.isSelected(*archers[1]));

        // This one goes by the given vector and not by a kind, so the wizard is included: 1 + 6 +
        // 2 = 9.
        selection.selectActorsOnScreen(VLLogScenario::instance().raceMobileActors(battle.law()), viewport);
        EXPECT_EQ(selection.selectionSize(), 9u);

        // Looking up into the sky it sees none of them.
        pCamera->globalTransform(
            MexTransform3d(MexVec3(0, 0, 1), MexVec3(1, 0, 0), MexVec3(0, 1, 0), MexPoint3d(8, 15, 20)));
        // The goblin passed is only an example of its kind and is not selected for its own sake.
        // With none in view the nine selected before are dropped and nothing replaces them.
        selection.selectAllOfKindOnScreen(*goblins[0], viewport);
        EXPECT_TRUE(selection.isEmpty());
        delete pCamera;
    });
}
