// Weapons of mobile actors on the demo level: usage modes and vertical scope in and out of flight,
// the melee fire test and approach on the navigation body, and the maker's refusal of a model
// that lacks a weapon's link.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/heldweapon.hpp"
#include "maths/transform3d.hpp"
#include "navigation/approachactorgoal.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/meleesolution.hpp"
#include "navigation/mobileactor.hpp"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

using acttest::MobileWorldTest;

namespace
{
// Fangs of each usage mode and vertical scope, on the bat's and the goblin's head.
const char* const fangs = R"(weapon fang_standing
{
type closecombat
range 1.5
weapon_link head
}

weapon fang_flying : fang_standing
{
usage_mode flying
}

weapon fang_anytime : fang_standing
{
usage_mode anytime
}

weapon fang_above : fang_anytime
{
vertical_scope above
}

weapon fang_below : fang_anytime
{
vertical_scope below
}

)";

// Each test starts on a world whose data already hold the fangs, so a test can build a weapon by
// name or rewrite the data once more on top of them.
class MobileWeaponTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        rewriteData([](const std::string& text) { return fangs + text; });
    }

    // Passes the whole data file through a change and has the parser load the result. Changes add
    // up within a test, since each call starts from the text that the last one left.
    static void rewriteData(const std::function<std::string(const std::string&)>& change)
    {
        std::ifstream in("data/parmdata.dat");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text is in memory by now, and the file is closed before the same path is opened
        // again and truncated.
        in.close();
        // The stream is a temporary that ends with this statement, so the new text is flushed and
        // closed before reload reads it.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << change(text);
        VLPhysDataParser::instance().reload();
    }

    // The returned pointer owns the weapon, and the weapon takes over the data object made here,
    // so a caller has nothing else to delete.
    static std::unique_ptr<VLLogHTHWeaponCreature> fang(VLLogActor* pWielder, const char* name)
    {
        return std::make_unique<VLLogHTHWeaponCreature>(pWielder, new VLPhysWeapon(string(name)));
    }
};
} // namespace

// Both bats are of one race, which does not matter here: canTarget looks at the usage mode, the
// vertical scope and the motion modes, not at race or range.
TEST_F(MobileWeaponTest, UsageModeAndVerticalScopeDecideWhomAWeaponCanTarget)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 4.0f);
    VLLogMobileActor* pBat = makeMobile("bat", 7.0f, 4.0f, RACE_2);
    VLLogMobileActor* pOtherBat = makeMobile("bat", 8.0f, 4.0f, RACE_2);
    ASSERT_TRUE(pGoblin && pBat && pOtherBat);
    // Motion mode 1 is flight and 0 the ground; the two modes are all that changes between the
    // cases.
    const auto fly = [](VLLogMobileActor* pActor, bool on) { pActor->navActor().setMotionMode(on ? 1 : 0); };

    const struct
    {
        const char* weapon;
        bool wielderFlies;
        bool targetFlies;
        bool canTarget;
    } cases[] = {
        {"fang_standing", false, false, true}, {"fang_standing", true, true, false}, // unusable in flight
        {"fang_flying", false, false, false},  {"fang_flying", true, true, true},
        {"fang_anytime", false, true, false}, // level: a ground wielder cannot reach a flier
        {"fang_anytime", true, true, true},   // level: a flying one can
        {"fang_anytime", true, false, false},  {"fang_above", false, true, true},
        {"fang_above", false, false, false},   {"fang_below", true, false, true},
        {"fang_below", true, true, false},
    };
    for (const auto& c : cases)
    {
        // Both modes are set for every case, so no case depends on what the one before it left.
        // The fang is built afresh too and goes at the end of its statement.
        fly(pBat, c.wielderFlies);
        fly(pOtherBat, c.targetFlies);
        EXPECT_EQ(fang(pBat, c.weapon)->canTarget(*pOtherBat), c.canTarget)
            << c.weapon << (c.wielderFlies ? ", flying" : ", on the ground") << " against "
            << (c.targetFlies ? "a flier" : "a walker");
    }
    // The claw is the same object in both checks: the motion mode is read at each call, so the
    // answer changes without the weapon being told.
    fly(pOtherBat, true);
    EXPECT_FALSE(pGoblin->weapon(0).canTarget(*pOtherBat)) << "the goblin's claw cannot reach a bat in flight";
    fly(pOtherBat, false);
    EXPECT_TRUE(pGoblin->weapon(0).canTarget(*pOtherBat));
}

// The victims are placed 1 and 6 from the goblin, so the first is in the claw's reach and the
// second is too far.
TEST_F(MobileWeaponTest, AMobileWielderTestsOnItsNavigationBodyAndIsBroughtToItsVictim)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 4.0f);
    VLLogMobileActor* pNear = makeMobile("goblin", 7.0f, 4.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 12.0f, 4.0f, RACE_2);
    ASSERT_TRUE(pGoblin && pNear && pFar);
    auto& claw = static_cast<VLLogHTHWeaponCreature&>(pGoblin->weapon(0));
    EXPECT_EQ(claw.fireTest(*pFar, nullptr, nullptr), ATTACK_TOO_FAR);
    const NavAttackResult near = claw.fireTest(*pNear, nullptr, nullptr);
    // Either answer means that the range is fine; which one comes depends on whether the goblin
    // already faces its victim.
    EXPECT_TRUE(near == ATTACK_CLEAR || near == ATTACK_NOT_AIMED) << near;
    EXPECT_NE(dynamic_cast<NavActorMeleeSolution*>(&claw.fireTestObject()), nullptr);

    VLLogWeapon::FireTests tests;
    claw.setTarget(pFar, tests);
    ASSERT_EQ(tests.size(), 1u);
    ASSERT_NE(claw.approach(), nullptr);
    EXPECT_EQ(tests[0]->approachGoal(), claw.approach());
    EXPECT_NE(dynamic_cast<NavApproachActorGoal*>(claw.approach()), nullptr) << "a mobile victim is followed";
    EXPECT_FALSE(claw.rangeArcShape()->heightLimited()) << "both on the ground: no height band";
    EXPECT_EQ(claw.victim(), pFar);

    // A victim deleted while it is attacked is forgotten.
    delete pFar;
    EXPECT_EQ(claw.victim(), nullptr);
    EXPECT_FALSE(claw.hasTarget());
    // The list still holds the entry of the first setTarget, and the kind adds to it, so the test
    // for this target is at index 1.
    claw.setTarget(pNear, tests);
    claw.clearTarget();
    EXPECT_EQ(claw.approach(), nullptr);
    EXPECT_EQ(tests[1]->approachGoal(), nullptr);
}

// Two attempts are made with the same broken model: both must fail, yet the error count may rise
// by just one.
TEST_F(MobileWeaponTest, AModelLackingAWeaponsLinkMakesNoActorAndSaysSoOnce)
{
    // The replacement covers every weapon in the file that has this link, the claw among them.
    rewriteData([](const std::string& text)
                { return std::regex_replace(text, std::regex("weapon_link arm_right"), "weapon_link tail"); });
    std::ostringstream log;
    BaseUserError& errors = BaseUserError::instance();
    errors.setStream(&log);
    // Both counts are taken after the reload, so whatever it reported or made is not charged to
    // the attempts.
    const std::uint32_t before = errors.recoverableErrorCount();
    const std::size_t actors = VLLogScenario::instance().allActors().size();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        VLLogMobileActor* pActor = nullptr;
        EXPECT_FALSE(VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "goblin",
                                                        MexTransform3d(), 30, VLLogActor::CREATURE, &pActor));
        EXPECT_EQ(pActor, nullptr);
    }
    // The log is a local of this test, so the shared error object must let go of it before the
    // test ends. The checks in the loop do not leave the test on failure, so this line is still
    // reached.
    errors.setStream(nullptr);
    EXPECT_EQ(VLLogScenario::instance().allActors().size(), actors);
    EXPECT_EQ(errors.recoverableErrorCount(), before + 1) << "checked once per class and model";
    EXPECT_NE(log.str().find("The class \"goblin\" names the weapon \"claw\", whose link \"tail\" the model "
                             "\"goblin\" lacks: no actor is made"),
              std::string::npos)
        << log.str();
}
