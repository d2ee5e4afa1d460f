// Particle emitters: the emitter data's count rule and setters, applying it to an entity, the
// pool's emission in pulses and continuously, the detail level, growth, the material ramp,
// thinning by distance, fading spin polygons, drawing on the headless scene, copies and the
// stored forms; and that emission and motion allocate nothing once the pool is made.
#include "world/tests/scenefixture.hpp"
#include "world/tests/worldfixture.hpp"

#include "base/allocator.hpp"
#include "base/usererror.hpp"
#include "persistence/persistence.hpp"
#include "render/mesh.hpp"
#include "render/persistentclasses.hpp"
#include "render/texmanager.hpp"
#include "render/spintfpolygon.hpp"
#include "render/ttfpolygon.hpp"
#include "world/deletionqueue.hpp"
#include "world/emitterdata.hpp"
#include "world/particleemitters.hpp"
#include "world/particlematerialramp.hpp"
#include "world/persistentclasses.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using w4dtest::at;
using w4dtest::SceneTest;

namespace
{
// The emission and motion steps, and growth, opened for the tests.
template <class Kind>
class Probe : public Kind
{
public:
    using W4dPhysicalParticleEmitter::emissionStep;
    using W4dPhysicalParticleEmitter::growth;
    using W4dPhysicalParticleEmitter::position;

    // Takes every live particle's position, as a draw does.
    void positionAll()
    {
        // position() does more than compute a place: it also updates the share of life used and
        // marks a particle dead once its time is over. It therefore writes to the particle, which
        // is why the const of the list is cast away.
        MexPoint3d where;
        for (W4dParticle* p = const_cast<W4dParticle*>(this->firstLiveParticle()); p; p = p->pNext)
            position(*p, where);
    }
    std::uint32_t countAlive() const
    {
        // A particle that has died can stay linked until a later emission step, so the length of
        // the list is not the number alive and the flag has to be read.
        std::uint32_t n = 0;
        for (const W4dParticle* p = this->firstLiveParticle(); p; p = p->pNext)
            n += p->alive ? 1 : 0;
        return n;
    }
};

// Fixed ranges (no spread), emission from world time 0 for ever.
void configure(W4dPhysicalParticleEmitter& emitter, std::uint32_t emits, double lifetime, float pulse,
               std::uint32_t particles, const RenColour& start = RenColour(1, 0, 0),
               const RenColour& end = RenColour(1, 0, 0))
{
    // The values are set first and makeParticles() comes last, because the pool is made from them.
    // What is not set here, such as force, placement, growth or spin, a test sets before it calls
    // this.
    emitter.startTime(0.0);
    emitter.mass(1.0f);
    emitter.speed(1.0f, 0.0f);
    emitter.width(0.5f, 0.0f);
    emitter.length(0.5f, 0.0f);
    emitter.lifetime(lifetime, 0.0);
    // With a spread of 0 a pulse throws exactly this many particles; with a pulse of 0 it is the
    // number per second.
    emitter.emitsCentre(emits);
    emitter.emitsSpread(0);
    emitter.pulse(pulse);
    emitter.nParticles(particles);
    emitter.emissionEnd(1e9);
    emitter.startColour(start);
    emitter.endColour(end);
    emitter.textures(ctl_vector<RenTexture>());
    emitter.makeBoundingVolume();
    emitter.makeParticles(MexTransform3d());
}

// World time lives in the one W4dManager instance and outlasts a test, so it is put back to 0
// before each test, and now() then moves it by hand. Nothing runs between two calls of now().
class W4dEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override { W4dManager::instance().setTime(0.0); }
    static void now(double seconds) { W4dManager::instance().setTime(seconds); }
};

class W4dParticleSceneTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The scene is made first and the time reset after it, so the test starts at 0 whatever
        // the base set-up did.
        SceneTest::SetUp();
        W4dManager::instance().setTime(0.0);
    }
};
} // namespace

TEST(W4dEmitterData, TheCountRuleAndTheSetters)
{
    W4dEmitterData defaults;
    EXPECT_EQ(defaults.nParticles(), 21u);

    struct Case
    {
        std::uint32_t a, b;
        float lifetime, pulse;
        std::uint32_t count;
    };
    // The count is the larger rate times the lifetime: 8 x 2 = 16. A pulse of 0.5 s fits more
    // bursts into a life, 10 x 2 / 0.5 = 40. The long pulse of 5 s does not divide the count down
    // to 4; it stays at 10 x 2 = 20.
    for (const Case& c : {Case{3, 8, 2.0f, 0.0f, 16}, Case{10, 10, 2.0f, 0.5f, 40}, Case{10, 10, 2.0f, 5.0f, 20}})
    {
        W4dEmitterData data;
        data.emits(c.a, c.b);
        data.lifetime(c.lifetime, c.lifetime);
        data.pulse(c.pulse);
        EXPECT_EQ(data.nParticles(), c.count) << c.a << " " << c.b << " pulse " << c.pulse;
    }
    W4dEmitterData ranged;
    ranged.emits(3, 8);
    // The middle of 3 and 8 is 5.5, kept as the whole number 5. The spread is 3, so that 5 + 3
    // still reaches the upper limit of 8.
    EXPECT_EQ(ranged.emitsCentre(), 5u);
    EXPECT_EQ(ranged.emitsSpread(), 3u);

    // A time below a year stops the rule: the count stays.
    W4dEmitterData timed;
    timed.time(4.0);
    timed.emits(100, 100);
    EXPECT_EQ(timed.nParticles(), 21u);

    W4dEmitterData angled;
    angled.yaw(-30.0f, 30.0f);
    EXPECT_FLOAT_EQ(angled.yawCentre(), 0.0f);
    // Angles are given in degrees and kept in radians: half of the 60 degree range is 30 degrees,
    // or 0.5236.
    EXPECT_NEAR(angled.yawSpread(), 0.5236f, 1e-4f);
    angled.mass(2.0f);
    angled.acceleration(MexVec3(0, 0, -9.8f));
    // The acceleration is turned into a force with the mass set at that moment, 2 x -9.8 = -19.6.
    // A later change of mass leaves the force alone, so the mass has to be set before the
    // acceleration.
    EXPECT_FLOAT_EQ(angled.force().z(), -19.6f);
    angled.mass(4.0f);
    EXPECT_FLOAT_EQ(angled.force().z(), -19.6f);
}

TEST(W4dEmitterData, CountsAboveTenThousandAreCutWithAWarning)
{
    // The counter belongs to a shared instance that other tests may have raised, so only the
    // difference is checked: one warning for each of the two data objects.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    W4dEmitterData data;
    data.particles(20000);
    EXPECT_EQ(data.nParticles(), 10000u);
    W4dEmitterData rated;
    // The sum of the two limits, 8000000000, does not fit into 32 bits. Added in that width it
    // would wrap to 3705032704 and give a centre of 1852516352, so the exact centre shows that the
    // sum does not overflow.
    rated.emits(4000000000u, 4000000000u);
    EXPECT_EQ(rated.emitsCentre(), 4000000000u);
    EXPECT_EQ(rated.nParticles(), 10000u);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 2);
}

TEST(W4dEmitterData, RootsMakeTheirFramesAndLoop)
{
    W4dEmitterData data;
    data.root("smoke_a", 1, 12, 1, false);
    ASSERT_EQ(data.textures().size(), 12u);
    // Three frames, 8 to 10, taken twice make 6 textures. They replace the 12 from the call
    // before; otherwise there would be 18. The last argument turns bilinear filtering off when
    // true, as the two checks on isBilinear() show.
    data.root("spark", 8, 10, 2, true);
    ASSERT_EQ(data.textures().size(), 6u);
    EXPECT_FALSE(data.textures()[0].isBilinear());
    data.texture("flame.tga", false);
    ASSERT_EQ(data.textures().size(), 1u);
    EXPECT_TRUE(data.textures()[0].isBilinear());
}

TEST_F(W4dEmitterTest, ApplyingHangsAnEmitterOnAChildDeletedWhenTheLastParticleDied)
{
    W4dEntity root(nullptr, MexTransform3d());
    W4dEntity* pModel = new W4dEntity(&root, at(5, 0, 0));
    W4dEmitterData data;
    data.time(2.0);
    data.lifetime(1.0f, 2.0f);
    data.particles(12);
    // The duration is the emission time of 2 s plus the longest lifetime of 2 s. Starting at 10
    // and running 3 times, the effect ends at 10 + 3 x 4 = 22, which is why the times below lie
    // just before and just after 22.
    data.apply(pModel, 10.0, 3, 7);
    W4dEntity* pHolder = pModel->pFirstChild();
    ASSERT_NE(pHolder, nullptr);
    ASSERT_TRUE(pHolder->hasPhysicalObject());
    auto* pEmitter = dynamic_cast<W4dTTFEmitter*>(pHolder->physicalObject());
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_EQ(pEmitter->nParticles(), 12u);
    EXPECT_EQ(pEmitter->particleMesh().nTTFs(), 12u);
    EXPECT_DOUBLE_EQ(data.duration(), 4.0);
    now(21.9);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(pModel->pFirstChild(), pHolder);
    now(22.1);
    W4dDeletionQueue::instance().update();
    // The holder is gone; its particles in flight finish on an entity of their own.
    W4dEntity* pKept = pModel->pFirstChild();
    ASSERT_NE(pKept, nullptr);
    // It is the same emitter object, moved and not copied, so the particles in flight go on
    // without a break.
    EXPECT_EQ(pKept->physicalObject(), pEmitter);
    EXPECT_TRUE(pKept->isQueuedForDeletion());
    // The holder went at 22.1 and the longest lifetime is 2 s, so the entity that kept the emitter
    // is due at 24.1.
    now(24.2);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(pModel->pFirstChild(), nullptr) << "gone the longest lifetime later";

    // An effect without end stays; a spin emitter without speed and a massless one are not made.
    W4dEntity* pOther = new W4dEntity(&root, at(0, 5, 0));
    // The queue is shared by the whole program, so its size is compared with what it was before
    // the endless effect was applied.
    const std::size_t queued = W4dDeletionQueue::instance().size();
    W4dEmitterData forEver;
    forEver.apply(pOther, 0.0, 1, 0);
    EXPECT_NE(pOther->pFirstChild(), nullptr);
    EXPECT_EQ(W4dDeletionQueue::instance().size(), queued);
    W4dEntity* pBare = new W4dEntity(&root, at(0, 0, 5));
    W4dEmitterData still;
    still.emitterType(W4dEmitterData::STF);
    still.speed(0.0f, 0.0f);
    still.apply(pBare, 0.0, 1, 0);
    W4dEmitterData massless;
    // The mass is a divisor when the particles are moved, so an emitter without any is refused,
    // and the entity gets no child.
    massless.mass(0.0f);
    massless.apply(pBare, 0.0, 1, 0);
    EXPECT_EQ(pBare->pFirstChild(), nullptr);
}

TEST_F(W4dEmitterTest, PulsesBurstWhenThePulseHasPassed)
{
    W4dEmitterData data;
    data.emits(10, 10);
    data.lifetime(2.0f, 2.0f);
    data.pulse(0.5f);
    ASSERT_EQ(data.nParticles(), 40u);
    Probe<W4dTTFEmitter> emitter;
    configure(emitter, 10, 2.0, 0.5f, data.nParticles());
    // Bursts come at 0, 0.6, 1.2 and 1.8. At 0.3 the pulse of 0.5 s has not passed yet, so nothing
    // is thrown. Four bursts of 10 fill the pool of 40.
    for (double t : {0.0, 0.3, 0.6, 1.2, 1.8})
    {
        now(t);
        emitter.emissionStep(MexTransform3d());
        emitter.positionAll();
    }
    EXPECT_EQ(emitter.nLiveParticles(), 40u);
    EXPECT_EQ(emitter.countAlive(), 40u);
    // The first burst has died and is thrown again.
    now(2.4);
    // At 2.4 the burst of time 0 is past its 2 s, while the one of 0.6 is only 1.8 s old: 30
    // remain. Marking the dead has to come before the emission step, which then has 10 free places
    // for the next burst.
    emitter.positionAll();
    EXPECT_EQ(emitter.countAlive(), 30u);
    emitter.emissionStep(MexTransform3d());
    EXPECT_EQ(emitter.nLiveParticles(), 40u);
}

TEST_F(W4dEmitterTest, ContinuousEmissionLetsTimeAccumulate)
{
    Probe<W4dTTFEmitter> emitter;
    configure(emitter, 4, 10.0, 0.0f, 20);
    // At 4 particles a second these steps amount to 0.4 and 0.8 of a particle. The time of the
    // last emission must not move while nothing is thrown, or steps this short would add up to
    // nothing for ever; at 0.3 s the sum is 1.2 and one particle appears.
    for (double t : {0.1, 0.2})
    {
        now(t);
        emitter.emissionStep(MexTransform3d());
        EXPECT_EQ(emitter.nLiveParticles(), 0u) << t;
    }
    now(0.30000001);
    emitter.emissionStep(MexTransform3d());
    EXPECT_EQ(emitter.nLiveParticles(), 1u);
    EXPECT_DOUBLE_EQ(emitter.lastEmission(), 0.30000001);
}

TEST_F(W4dEmitterTest, ParticlesMoveInClosedFormAndGrow)
{
    Probe<W4dTTFEmitter> emitter;
    emitter.force(MexVec3(0, 0, -2.0f));
    emitter.placement(MexTransform3d(MexPoint3d(0, 1, 0)));
    ctl_pvector<W4dParticleGrowthFactor> factors;
    factors.push_back(new W4dParticleGrowthFactor(50.0f, 2.0f));
    emitter.growthFactors(factors);
    // The factors are deleted before the first growth() call, so this works only because the
    // emitter keeps copies of its own.
    delete factors[0];
    configure(emitter, 1, 4.0, 1.0f, 1);
    now(1.0);
    // The placement of (0, 1, 0) and this transform add up, so the particle starts at (10, 1, 0).
    const MexTransform3d global(MexPoint3d(10, 0, 0));
    emitter.emissionStep(global);
    ASSERT_EQ(emitter.nLiveParticles(), 1u);
    W4dParticle& particle = *const_cast<W4dParticle*>(emitter.firstLiveParticle());
    now(3.0);
    MexPoint3d where;
    emitter.position(particle, where);
    // Speed 1 along local z; the acceleration is the force over mass, width and length.
    EXPECT_NEAR(where.x(), 10.0f, 1e-4f);
    EXPECT_NEAR(where.y(), 1.0f, 1e-4f);
    // The particle is 2 s old. The area of 0.5 x 0.5 = 0.25 makes the acceleration -2 / 0.25 = -8,
    // so z is 2 + 0.5 x -8 x 4 = -14. The place is worked out from the age alone, so the number of
    // steps between does not matter.
    EXPECT_NEAR(where.z(), 2.0f + 0.5f * (-2.0f / 0.25f) * 4.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(particle.lifePercent, 50.0);
    // Growth runs from 1 at birth to the factor 2 at 50 percent of life, so halfway there it is
    // 1.5. After the last factor it holds that value.
    EXPECT_FLOAT_EQ(emitter.growth(25.0), 1.5f);
    EXPECT_FLOAT_EQ(emitter.growth(75.0), 2.0f);
    now(5.0);
    emitter.position(particle, where);
    EXPECT_TRUE(particle.alive) << "alive at exactly its lifetime";
    now(5.01);
    emitter.position(particle, where);
    EXPECT_FALSE(particle.alive);
}

TEST_F(W4dEmitterTest, TheDetailLevelScalesCountsRatesAndPulses)
{
    struct Case
    {
        int level;
        std::uint32_t count, expected;
    };
    // Level 2 leaves counts as they are and level 1 takes 8 down to 6. On level 0 a count of 1
    // stays 1, so an emitter does not end up with an empty pool.
    for (const Case& c : {Case{0, 3, 1}, Case{0, 1, 1}, Case{1, 8, 6}, Case{2, 8, 8}})
    {
        W4dPhysicalParticleEmitter::detailLevel(c.level);
        W4dTTFEmitter emitter;
        emitter.nParticles(c.count);
        EXPECT_EQ(emitter.nParticles(), c.expected) << "level " << c.level << " count " << c.count;
    }
    // The level is static and applies when a value is set: on level 1 the pulse of 2 s is stored
    // as 2.5 s.
    W4dPhysicalParticleEmitter::detailLevel(1);
    Probe<W4dTTFEmitter> pulsed;
    configure(pulsed, 1, 10.0, 2.0f, 5);
    // Going back to level 2 does not undo the stored pulse, as the checks at 2.4 and 2.6 show. It
    // also keeps the lower level from reaching later tests, since the setting is shared by the
    // emitters.
    W4dPhysicalParticleEmitter::detailLevel(2);
    pulsed.emissionStep(MexTransform3d());
    EXPECT_EQ(pulsed.nLiveParticles(), 1u);
    now(2.4);
    pulsed.emissionStep(MexTransform3d());
    EXPECT_EQ(pulsed.nLiveParticles(), 1u) << "2.4 s is within the 2.5 s pulse";
    now(2.6);
    pulsed.emissionStep(MexTransform3d());
    EXPECT_EQ(pulsed.nLiveParticles(), 2u);
}

TEST_F(W4dEmitterTest, EmissionAndMotionAllocateNothingOnceThePoolIsMade)
{
    Probe<W4dSTFEmitter> emitter;
    emitter.spinRadius(1.0f, 0.0f);
    emitter.spinSpeed(1.0f, 0.0f);
    configure(emitter, 3, 0.5, 0.0f, 200);
    Probe<W4dTTFEmitter> plain;
    configure(plain, 50, 0.5, 0.1f, 200);
    // One step of the spin emitter runs outside the arena, so what a first use may set up is not
    // counted.
    now(0.05);
    emitter.emissionStep(MexTransform3d());
    emitter.positionAll();
    BaseAllocationArena arena(4096, 4096);
    // The 100 steps cover about 5 s, or ten lifetimes of 0.5 s, so places in the pools are reused
    // many times over.
    for (int i = 0; i < 100; ++i)
    {
        now(0.1 + i * 0.05);
        // The arena is in force around the four emitter calls only, so a block found in it
        // afterwards must come from them.
        baseSetAllocationArena(&arena);
        emitter.emissionStep(MexTransform3d());
        emitter.positionAll();
        plain.emissionStep(MexTransform3d());
        plain.positionAll();
        baseSetAllocationArena(nullptr);
    }
    EXPECT_EQ(arena.blocksInUse(), 0u);
    // Guards against an empty success: emitters that throw nothing would allocate nothing either.
    EXPECT_GT(emitter.nLiveParticles(), 0u);
    EXPECT_GT(plain.nLiveParticles(), 0u);
}

TEST_F(W4dEmitterTest, AnEmitterWhoseEntityDiesStopsAndOutlivesItByTheLongestLifetime)
{
    Probe<W4dTTFEmitter> emitter;
    emitter.lifetime(1.5, 0.5);
    // Asked before the start and end of emission are set, the emitter has nothing to wait for and
    // answers 0.
    EXPECT_DOUBLE_EQ(emitter.remainingLifeAfterDeath(), 0.0) << "no emission time yet";
    configure(emitter, 5, 1.5, 0.0f, 10);
    // configure() set the spread to 0, so it is given again: the longest lifetime is then 1.5 +
    // 0.5 = 2.
    emitter.lifetime(1.5, 0.5);
    // This call is more than a question: it also ends the emission. At 5 a second the step at 1.0
    // would otherwise have thrown particles, but the list stays empty.
    EXPECT_DOUBLE_EQ(emitter.remainingLifeAfterDeath(), 2.0);
    now(1.0);
    emitter.emissionStep(MexTransform3d());
    EXPECT_EQ(emitter.nLiveParticles(), 0u);
}

TEST(W4dParticleMaterialRamp, StepsOfColourAndTexture)
{
    ctl_vector<RenTexture> textures;
    textures.push_back(RenTexManager::instance().createTexture("ramp0.tga"));
    textures.push_back(RenTexManager::instance().createTexture("ramp1.tga"));
    const RenColour start(0, 0, 0, 1);
    const RenColour end(0.8f, 0.4f, 0, 0);
    const RenColour middle(0.4f, 0.2f, 0, 0.5f);
    // Two textures give 6 steps, three for each texture. The middle colour lies exactly between
    // start and end, so the ramp is a straight line.
    W4dParticleMaterialRamp ramp(W4dParticleMaterialRamp::countFor(2), textures, 1.0, start, end, middle, true);
    ASSERT_EQ(ramp.count(), 6u);
    const int texture[6] = {0, 0, 0, 1, 1, 1};
    // The first and last steps have the pure start and end colours. The four between them lie in
    // the middle of equal quarters, at 0.125, 0.375, 0.625 and 0.875 of the way, so the second is
    // 0.125 x 0.8 = 0.1.
    const float red[6] = {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.8f};
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        const RenMaterial& m = ramp.materialAt(i);
        EXPECT_EQ(m.texture(), textures[texture[i]]) << i;
        EXPECT_NEAR(m.emissive().r(), red[i], 1e-5f) << i;
        // The colour goes to the emissive part, with an alpha of 1, while the diffuse part stays
        // black and carries the fading alpha: for step 3 that is 1 - 0.625 = 0.375.
        EXPECT_FLOAT_EQ(m.emissive().alpha(), 1.0f);
        EXPECT_NEAR(m.diffuse().r(), 0.0f, 1e-6f);
    }
    EXPECT_NEAR(ramp.materialAt(3).diffuse().alpha(), 0.375f, 1e-5f);
    // 100 percent would lead to step 6, one past the end, and is held at 5. For 16.7 percent,
    // 0.167 x 6 = 1.002 gives step 1.
    EXPECT_EQ(&ramp.material(100.0), &ramp.materialAt(5));
    EXPECT_EQ(&ramp.material(16.7), &ramp.materialAt(1));

    W4dParticleMaterialRamp plain(W4dParticleMaterialRamp::countFor(0), 1.0, start, end, middle, false);
    EXPECT_EQ(plain.count(), 10u);
    EXPECT_TRUE(plain.materialAt(9).texture().isNull());
    // Apart from no texture at all, which gets 10 steps, the count is a multiple of the number of
    // textures, so that they share the ramp equally: 4 textures get 3 steps each, 7 get 2 and 9
    // get 1.
    const std::uint32_t counts[] = {10, 10, 6, 9, 12, 10, 12, 14, 8, 9};
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(W4dParticleMaterialRamp::countFor(n), counts[n]) << n << " textures";
}

TEST_F(W4dParticleSceneTest, ParticlesGlowInTheirRampColourInFrontOfTheCamera)
{
    W4dEntity* pModel = new W4dEntity(pRoot_, at(10, 0, 0));
    W4dEmitterData data;
    data.colour(RenColour(1, 0, 0), RenColour(1, 0, 0), RenColour(0, 0, 0));
    data.emits(40, 40);
    data.speed(0.0f, 2.0f);
    data.yaw(-90.0f, 90.0f);
    data.size(1.5f, 1.5f);
    data.lifetime(50.0f, 50.0f);
    data.apply(pModel, 1.0, 1, 0);
    W4dManager::instance().setTime(0.5);
    // The effect starts at 1.0, so at 0.5 the frame is still wholly black.
    EXPECT_EQ(count(frame(), 0, 0, 0), WIDTH * HEIGHT) << "nothing is emitted before the start";
    W4dManager::instance().setTime(2.0);
    // Drawing the frame also drives the emission. The two limits show that the particles appear in
    // pure red and do not fill the screen.
    const int red = count(frame(), 255, 0, 0);
    EXPECT_GT(red, 20);
    EXPECT_LT(red, WIDTH * HEIGHT / 2);
}

TEST_F(W4dParticleSceneTest, DistanceThinsThePerspectiveViewOnly)
{
    W4dEntity* pModel = new W4dEntity(pRoot_, at(150, 0, 0));
    auto* pEmitter = new Probe<W4dTTFEmitter>();
    configure(*pEmitter, 60, 100.0, 1.0f, 60);
    pModel->physicalObject(pEmitter);
    frame();
    ASSERT_EQ(pEmitter->nLiveParticles(), 60u);
    const RenMesh& mesh = pEmitter->particleMesh();
    for (const W4dParticle* p = pEmitter->firstLiveParticle(); p; p = p->pNext)
    {
        // At 150 units half of each group of 30 polygons is dropped, picked by index, so 30 of the
        // 60 remain. The dropped particles are marked dead and hidden but are still in the list,
        // which is why the loop meets them.
        const bool kept = p->polygonIndex % 30 < 15;
        EXPECT_EQ(p->alive, kept) << p->polygonIndex;
        EXPECT_EQ(mesh.ttf(p->polygonIndex).isVisible(), kept) << p->polygonIndex;
    }

    auto* pOrtho = new W4dOrthographicCamera(pManager_, pRoot_, MexTransform3d());
    pScene_->camera(pOrtho);
    // The pulse of 1 s has passed since the burst at 0, so the 30 free places are filled again in
    // this frame, and the orthographic view drops none.
    W4dManager::instance().setTime(1.5);
    frame();
    EXPECT_EQ(pEmitter->countAlive(), 60u) << "the thinned particles are thrown again and all shown";
    for (const W4dParticle* p = pEmitter->firstLiveParticle(); p; p = p->pNext)
        EXPECT_TRUE(mesh.ttf(p->polygonIndex).isVisible());
    // The fixture's own camera goes back in, so the scene does not end the test on the
    // orthographic one.
    pScene_->camera(pCamera_);
}

TEST_F(W4dParticleSceneTest, SpinPolygonsVanishWhenTheirColourFadesAndSquaresDoNot)
{
    W4dEntity* pSpin = new W4dEntity(pRoot_, at(10, -1, 0));
    auto* pStf = new Probe<W4dSTFEmitter>();
    // The alpha falls from 1 to 0 over the 10 s lifetime while the colour stays green. With a
    // pulse of 100 s there is a single burst, so a particle that vanishes is not replaced.
    configure(*pStf, 1, 10.0, 100.0f, 1, RenColour(0, 1, 0, 1), RenColour(0, 1, 0, 0));
    pSpin->physicalObject(pStf);
    W4dEntity* pFlat = new W4dEntity(pRoot_, at(10, 1, 0));
    auto* pTtf = new Probe<W4dTTFEmitter>();
    configure(*pTtf, 1, 10.0, 100.0f, 1, RenColour(0, 1, 0, 1), RenColour(0, 1, 0, 0));
    pFlat->physicalObject(pTtf);
    frame();
    EXPECT_GT(count(frame(), 0, 255, 0), 0);
    // At 97 percent of life the ramp of 10 untextured steps is at its last one, whose alpha is 0.
    // The spin particle dies there, before its lifetime is over; the square one lives on and stays
    // visible.
    W4dManager::instance().setTime(9.7);
    frame();
    EXPECT_EQ(pStf->countAlive(), 0u);
    EXPECT_FALSE(pStf->particleMesh().stf(0).isVisible());
    EXPECT_EQ(pTtf->countAlive(), 1u);
    EXPECT_TRUE(pTtf->particleMesh().ttf(0).isVisible());
}

TEST_F(W4dParticleSceneTest, CopiesAndStoredFormsKeepTheParametersAndMakeTheirOwnPool)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntity root(nullptr, MexTransform3d());
    W4dEntity* pModel = new W4dEntity(&root, at(10, 0, 0));
    W4dEmitterData data;
    data.emitterType(W4dEmitterData::STF);
    data.emits(3, 8);
    data.lifetime(2.0f, 2.0f);
    data.apply(pModel, 0.0, 1, 0);
    W4dEntity* pHolder = pModel->pFirstChild();
    ASSERT_NE(pHolder, nullptr);
    auto* pEmitter = static_cast<W4dPhysicalParticleEmitter*>(pHolder->physicalObject());

    // The copy takes the parameters, 8 x 2 = 16 particles among them, but not the particles in
    // flight: it has a mesh of its own and starts with none alive.
    W4dEntity copy(*pHolder, &root, MexTransform3d());
    auto* pCopy = dynamic_cast<W4dSTFEmitter*>(copy.physicalObject());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->nParticles(), 16u);
    EXPECT_EQ(pCopy->particleMesh().nSTFs(), 16u);
    EXPECT_EQ(pCopy->nLiveParticles(), 0u);
    EXPECT_NE(&pCopy->particleMesh(), &pEmitter->particleMesh());

    std::ostringstream target(std::ios::binary);
    {
        // The writer goes out of scope before the bytes are taken from the target, so whatever it
        // does at its end is already done.
        PerOstream out(target);
        // Written and read through the base class, so the dynamic_cast further down shows that the
        // stored form keeps the actual class.
        const W4dAnimationData* pData = &data;
        out << pData << &root;
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    W4dAnimationData* pReadData = nullptr;
    W4dEntity* pRead = nullptr;
    in >> pReadData >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    auto* pEmitterData = dynamic_cast<W4dEmitterData*>(pReadData);
    ASSERT_NE(pEmitterData, nullptr);
    EXPECT_EQ(pEmitterData->nParticles(), 16u);
    EXPECT_EQ(pEmitterData->emitsCentre(), 5u);
    EXPECT_EQ(pEmitterData->emitterType(), W4dEmitterData::STF);
    ASSERT_TRUE(pRead);
    // Children come newest first: the copy, then the model with its emitter.
    W4dEntity* pReadModel = pRead->pFirstChild();
    // The copied holder has no children, so the loop passes over it and stops at the model, whose
    // child carries the emitter.
    while (pReadModel && !pReadModel->pFirstChild())
        pReadModel = pReadModel->pNextSibling();
    ASSERT_TRUE(pReadModel && pReadModel->pFirstChild()->hasPhysicalObject());
    auto* pReadEmitter = dynamic_cast<W4dSTFEmitter*>(pReadModel->pFirstChild()->physicalObject());
    ASSERT_NE(pReadEmitter, nullptr);
    EXPECT_EQ(pReadEmitter->nParticles(), 16u);
    // No textures were given, so the ramp has the 10 steps of the untextured case.
    EXPECT_EQ(pReadEmitter->nRampMaterials(), 10u);
    EXPECT_EQ(pReadEmitter->particleMesh().nSTFs(), 0u) << "the stored polygons are not drawn";
    // The pool is made again, into a mesh of its own, at the first draw.
    pRead->attachTo(pRoot_);
    // Drawing is what makes the pool, so the tree that was read had to be put under the scene's
    // root first.
    frame();
    EXPECT_EQ(pReadEmitter->particleMesh().nSTFs(), 16u);
    // The data belongs to no entity and is deleted here, while the tree that was read now hangs
    // under the scene's root and is left to it.
    delete pReadData;
}
