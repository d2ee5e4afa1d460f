/*
 * Links characters to wizard actors and checks what comes back when the link ends, by
 * unlinkWizard(), by deletion of the wizard or by deletion of the character. The link shows as one
 * more observer on the wizard, so each test compares nObservers() with a count taken before
 * linking. A living wizard hands its positive experience to the character's pot, while a dead one
 * only marks the character dead.
 */
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/tests/actorfixture.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include <gtest/gtest.h>

#include <memory>

using acttest::ActorWorldTest;
using acttest::TestActor;

namespace
{
std::unique_ptr<VLLogCharacterData> lawCharacter(std::int32_t points)
{
    auto pCharacter = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
    pCharacter->experiencePot().setPoints(points);
    return pCharacter;
}
} // namespace

TEST_F(ActorWorldTest, AnUnlinkedWizardGivesBackItsStateOnlyWhenAlive)
{
    struct Case
    {
        std::int32_t hitPoints;
        std::int32_t experience;
        bool dead;
        std::int32_t pot;
    };
    // With 5 points in the pot, 30 gained alive gives 35; a dead wizard's 30 and a living one's -4
    // both leave 5.
    const Case cases[] = {{0, 30, true, 5}, {12, 30, false, 35}, {12, -4, false, 5}, {1, 0, false, 5}};
    for (const Case& c : cases)
    {
        TestActor* pWizard = make("wizard_law", RACE_1, VLLogActor::WIZARD);
        const std::size_t observers = pWizard->nObservers();
        const auto pCharacter = lawCharacter(5);
        // Starts from the opposite flag, so the check below passes only if unlinking writes it.
        pCharacter->setDead(!c.dead);
        pCharacter->linkWizard(pWizard);
        ASSERT_TRUE(pCharacter->hasWizard());
        EXPECT_EQ(&pCharacter->wizard(), pWizard);
        EXPECT_EQ(pWizard->nObservers(), observers + 1);
        pWizard->setHitPoints(c.hitPoints);
        pWizard->impl().experience_ = c.experience;

        pCharacter->unlinkWizard();
        EXPECT_FALSE(pCharacter->hasWizard());
        EXPECT_EQ(pWizard->nObservers(), observers);
        EXPECT_EQ(pCharacter->isDead(), c.dead) << c.hitPoints;
        EXPECT_EQ(pCharacter->experiencePot().points(), c.pot) << c.hitPoints << " " << c.experience;
        EXPECT_EQ(pCharacter->inventory().size(), 0u);
        delete pWizard;
    }
}

TEST_F(ActorWorldTest, ADeletedWizardGivesBackItsStateThroughTheObserver)
{
    for (const std::int32_t hitPoints : {0, 9})
    {
        TestActor* pWizard = make("wizard_law", RACE_1, VLLogActor::WIZARD);
        const auto pCharacter = lawCharacter(100);
        pCharacter->linkWizard(pWizard);
        pWizard->setHitPoints(hitPoints);
        pWizard->impl().experience_ = 40;
        delete pWizard;
        EXPECT_FALSE(pCharacter->hasWizard());
        EXPECT_EQ(pCharacter->isDead(), hitPoints == 0);
        EXPECT_EQ(pCharacter->experiencePot().points(), hitPoints == 0 ? 100 : 140);
        // The deletion has already ended the link; a second transfer would make 180 of the 140.
        pCharacter->unlinkWizard();
        EXPECT_EQ(pCharacter->experiencePot().points(), hitPoints == 0 ? 100 : 140) << "once only";
    }
}

TEST_F(ActorWorldTest, ACharacterDeletedFirstOrRelinkedStopsObservingItsWizard)
{
    TestActor* pWizard = make("wizard_law", RACE_1, VLLogActor::WIZARD);
    TestActor* pSecond = make("wizard_law", RACE_2, VLLogActor::WIZARD);
    const std::size_t observers = pWizard->nObservers();
    auto pCharacter = lawCharacter(0);
    pCharacter->linkWizard(pWizard);
    pCharacter->linkWizard(pSecond);
    EXPECT_EQ(pWizard->nObservers(), observers) << "the first wizard is let go";
    // The character goes first here: an observer left on pSecond would dangle when that wizard is
    // deleted below.
    pCharacter.reset();
    EXPECT_EQ(pSecond->nObservers(), observers);
    delete pWizard;
    delete pSecond;
}
