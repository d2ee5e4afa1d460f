// The battle's events on the demo's models, each heard through the sound it names, on OpenAL
// Soft's null output with the demo's sound definitions: the effects of a blow, a summoning, a
// spell's cast, a fire burst, a wizard's death and a change of form, and a goblin's blow and death.
// Each test runs in a process of its own: the sound manager is made once a process.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/data/actor.hpp"
#include "game/data/entityplans.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "sound/device.hpp"
#include "sound/samplesource.hpp"
#include "sound/soundentry.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/animationtable.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <filesystem>
#include <memory>

namespace acttest
{
namespace
{
class BattleSoundsTest : public ActorWorldTest
{
protected:
    void SetUp() override
    {
        ActorWorldTest::SetUp();
        std::unique_ptr<SndDevice> pDevice(openSoundDevice(nullptr, 2));
        ASSERT_NE(pDevice, nullptr);
        w4dCreateSoundManager(std::move(pDevice));
        // The definitions name their files from the game root: the test's folder.
        std::filesystem::copy(testsupport::demoDir() / "sounds", "sounds", std::filesystem::copy_options::recursive);
        for (const char* file : {"sounds/gui/gui.dat", "sounds/high_quality_sfx/snddef_22k.dat"})
            sounds().readDefinitions(SysPathName(file));
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        at(10.0);
    }

    static W4dSoundManager& sounds() { return W4dSoundManager::instance(); }
    // The copies of the sound's sources playing once the manager has started what is due.
    static int playing(const char* name)
    {
        sounds().update();
        const SndSoundEntry* pEntry = sounds().findSound(name);
        if (!pEntry)
            return -1;
        int count = 0;
        for (const SndSampleSource* pSource : pEntry->sources())
            count += pSource->count();
        return count;
    }
};
} // namespace

TEST_F(BattleSoundsTest, EachEffectsAnimationPlaysItsSound)
{
    const struct
    {
        const char* model;
        const char* animation;
        const char* sound;
    } effects[] = {{"bloodspurt", "bloodspurt", "blow"},       {"radialburst", "summon_burst", "summon"},
                   {"cast_glow", "glow", "cast"},             {"fire_burst", "burst", "explosion"},
                   {"wizard_death", "wizard_death", "wizard_death"}, {"morph_sound", "swirl", "morph"}};
    for (const auto& effect : effects)
    {
        SCOPED_TRACE(effect.model);
        CtlCountedPtr<W4dEntity> prototype;
        W4dEntityRepository::instance().prototypeEntity(&prototype, effect.model);
        ASSERT_TRUE(prototype.isSet());
        auto* pEffect = new W4dEntity(*prototype, pDomain_.get(), MexTransform3d());
        W4dEntityAnimation* pAnimation = nullptr;
        ASSERT_TRUE(findEntityPlan(*pEffect, effect.animation, &pAnimation));
        EXPECT_EQ(playing(effect.sound), 0);
        pAnimation->play(pEffect, W4dManager::instance().time(), 1, 0);
        EXPECT_EQ(playing(effect.sound), 1);
    }
}

TEST_F(BattleSoundsTest, AGoblinsBlowAndItsDeathAreHeard)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->preventCorpse();
    MexPoint3d at;
    pGoblin->position(&at);
    at.setZ(at.z() + 0.5f);
    pGoblin->physicalActor().spurtBlood(at, 5);
    EXPECT_EQ(playing("blow"), 1);
    EXPECT_EQ(playing("goblin_death"), 0);
    pGoblin->takeDamage(30, RACE_2, false);
    EXPECT_EQ(playing("goblin_death"), 1) << "its \"Dying\"";
}
} // namespace acttest
