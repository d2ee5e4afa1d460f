// The operation's life cycle with sub-operations and markers, the command ids, and the saved form.

#include "game/logic/orders/tests/probeoperation.hpp"

#include "game/logic/orders/commandid.hpp"

#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <sstream>

using ordtest::ProbeOperation;

// The three answers 1.5, 0.25 and 0.75 differ, so the value that update returns tells which level
// did the work.
TEST(Operation, ASubOperationRunsInsteadAndItsParentTakesOverInTheCallItEnds)
{
    std::vector<std::string> deleted;
    ProbeOperation parent("parent", &deleted, 1.5);
    // Sub-operations are made with new because the operation that holds them deletes them when
    // they end or when it is stopped. pInner and pSub must not be used after that.
    auto* pSub = new ProbeOperation("sub", &deleted, 0.25);
    auto* pInner = new ProbeOperation("inner", &deleted, 0.75);
    parent.start();
    parent.setSubOperation(pSub);
    EXPECT_EQ(pSub->starts, 1) << "installing runs the sub-operation once";
    pSub->setSubOperation(pInner);

    EXPECT_DOUBLE_EQ(parent.update(), 0.75) << "only the innermost works";
    EXPECT_EQ(parent.updates, 0);
    EXPECT_EQ(pSub->updates, 1) << "only the one update when it was installed";

    std::ostringstream text;
    parent.printSubOperations(text, 0);
    // The count starts from the 0 passed in: the sub-operation is level 1 and the inner one level
    // 2. Only the innermost is printed.
    EXPECT_EQ(text.str(), "Active subop (nesting level 2) :\nprobe inner\n");

    pInner->done = true;
    // One call ends and deletes the inner operation and then runs the sub-operation's own
    // doUpdate, so no update is lost in the handover.
    EXPECT_DOUBLE_EQ(parent.update(), 0.25) << "the sub-operation's own update follows its inner one's end";
    EXPECT_EQ(deleted, std::vector<std::string>{"inner"});
    pSub->done = true;
    EXPECT_DOUBLE_EQ(parent.update(), 1.5) << "the parent's doUpdate runs in the call that ends its sub-operation";
    EXPECT_EQ(parent.updates, 1);
    EXPECT_FALSE(parent.hasSubOperation());
    EXPECT_EQ(deleted, (std::vector<std::string>{"inner", "sub"}));

    // Stopping deletes an active sub-operation and terminates the parent once.
    parent.setSubOperation(new ProbeOperation("second", &deleted));
    parent.stop();
    EXPECT_FALSE(parent.isStarted());
    EXPECT_EQ(parent.finishes, 1);
    EXPECT_EQ(deleted.back(), "second");
    parent.stop();
    EXPECT_EQ(parent.finishes, 1) << "a stopped operation is not terminated again";
}

// The first check finds nothing finished. The update then starts the operation by itself, without
// a call to start. After the end, turning `done` back to false must not revive it.
TEST(Operation, TheFinishedTestStopsAndAFinishedOperationStaysFinished)
{
    ProbeOperation operation("a", nullptr);
    operation.checkFinished();
    EXPECT_FALSE(operation.isFinished());
    operation.update();
    EXPECT_TRUE(operation.isStarted());
    operation.done = true;
    operation.update();
    EXPECT_TRUE(operation.isFinished());
    EXPECT_FALSE(operation.isStarted());
    EXPECT_EQ(operation.finishes, 1);
    operation.done = false;
    operation.checkFinished();
    EXPECT_TRUE(operation.isFinished()) << "finished is not asked again";
}

TEST(Operation, AMarkerOfTheSameKindIsKeptAndAnotherKindRebuildsIt)
{
    // Declared before the operation, so it is destroyed after it and outlives the markers that
    // hang on it.
    W4dEntity parent(nullptr, MexTransform3d());
    ProbeOperation operation("a", nullptr);
    operation.pMarkerParent = &parent;
    operation.showWaypoint(1);
    operation.showWaypoint(1);
    EXPECT_EQ(operation.markersMade, 1);
    operation.showWaypoint(0);
    EXPECT_EQ(operation.markersMade, 2);
    EXPECT_EQ(operation.lastMarkerKind, 0);
    EXPECT_EQ(operation.waypointKind(), 0);
    EXPECT_TRUE(operation.hasWaypoint());
    operation.start();
    operation.terminate();
    EXPECT_FALSE(operation.hasWaypoint()) << "terminating removes the marker";
}

TEST(CommandId, SequenceNumbersComeFromOneSixteenBitCounterThatIsSaved)
{
    // The counter is shared by all command ids, so it is set to a known value first. 65535 is the
    // last sixteen-bit value: it is handed out, and the next id gets 0.
    VLLogCommandId::setCounter(65535);
    const VLLogCommandId last = VLLogCommandId::next(12);
    EXPECT_EQ(last, VLLogCommandId(12, 65535));
    EXPECT_EQ(VLLogCommandId::counter(), 0) << "the counter wraps";
    EXPECT_EQ(VLLogCommandId::next(7), VLLogCommandId(7, 0));
    EXPECT_FALSE(VLLogCommandId(7, 0) == VLLogCommandId(8, 0));

    std::ostringstream text;
    text << VLLogCommandId(3, 9);
    EXPECT_EQ(text.str(), "VLLogCommandId: 3 9");

    std::ostringstream target(std::ios::binary);
    {
        // The inner scope ends the writer before the bytes are read from the stream.
        PerOstream out(target);
        out << VLLogCommandId(0x0102, 0x0304);
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    VLLogCommandId read;
    in >> read;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(read, VLLogCommandId(0x0102, 0x0304));
    // The four digits of 0x0102 and 0x0304 all differ, so swapped bytes or swapped fields would
    // show. The length of 2 is given explicitly for the byte string.
    EXPECT_NE(target.str().find(std::string("\x02\x01", 2)), std::string::npos) << "actor id first, little-endian";
}
