// The behaviour target messages (types 28 and 29) as this computer receives them for the demo
// shrine of a client's race: its copy here never looks for a target itself, takes and drops them
// only by its driver's messages, and casts at the one taken without the range test.

#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"

#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

using logictest::Bytes;
using logictest::bytesOf;
using T = VLLogMessageType;

namespace
{
constexpr std::uint16_t shrineId = 3100;

Bytes targetSet(std::uint16_t actor, std::uint16_t target)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, T::BEHAVIOUR_TARGET_SET);
    out.u16(actor);
    out.u16(target);
    return bytesOf(out);
}

Bytes targetCleared(std::uint16_t actor)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, T::BEHAVIOUR_TARGET_CLEARED);
    out.u16(actor);
    return bytesOf(out);
}

class BehaviourTargets : public logictest::MovingWorld
{
protected:
    void SetUp() override
    {
        MovingWorld::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    }

    // Its update when it is due at the time.
    static void updateAt(VLLogActor& actor, double t)
    {
        at(t);
        if (actor.nextUpdateTime() <= t)
            actor.setNextUpdateTime(t + actor.update(0.0, 0));
    }
};
} // namespace

TEST_F(BehaviourTargets, AClientShrineCastsOnlyAtItsDriversTargetAndWithoutTheRangeTest)
{
    at(10.0);
    VLLogActor* pShrine = VLLogActorMaker::createImmobileActorFromNetwork(
        shrineId, RACE_3, "shrine", MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 200, 200, VLLogActor::ARTIFACT);
    ASSERT_NE(pShrine, nullptr);
    auto& shrine = dynamic_cast<VLLogISpellCastBehaviour&>(dynamic_cast<VLLogImmobileActor&>(*pShrine).behaviour());
    // Two wounded friends of the shrine: one inside its circle, one far beyond the heal's range.
    VLLogMobileActor* pNear = makeCreature("goblin", 0, 12.0f, 10.0f, 3);
    VLLogMobileActor* pFar = makeCreature("goblin", 0, 40.0f, 10.0f, 3);
    for (VLLogMobileActor* pFriend : {pNear, pFar})
        pFriend->setHitPoints(4);
    const auto near = static_cast<std::uint16_t>(pNear->clientData());
    const auto far = static_cast<std::uint16_t>(pFar->clientData());

    shrine.actorEntered(pNear);
    for (double t = 10.0; t < 11.0; t += 0.05)
        updateAt(*pShrine, t);
    EXPECT_EQ(shrine.actorTarget(), nullptr) << "it never rates here";
    EXPECT_EQ(shrine.state(), VLLogISpellCastBehaviour::SEARCHING);

    receive(host, targetSet(shrineId, far));
    EXPECT_EQ(droppedByLast(), 1u) << "the host does not drive the shrine";
    EXPECT_EQ(shrine.actorTarget(), nullptr);

    // The driver's 28: prepared from now, not from the end of the idle cycle.
    at(11.0);
    receive(client, targetSet(shrineId, far));
    EXPECT_EQ(droppedByLast(), 0u);
    ASSERT_EQ(shrine.actorTarget(), pFar);
    EXPECT_EQ(shrine.state(), VLLogISpellCastBehaviour::PREPARING);
    EXPECT_NEAR(shrine.castTime(), 11.0 + 0.5 + 0.5, 1e-9) << "the prepare and the delay";
    receive(host, targetCleared(shrineId));
    EXPECT_EQ(droppedByLast(), 1u);
    EXPECT_EQ(shrine.actorTarget(), pFar) << "a 29 from another player changes nothing";

    // Cast out of range: no refusal here, and the copy's heal changes nothing.
    for (double t = 11.05; t < 12.1; t += 0.05)
        updateAt(*pShrine, t);
    EXPECT_EQ(shrine.state(), VLLogISpellCastBehaviour::AFTER_CAST) << "cast, not refused";
    EXPECT_EQ(shrine.actorTarget(), nullptr);
    EXPECT_EQ(pFar->hitPoints(), 4) << "the driver's heal arrives as hit points";

    // A 28 naming nothing drops the old target and takes none; the driver's 29 drops the target.
    receive(client, targetSet(shrineId, near));
    ASSERT_EQ(shrine.actorTarget(), pNear);
    receive(client, targetSet(shrineId, 4321));
    EXPECT_EQ(shrine.actorTarget(), nullptr);
    EXPECT_EQ(shrine.state(), VLLogISpellCastBehaviour::SEARCHING);
    receive(client, targetSet(shrineId, near));
    ASSERT_EQ(shrine.actorTarget(), pNear);
    receive(client, targetCleared(shrineId));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(shrine.actorTarget(), nullptr);
    EXPECT_EQ(shrine.state(), VLLogISpellCastBehaviour::SEARCHING);
    for (double t = 12.1; t < 14.0; t += 0.05)
        updateAt(*pShrine, t);
    EXPECT_EQ(pNear->hitPoints(), 4);
    EXPECT_EQ(shrine.actorTarget(), nullptr);
}
