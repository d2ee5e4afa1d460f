// The resource manager: switching and releasing the current resource, what its suspender lets
// through while the world is frozen or the manager suspended, and the no-resource's cursor over
// greenvale's actors with Shift pressed through the window.

#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/tests/greenvale.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "devices/keyboard.hpp"
#include "maths/point3d.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ingametest::Greenvale;
using screentest::ScreenApp;

namespace
{
// A resource that notes every call it gets as "<name> <call>" and answers a cursor mode of its own
// for each query. Like the game's resources it releases itself from its manager when it goes.
class CountingResource : public VLGuiResource
{
public:
    // The manager is optional. A resource built without one leaves no release behind, which is
    // needed when it outlives the manager it was set on.
    CountingResource(std::string name, std::vector<std::string>& log, VLGuiResourceManager* pManager = nullptr)
        : name_(std::move(name)), log_(log), pManager_(pManager)
    {
    }
    // The release happens in this class's own destructor, while the object is still complete. If
    // the resource is current, the manager calls deactivate on it during the release, and that
    // call still finds the override, the name and the log.
    ~CountingResource() override
    {
        if (pManager_)
            pManager_->releaseResource(this);
    }

    void orderToPoint(const MexPoint3d&) override { note("orderToPoint"); }
    void orderOntoHandHeld(VLLogHandHeldObject&) override { note("orderOntoHandHeld"); }
    void orderOntoCorpse(VLLogCorpse&) override { note("orderOntoCorpse"); }
    void orderOntoActor(VLLogActor&) override { note("orderOntoActor"); }
    // The five cursor queries give five different modes, so an answer shows which query reached
    // the resource. They write nothing to the log.
    std::int32_t defaultCursor() const override { return GUARD_ACTOR; }
    std::int32_t cursorForPoint(const MexPoint3d&) const override { return MOVE_TO; }
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject&) const override { return PICK_UP; }
    std::int32_t cursorForCorpse(const VLLogCorpse&) const override { return USE_ACTOR; }
    std::int32_t cursorForActor(const VLLogActor&) const override { return ATTACK_ACTOR; }
    void activate() override { note("activate"); }
    void deactivate() override { note("deactivate"); }
    // Noted in the log, unlike the cursor queries, so the tests can see that the question itself
    // gets through.
    bool wantsLeftClick() const override
    {
        note("wantsLeftClick");
        return true;
    }
    void leftClick() override { note("leftClick"); }

private:
    // Can be const although it adds a line, because the log is a reference to the test's own
    // vector. The const query wantsLeftClick depends on that.
    void note(const char* call) const { log_.push_back(name_ + " " + call); }

    std::string name_;
    std::vector<std::string>& log_;
    VLGuiResourceManager* pManager_;
};

// What reaches the current resource through the manager, and the five cursor queries' answers,
// for greenvale's goblin, apple and a corpse.
struct Reached
{
    std::vector<std::string> calls;
    std::vector<std::int32_t> cursors;
};

// The order of the calls is the order of the expected lists below. Deactivating comes before
// activating, so the resource is left activated for the next round.
Reached callEverything(VLGuiResourceManager& manager, std::vector<std::string>& log, VLLogActor& actor,
                       VLLogHandHeldObject& object, VLLogCorpse& corpse)
{
    log.clear();
    // The calls go to what the manager hands out and not to the resource itself. Called directly,
    // the resource would answer in any state, and nothing about suspending would be tested.
    VLGuiResource& resource = manager.resource();
    const MexPoint3d point(6, 6, 0);
    resource.orderToPoint(point);
    resource.orderOntoHandHeld(object);
    resource.orderOntoCorpse(corpse);
    resource.orderOntoActor(actor);
    resource.leftClick();
    resource.wantsLeftClick();
    resource.deactivate();
    resource.activate();
    // The log is copied as it stands after the eight calls, and the cursor answers are collected
    // in the order of resourceCursors.
    Reached reached{log,
                    {resource.defaultCursor(), resource.cursorForPoint(point), resource.cursorForHandHeld(object),
                     resource.cursorForCorpse(corpse), resource.cursorForActor(actor)}};
    return reached;
}

// The lines begin with "A", so the lists fit only a resource of that name.
const std::vector<std::string> everyCall = {"A orderToPoint",   "A orderOntoHandHeld", "A orderOntoCorpse",
                                            "A orderOntoActor", "A leftClick",         "A wantsLeftClick",
                                            "A deactivate",     "A activate"};
const std::vector<std::string> onlyActivationAndLeftClicks = {"A leftClick", "A wantsLeftClick", "A deactivate",
                                                              "A activate"};
const std::vector<std::int32_t> resourceCursors = {GUARD_ACTOR, MOVE_TO, PICK_UP, USE_ACTOR, ATTACK_ACTOR};
// The parentheses make five equal elements. With braces it would be a list of two values.
const std::vector<std::int32_t> defaultCursors(5, DEFAULT_CURSOR);
} // namespace

// The manager sits in a unique_ptr so that the test can end it at a chosen moment. The resources
// in the inner block know the manager and are gone before that; the two made later were built
// without it and remain.
TEST(VLGuiResourceManager, SwitchesOnlyToAnotherResourceAndReleasesOnlyTheCurrentOne)
{
    // In the game root, where the world that the suspender asks has its data.
    screentest::runScreen([](ScreenApp&) {
        std::vector<std::string> log;
        auto pManager = std::make_unique<VLGuiResourceManager>();
        {
            CountingResource a("A", log, pManager.get());
            auto pB = std::make_unique<CountingResource>("B", log, pManager.get());

            pManager->setResource(&a);
            pManager->setResource(&a);
            EXPECT_EQ(log, std::vector<std::string>{"A activate"}) << "the current one again changes nothing";

            log.clear();
            pManager->setResource(pB.get());
            EXPECT_EQ(log, (std::vector<std::string>{"A deactivate", "B activate"}));

            log.clear();
            // Releasing a resource that is not current must leave B in place, and the click that
            // follows shows that B still receives it.
            pManager->releaseResource(&a);
            pManager->resource().leftClick();
            EXPECT_EQ(log, std::vector<std::string>{"B leftClick"}) << "releasing one not current";

            // B releases itself as it goes: the no-resource is current; nothing reaches A or B.
            log.clear();
            pB.reset();
            EXPECT_EQ(log, std::vector<std::string>{"B deactivate"});
            log.clear();
            pManager->resource().leftClick();
            pManager->resource().orderToPoint(MexPoint3d(1, 2, 0));
            // With no resource set there is still an object to ask. It gives the default cursor
            // and wants no click, so callers need no null check.
            EXPECT_EQ(pManager->resource().cursorForPoint(MexPoint3d(1, 2, 0)), DEFAULT_CURSOR);
            EXPECT_FALSE(pManager->resource().wantsLeftClick());
            EXPECT_TRUE(log.empty());
        }

        // A manager that goes with a resource current deactivates it and deletes neither it nor
        // the one current before.
        CountingResource c("C", log);
        CountingResource d("D", log);
        pManager->setResource(&c);
        pManager->setResource(&d);
        log.clear();
        // Only D, the current one, hears of the manager's end; C was already deactivated when D
        // replaced it. The clicks below are made on the resources directly, to show that both can
        // still be used.
        pManager.reset();
        EXPECT_EQ(log, std::vector<std::string>{"D deactivate"});
        c.leftClick();
        d.leftClick();
        EXPECT_EQ(log, (std::vector<std::string>{"D deactivate", "C leftClick", "D leftClick"}))
            << "both still there";
    });
}

// The rows run on one manager and one resource, so the state carries over from row to row and
// their order matters.
TEST(VLGuiResourceManager, AFrozenWorldOrASuspendedManagerSilencesOrdersAndCursorsButNotActivationOrLeftClicks)
{
    screentest::runScreen([](ScreenApp&) {
        Greenvale greenvale;
        ASSERT_TRUE(greenvale.loaded());
        VLLogActor& goblin = Greenvale::actor(1, "goblin");
        VLLogHandHeldObject& apple = Greenvale::lyingObject("apple");
        VLLogActor& wolf = Greenvale::actor(2, "wolf");
        // The wolf is killed to get a corpse for the corpse order and its cursor query.
        wolf.takeDamage(wolf.hitPoints(), RACE_1, false);
        ASSERT_TRUE(wolf.hasCorpse());
        VLLogCorpse& corpse = wolf.corpse();

        std::vector<std::string> log;
        VLGuiResourceManager manager;
        CountingResource a("A", log, &manager);
        manager.setResource(&a);
        VLLogScenario& scenario = VLLogScenario::instance();

        struct Case
        {
            const char* state;
            bool frozen;
            // The suspends and resumes are calls made in this row on top of the earlier ones,
            // while frozen is set outright each time.
            int suspends;
            int resumes;
            const std::vector<std::string>& calls;
            const std::vector<std::int32_t>& cursors;
        };
        // Suspension is a state and not a count. The fourth row suspends and the fifth adds no
        // call, so the manager is still suspended there. The last row suspends once more and
        // resumes once, and everything gets through again; a counter would still stand at 1.
        const Case cases[] = {
            {"running", false, 0, 0, everyCall, resourceCursors},
            {"frozen", true, 0, 0, onlyActivationAndLeftClicks, defaultCursors},
            {"thawed", false, 0, 0, everyCall, resourceCursors},
            {"suspended", false, 1, 0, onlyActivationAndLeftClicks, defaultCursors},
            {"suspended and frozen", true, 0, 0, onlyActivationAndLeftClicks, defaultCursors},
            {"suspended twice, resumed once", false, 1, 1, everyCall, resourceCursors},
        };
        for (const Case& c : cases)
        {
            scenario.setFrozen(c.frozen);
            for (int i = 0; i < c.suspends; ++i)
                manager.suspend();
            for (int i = 0; i < c.resumes; ++i)
                manager.resume();
            const Reached reached = callEverything(manager, log, goblin, apple, corpse);
            EXPECT_EQ(reached.calls, c.calls) << c.state;
            EXPECT_EQ(reached.cursors, c.cursors) << c.state;
        }
        EXPECT_FALSE(manager.isSuspended());

        // Switching runs while suspended.
        CountingResource b("B", log, &manager);
        manager.suspend();
        log.clear();
        // Switching goes through the manager itself, so both notifications arrive despite the
        // suspension. Releasing B does not bring A back: the log shows no second activation of A.
        // The suspension survives both steps.
        manager.setResource(&b);
        manager.releaseResource(&b);
        EXPECT_EQ(log, (std::vector<std::string>{"A deactivate", "B activate", "B deactivate"}));
        EXPECT_TRUE(manager.isSuspended());
    });
}

// The manager is given no resource, so the queries go to its no-resource. The tower belongs to
// race 0 and serves as the counterexample, with Shift and without.
TEST(VLGuiNoResource, SelectsAnActorThatTakesTheSelectionAndAGroupWhileShiftIsHeld)
{
    screentest::runScreen([](ScreenApp& app) {
        Greenvale greenvale;
        ASSERT_TRUE(greenvale.loaded());
        const VLLogActor& goblin = Greenvale::actor(1, "goblin");
        const VLLogActor& tower = Greenvale::actor(0, "tower");
        const VLGuiResourceManager manager;
        const VLGuiResource& resource = manager.resource();

        EXPECT_EQ(resource.cursorForActor(goblin), SELECT_ACTOR);
        EXPECT_EQ(resource.cursorForActor(tower), DEFAULT_CURSOR) << "the world's own tower takes no selection";
        EXPECT_EQ(resource.cursorForPoint(MexPoint3d(6, 4, 0)), DEFAULT_CURSOR);

        app.key(SDL_SCANCODE_LSHIFT, true);
        // The frame lets the window's key event reach the keyboard device, which the assertion
        // confirms before the cursor is asked for.
        app.frame();
        ASSERT_TRUE(DevKeyboard::instance().shiftPressed()) << "pressed through the window";
        EXPECT_EQ(resource.cursorForActor(goblin), SELECT_GROUP);
        EXPECT_EQ(resource.cursorForActor(tower), DEFAULT_CURSOR);

        app.key(SDL_SCANCODE_LSHIFT, false);
        app.frame();
        // Asking again after the release shows that Shift is looked up at each query and not
        // remembered from the last one.
        EXPECT_EQ(resource.cursorForActor(goblin), SELECT_ACTOR);
    });
}
