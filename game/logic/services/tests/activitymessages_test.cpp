// Activities received for a mobile actor of the demo level: the copy suspends for the activity and
// resumes when it ends; swallowed, it struggles on screen when its model has the animation.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Notes how often and with how many repetitions it was played.
class PlayedEntry : public W4dAnimationData
{
public:
    explicit PlayedEntry(std::vector<std::uint32_t>* pPlays) : pPlays_(pPlays) {}
    void apply(W4dEntity*, const double&, std::uint32_t repetitions, std::uint32_t) override
    {
        pPlays_->push_back(repetitions);
    }
    double duration() const override { return 1.0; }
    const char* perMostDerivedClassName() const override { return "PlayedEntry"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    std::vector<std::uint32_t>* pPlays_;
};

class ActivityMessages : public acttest::MobileWorldTest
{
protected:
    void receive(VLLogMessageType type, std::int32_t code)
    {
        VLLogMessageBuffer buffer;
        const VLLogMessageWriter out = vlLogWriteActorValue(buffer, type, {pGoblin->clientData(), code});
        // From the computer that drives the goblin's race.
        broker.setRacesOfPlayer(7, VLLogMessageBroker::raceBit(static_cast<int>(pGoblin->race())));
        broker.messageReceived(7, out.data(), out.length());
    }
    // The goblin's model with a "struggle" animation.
    void giveStruggle()
    {
        W4dEntity::AnimationTablePtr table(new W4dAnimationTable);
        auto* pStruggle = new W4dEntityAnimation(string("struggle"));
        pStruggle->addData(new PlayedEntry(&plays));
        table->add(pStruggle);
        pGoblin->pEntity()->animations(table);
    }

    logictest::TestBroker broker;
    VLLogMobileActor* pGoblin = nullptr;
    std::vector<std::uint32_t> plays;
};
} // namespace

TEST_F(ActivityMessages, SwallowedTheCopyStrugglesOtherActivitiesOnlySuspendIt)
{
    pGoblin = makeMobile("goblin", 30.0f, 30.0f);
    ASSERT_NE(pGoblin, nullptr);
    giveStruggle();
    receive(VLLogMessageType::ACTIVITY_STARTED, static_cast<std::int32_t>(VLLogActivityCode::STONE));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::STONE);
    EXPECT_TRUE(pGoblin->isThinkDelayed()) << "suspended";
    EXPECT_TRUE(plays.empty()) << "only being swallowed struggles";
    receive(VLLogMessageType::ACTIVITY_ENDED, static_cast<std::int32_t>(VLLogActivityCode::STONE));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_FALSE(pGoblin->isThinkDelayed());

    receive(VLLogMessageType::ACTIVITY_STARTED, static_cast<std::int32_t>(VLLogActivityCode::SWALLOWED));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::SWALLOWED);
    EXPECT_EQ(plays, std::vector<std::uint32_t>{999});
    // Being swallowed again is no activity it may start now: nothing changes.
    receive(VLLogMessageType::ACTIVITY_STARTED, static_cast<std::int32_t>(VLLogActivityCode::SWALLOWED));
    EXPECT_EQ(plays.size(), 1u);
    EXPECT_EQ(broker.droppedCount(), 0u);
}

TEST_F(ActivityMessages, WithoutTheAnimationASwallowedCopyIsOnlySuspended)
{
    pGoblin = makeMobile("goblin", 30.0f, 30.0f);
    ASSERT_NE(pGoblin, nullptr);
    receive(VLLogMessageType::ACTIVITY_STARTED, static_cast<std::int32_t>(VLLogActivityCode::SWALLOWED));
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::SWALLOWED);
    EXPECT_TRUE(pGoblin->isThinkDelayed());
}
