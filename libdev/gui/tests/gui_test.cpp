/*
 * Tests the GUI manager's frame update and the context sequencer. Responders log their tags into a
 * shared list as the manager walks them, which shows who was called in a frame and in what order.
 * The sequencer tests script a context's answers and log the questions, creations and deletions
 * into one log, so their interleaving can be compared exactly. The manager is a singleton, so
 * responders left alive by one test would show up in the next.
 */
#include "gui/context.hpp"
#include "gui/contextsequencer.hpp"
#include "gui/manager.hpp"
#include "gui/updateresponder.hpp"

#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Shared by the responders of all tests here, so it is cleared before each frame whose calls are
// compared.
std::vector<std::string> gCalls;

class Responder : public GuiUpdateResponder
{
public:
    explicit Responder(std::string tag, std::function<void()> action = {}) : tag_(std::move(tag)), action_(std::move(action)) {}
    void update() override
    {
        gCalls.push_back(tag_);
        if (action_)
            action_();
    }

private:
    std::string tag_;
    std::function<void()> action_;
};

// One update of the manager is one frame: it takes in the responders made since the last one and
// then walks them.
void frame()
{
    GuiManager::instance().update();
}
} // namespace

TEST(GuiManager, RespondersJoinAndLeaveAtTheNextFlush)
{
    gCalls.clear();
    Responder* pLate = nullptr;
    // Makes the second responder in its first call only; the captured pointer guards against
    // another one each frame.
    auto pMaker = std::make_unique<Responder>("maker", [&] {
        if (!pLate)
            pLate = new Responder("late");
    });
    frame();
    EXPECT_EQ(gCalls, std::vector<std::string>{"maker"}) << "a responder made during a walk waits a frame";
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls.size(), 2u);
    // Both go before the test ends, so that later frames do not call them.
    delete pLate;
    pMaker.reset();

    // Made and destroyed between two frames: never called.
    delete new Responder("ghost");
    gCalls.clear();
    frame();
    EXPECT_TRUE(gCalls.empty());
}

TEST(GuiManager, RespondersAreCalledInRegistrationOrderWhateverTheirAddresses)
{
    // Three slots of one buffer, registered C (highest address), A, B.
    alignas(Responder) unsigned char slots[3][sizeof(Responder)];
    // Placement new fixes the addresses, so registration order (C, A, B) differs from address
    // order (A, B, C). A registry sorted by pointer would fail the first comparison.
    auto makeAt = [&](int slot, const char* tag, std::function<void()> action = {}) {
        return new (slots[slot]) Responder(tag, std::move(action));
    };
    Responder* pC = makeAt(2, "C");
    Responder* pA = makeAt(0, "A");
    Responder* pB = makeAt(1, "B");
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C", "A", "B"}));

    // Deleted and another made at its address before the flush: the new one is registered.
    pA->~Responder();
    // The same pointer now has a removal and an addition pending. The removal must not cancel the
    // addition, and A2 must not inherit A's place before B.
    pA = makeAt(0, "A2");
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C", "B", "A2"})) << "the new one registered last";

    // The buffer does not destroy what was built in it, so the destructors are called by hand,
    // which also unregisters the responders.
    pA->~Responder();
    pB->~Responder();
    pC->~Responder();

    // One deleted later in the walk is skipped; one that deletes itself leaves the walk going on.
    Responder* pLater = nullptr;
    Responder* pSelf = nullptr;
    // Registered first, so it runs before "later" and deletes it in the same walk, before its turn
    // comes.
    Responder first("first", [&] {
        delete pLater;
        pLater = nullptr;
    });
    pLater = new Responder("later");
    pSelf = new Responder("self", [&] { delete pSelf; });
    Responder last("last");
    gCalls.clear();
    frame();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first", "self", "last"}));
}

TEST(GuiManager, WithoutAnInputEventManagerInputIsDiscarded)
{
    DevEventQueue::instance().push(DevButtonEvent(30, DevButtonEvent::PRESS, false, false, false, false, 0.0, 0, 0, 1));
    ASSERT_FALSE(DevEventQueue::instance().isEmpty());
    gCalls.clear();
    Responder still("still");
    frame();
    frame();
    EXPECT_TRUE(DevEventQueue::instance().isEmpty());
    // Two frames with one responder make two calls.
    EXPECT_EQ(gCalls.size(), 2u) << "responders are still called";
}

namespace
{
// Contexts and the sequencer hold it by reference, so it is declared before them and outlives
// them.
struct Log
{
    std::vector<std::string> entries;
};

// Gives fixed answers and logs each question, so a test can see what the sequencer asks and when.
class Context : public GuiContext
{
public:
    Context(Log& log, std::string tag, bool finished, bool terminal) : log_(log), tag_(std::move(tag)), finished_(finished), terminal_(terminal) {}
    ~Context() override { log_.entries.push_back("delete " + tag_); }
    bool isFinished() const override
    {
        log_.entries.push_back("finished? " + tag_);
        return finished_;
    }
    bool isTerminal() const override
    {
        log_.entries.push_back("terminal? " + tag_);
        return terminal_;
    }
    GuiContext* createNextContext() override
    {
        log_.entries.push_back("create after " + tag_);
        // The successor is finished and terminal, so "start" is followed by "start+" and the chain
        // ends there.
        return new Context(log_, tag_ + "+", true, true);
    }
    string name() const override { return "Context"; }

private:
    Log& log_;
    std::string tag_;
    bool finished_;
    bool terminal_;
};

class Sequencer : public GuiContextSequencer
{
public:
    Sequencer(GuiContext* pFirst, Log& log) : GuiContextSequencer(pFirst), log_(log) {}

protected:
    void contextWillChange() override { log_.entries.push_back("will change"); }
    void contextChanged() override { log_.entries.push_back(std::string("changed ") + (hasContext() ? "to one" : "to none")); }

private:
    Log& log_;
};
} // namespace

TEST(GuiContextSequencer, ReplacesAFinishedContextOncePerFrame)
{
    Log log;
    Sequencer sequencer(new Context(log, "start", true, false), log);
    // The old context makes its successor before it is deleted, and the new one is not asked
    // anything until the next update.
    sequencer.update();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"finished? start", "will change", "terminal? start",
                                                    "create after start", "delete start", "changed to one"}));
    log.entries.clear();
    sequencer.update(); // the successor is finished and terminal
    // A terminal context is not asked for a successor; the sequencer ends up empty.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"finished? start+", "will change", "terminal? start+",
                                                    "delete start+", "changed to none"}));
    EXPECT_FALSE(sequencer.hasContext());
    log.entries.clear();
    sequencer.update();
    EXPECT_TRUE(log.entries.empty());
}

TEST(GuiContextSequencer, AContextThatNeverFinishesIsOnlyAskedAndDeletedWithTheSequencer)
{
    // Declared outside the block, so it can still take the entry logged when the sequencer deletes
    // its context.
    Log log;
    {
        Sequencer sequencer(new Context(log, "menu", false, false), log);
        sequencer.update();
        sequencer.update();
        EXPECT_EQ(log.entries, (std::vector<std::string>{"finished? menu", "finished? menu"}));
    }
    EXPECT_EQ(log.entries.back(), "delete menu");
}
