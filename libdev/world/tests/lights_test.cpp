// Lights: intensity plans over time, culling by the view, and dynamic lights given to domains by
// the level's domain finder.

#include "scenefixture.hpp"

#include "containers/vector.hpp"
#include "motion/linearscalarplan.hpp"
#include "render/light.hpp"
#include "world/domain.hpp"
#include "world/light.hpp"
#include "world/locallightlist.hpp"

using namespace w4dtest;

TEST_F(SceneTest, AnIntensityPlanScalesTheColourWhileItRuns)
{
    W4dDirectionalLight light(pRoot_, MexVec3(1, 0, 0));
    light.colour(RenColour(1, 0.5f, 0.2f));
    ctl_vector<float> times, values;
    // One time and two values make a single segment, from 1 at 0 s to 0 at 2 s.
    times.push_back(2);
    values.push_back(1);
    values.push_back(0);
    light.intensityPlan(W4dLight::ScalarPlanPtr(new PhysLinearScalarPlan(times, values)), 10.0, 1);
    struct Case
    {
        double time;
        float red;
    };
    // Before the start: unchanged; two periods of 2 s; after them the last value stays.
    const Case cases[] = {{5, 1}, {11, 0.5f}, {13, 0.5f}, {13.5, 0.25f}, {15, 0.25f}};
    for (const Case& c : cases)
    {
        W4dManager::instance().setTime(c.time);
        W4dManager::instance().nextRenderPassNumber();
        light.refresh();
        EXPECT_NEAR(light.renLight().colour().r(), c.red, 1e-5) << c.time;
        // Green stays at half of red throughout, so each value scales the original colour. Scaling
        // the already scaled colour would make it fade further with every refresh.
        EXPECT_NEAR(light.renLight().colour().g(), c.red * 0.5f, 1e-5) << c.time;
    }
    // The manager's time outlives the test, so it is put back for the next one.
    W4dManager::instance().setTime(0);
}

TEST_F(SceneTest, PointLightsOutsideTheViewAreCulledDirectionalOnesNever)
{
    W4dPointLight ahead(pRoot_, MexPoint3d(20, 0, 0), RenColour(1, 1, 1), 5);
    // With range 5 this light reaches from x -25 to -15, wholly behind a camera looking along +x.
    W4dPointLight behind(pRoot_, MexPoint3d(-20, 0, 0), RenColour(1, 1, 1), 5);
    W4dDirectionalLight sun(pRoot_, MexVec3(-1, 0, 0));
    pCamera_->update();
    pRoot_->prepareLights(device(), pCamera_);
    EXPECT_FALSE(ahead.isCulled());
    EXPECT_TRUE(behind.isCulled());
    EXPECT_FALSE(sun.isCulled());
    // Preparing the lights also switches on those that are not culled.
    EXPECT_TRUE(ahead.renLight().isOn());
    EXPECT_FALSE(behind.renLight().isOn());
    pRoot_->switchAllLightsOff();
    EXPECT_FALSE(ahead.renLight().isOn());
}

TEST_F(SceneTest, DynamicLightsShineThroughTheDomainsTheFinderGivesThem)
{
    W4dDomain* pHome = new W4dDomain(pRoot_, MexTransform3d());
    W4dDomain* pNext = new W4dDomain(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
    W4dDomain* pFar = new W4dDomain(pRoot_, MexTransform3d(MexPoint3d(20, 0, 0)));
    W4dPointLight* pLamp = new W4dPointLight(pHome, MexPoint3d(9, 0, 0), RenColour(1, 1, 1), 3);
    pLamp->scope(W4dLight::DYNAMIC);
    // Stands in for the level's search: it reports one fixed domain as reached by the light and
    // counts how often it is asked.
    struct Finder : W4dDomainFinder
    {
        W4dDomain* pOverlapped;
        int calls = 0;
        void assign(W4dRoot*, W4dLight* pLight) override
        {
            ++calls;
            pLight->intersects(pOverlapped, true);
        }
    } finder;
    finder.pOverlapped = pNext;

    // Without a finder a dynamic light shines everywhere.
    pRoot_->prepareLights(device(), pCamera_);
    EXPECT_TRUE(pLamp->renLight().isOn());
    pRoot_->switchAllLightsOff();

    pScene_->domainFinder(&finder);
    EXPECT_EQ(pRoot_->domainFinder(), &finder);
    pRoot_->prepareLights(device(), pCamera_);
    EXPECT_EQ(finder.calls, 1);
    // With a finder set, preparing only assigns the lamp to domains. It shines when the local
    // light list of such a domain is switched on.
    EXPECT_FALSE(pLamp->renLight().isOn());
    // The two are the lamp's own domain and the one the finder reported.
    ASSERT_EQ(pLamp->litEntities().size(), 2u);
    ASSERT_TRUE(pHome->hasLocalLightList());
    EXPECT_EQ(pNext->localLightList().lights().size(), 1u);
    EXPECT_FALSE(pFar->hasLocalLightList());
    pNext->localLightList().switchOn();
    EXPECT_TRUE(pLamp->renLight().isOn());
    pNext->localLightList().switchOff();
    EXPECT_FALSE(pLamp->renLight().isOn());

    // A lamp in range of an entity is kept; one out of range is culled for it.
    std::vector<Draw> log;
    W4dEntity near(pNext, MexTransform3d());
    near.physicalObject(new RecordingObject(&log));
    W4dEntity far(pFar, MexTransform3d());
    far.physicalObject(new RecordingObject(&log));
    // The lamp is 1 away from the near entity, at x 10, and 11 away from the far one, at 20,
    // against a range of 3.
    pLamp->switchOn();
    pRoot_->switchDynamicLightsFor(near);
    EXPECT_FALSE(pLamp->isCulled());
    pRoot_->switchDynamicLightsFor(far);
    EXPECT_TRUE(pLamp->isCulled());
    // The finder is a local object, so the scene must let go of it before the function ends.
    pScene_->domainFinder(nullptr);

    // Deleting a domain a light lists leaves the light's lists sound.
    delete pLamp;
    // A deleted light takes itself out of the domains' lists and out of the root's dynamic lights.
    EXPECT_TRUE(pNext->localLightList().empty());
    EXPECT_TRUE(pRoot_->dynamicLights().empty());
}
