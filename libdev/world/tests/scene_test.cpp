// Scenes drawn headless through the renderer and read back: levels of detail, domains and
// portals, the deferred order, lighting around entities, and the scene's camera modes.

#include "scenefixture.hpp"

#include "maths/eulerangles.hpp"
#include "maths/quad3d.hpp"
#include "maths/radians.hpp"
#include "render/light.hpp"
#include "world/viewvolume.hpp"
#include "world/domain.hpp"
#include "world/portal.hpp"
#include "world/impl/sceneimpl.hpp"
#include "world/light.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace w4dtest;

TEST_F(SceneTest, LevelsOfDetailBySquaredDistance)
{
    ctl_vector<RenMeshInstance*> instances;
    instances.push_back(new RenFixedMeshInstance(cube(6, glowing(RenColour(1, 0, 0)))));
    instances.push_back(new RenFixedMeshInstance(cube(6, glowing(RenColour(0, 1, 0)))));
    ctl_vector<float> distances;
    distances.push_back(10);
    distances.push_back(40);
    W4dEntity* pModel = new W4dEntity(pRoot_, MexTransform3d());
    pModel->physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(instances, distances))));

    struct Case
    {
        float squaredDistance;
        int r, g;
    };
    const Case cases[] = {{99.9f, 255, 0}, {100.0f, 0, 255}, {1599.0f, 0, 255}, {1600.0f, 0, 0}};
    for (const Case& c : cases)
    {
        pModel->localTransform(MexTransform3d(MexPoint3d(std::sqrt(c.squaredDistance), 0, 0)));
        const rentest::Frame f = frame();
        EXPECT_TRUE(rentest::near(f.at(32, 24), c.r, c.g, 0)) << c.squaredDistance << " " << std::hex << f.at(32, 24);
    }
    EXPECT_FLOAT_EQ(pModel->physicalObject()->maxVisibleDistance(), 40.0f);
}

namespace
{
// Three domains in a row along x, ten wide, each holding a cube of its own colour; portals in the
// planes x = 10 and x = 20.
struct Corridor
{
    W4dDomain* pDomains[3];
    W4dPortal* pPortals[2];

    explicit Corridor(W4dRoot* pRoot)
    {
        const RenColour colours[3] = {RenColour(1, 0, 0), RenColour(0, 1, 0), RenColour(0, 0, 1)};
        const float lateral[3] = {-4, 0, 4};
        for (int i = 0; i < 3; ++i)
        {
            pDomains[i] = new W4dDomain(pRoot, MexTransform3d(MexPoint3d(10.0f * float(i), 0, 0)));
            W4dEntity* pCube = new W4dEntity(pDomains[i], MexTransform3d(MexPoint3d(5, lateral[i] * (float(i) + 1), 0)));
            pCube->physicalObject(cubeObject(2, glowing(colours[i])));
        }
        const MexQuad3d quad(MexPoint3d(10, -50, -50), MexPoint3d(10, 50, -50), MexPoint3d(10, 50, 50),
                             MexPoint3d(10, -50, 50));
        for (int i = 0; i < 2; ++i)
            pPortals[i] = pDomains[i]->addPortalTo(pDomains[i + 1], quad, MexTransform3d());
    }
};
} // namespace

TEST_F(SceneTest, PortalPassDrawsTheDomainsSeenThroughOpenPortals)
{
    Corridor corridor(pRoot_);
    EXPECT_EQ(pRoot_->domainCount(), 3u);
    pCamera_->attachTo(corridor.pDomains[0], MexTransform3d());
    pScene_->camera(pCamera_);
    W4dSceneImpl& impl = pScene_->impl();

    rentest::Frame f = frame();
    EXPECT_EQ(impl.domainsTraversed_, 3u);
    EXPECT_EQ(impl.domainsRendered_, 3u);
    EXPECT_GT(count(f, 255, 0, 0), 0);
    EXPECT_GT(count(f, 0, 255, 0), 0);
    EXPECT_GT(count(f, 0, 0, 255), 0);

    // A still camera: the repeat pass draws last frame's domains again, entering none.
    f = frame();
    EXPECT_EQ(impl.domainsTraversed_, 0u);
    EXPECT_EQ(impl.lastFrameDomains().size() + impl.thisFrameDomains().size(), 6u);
    EXPECT_GT(count(f, 0, 0, 255), 0);

    // Facing away: only the camera's own domain.
    pCamera_->localTransform(MexTransform3d(MexEulerAngles(MexRadians(std::numbers::pi_v<float>), 0, 0)));
    f = frame();
    EXPECT_EQ(impl.domainsTraversed_, 1u);
    EXPECT_EQ(count(f, 0, 255, 0) + count(f, 0, 0, 255), 0);

    // Facing along again with the first portal closed from the camera's side only.
    pCamera_->localTransform(MexTransform3d());
    corridor.pPortals[0]->openFrom(corridor.pDomains[0], false);
    f = frame();
    EXPECT_EQ(impl.domainsTraversed_, 1u);
    EXPECT_GT(count(f, 255, 0, 0), 0);
    EXPECT_EQ(count(f, 0, 255, 0) + count(f, 0, 0, 255), 0);
    EXPECT_TRUE(corridor.pPortals[0]->isOpenFrom(corridor.pDomains[1]));

    // Outside every domain the tree pass draws everything visible.
    pCamera_->attachTo(pRoot_, MexTransform3d());
    f = frame();
    EXPECT_EQ(impl.domainsTraversed_, 0u);
    EXPECT_GT(count(f, 0, 0, 255), 0);

    delete corridor.pDomains[1];
    EXPECT_EQ(pRoot_->domainCount(), 2u);
    EXPECT_TRUE(corridor.pDomains[0]->portals().empty());
    EXPECT_TRUE(corridor.pDomains[2]->portals().empty());
}

TEST_F(SceneTest, DeferredEntitiesDrawByExternalIdAndUnlitOnesWithLightingOff)
{
    std::vector<Draw> log;
    const std::uint32_t ids[3] = {3, 0, 7};
    for (std::uint32_t id : ids)
    {
        W4dEntity* pEntity = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
        pEntity->physicalObject(new RecordingObject(&log));
        pEntity->externalId(id);
    }
    W4dEntity* pUnlit = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
    pUnlit->physicalObject(new RecordingObject(&log));
    pUnlit->doNotLight(true);
    // Below an unlit entity everything is drawn at once, whatever its id.
    W4dEntity* pUnlitChild = new W4dEntity(pUnlit, MexTransform3d());
    pUnlitChild->physicalObject(new RecordingObject(&log));
    pUnlitChild->externalId(9);
    // An invisible parent hides its visible children.
    W4dEntity* pHidden = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
    pHidden->visible(false);
    (new W4dEntity(pHidden, MexTransform3d()))->physicalObject(new RecordingObject(&log));
    // Behind the camera: outside the view volume, not drawn; its child in view still is.
    W4dEntity* pBehind = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(-10, 0, 0)));
    pBehind->physicalObject(new RecordingObject(&log));
    W4dEntity* pBack = new W4dEntity(pBehind, MexTransform3d(MexPoint3d(20, 0, 0)));
    pBack->physicalObject(new RecordingObject(&log));

    frame();
    ASSERT_EQ(log.size(), 6u);
    // Immediate draws during the walk, then the deferred ones, largest id first.
    std::vector<std::uint32_t> deferred;
    for (const Draw& draw : log)
    {
        if (draw.pEntity == pUnlit || draw.pEntity == pUnlitChild)
            EXPECT_FALSE(draw.lighting);
        else
            EXPECT_TRUE(draw.lighting);
        EXPECT_NE(draw.pEntity, pBehind);
    }
    for (std::size_t i = log.size() - 2; i < log.size(); ++i)
        deferred.push_back(log[i].externalId);
    EXPECT_EQ(deferred, (std::vector<std::uint32_t>{7, 3}));
    EXPECT_FLOAT_EQ(log.front().squaredDistance, 100.0f);
    EXPECT_TRUE(device().isLightingEnabled());

    // Without view culling everything visible is drawn.
    log.clear();
    pScene_->viewCulling(false);
    pScene_->camera(pCamera_);
    frame();
    EXPECT_EQ(log.size(), 7u);
}

TEST_F(SceneTest, TheDeviceLimitCullsTheLeastImportantLightsAndAllGoOffAfterTheScene)
{
    device().setMaxLights(8);
    std::vector<W4dDirectionalLight*> lights;
    for (int i = 0; i < 10; ++i)
    {
        lights.push_back(new W4dDirectionalLight(pRoot_, MexVec3(1, 0, 0)));
        const float level = 0.05f * float(i + 1);
        lights.back()->colour(RenColour(level, level, level));
    }
    EXPECT_NEAR(W4dDirectionalLight(pRoot_, MexVec3(0, 0, -1)).importance(), 0.9999e10, 1e3);
    lights.front()->colour(RenColour(1, 1, 1));
    ASSERT_EQ(pRoot_->lights().size(), 10u);

    // Which lights shine while the scene draws.
    struct Probe : W4dExtraObject
    {
        std::vector<W4dDirectionalLight*>* pLights;
        std::vector<bool> on;
        void render() override
        {
            for (W4dDirectionalLight* pLight : *pLights)
                on.push_back(pLight->renLight().isOn());
        }
    } probe;
    probe.pLights = &lights;
    pScene_->addExtraObject(&probe);
    frame();
    pScene_->removeExtraObject(&probe);

    // Lights 1 and 2 (the two dimmest) are culled; the brightest, light 0, shines.
    const std::vector<bool> expected = {true, false, false, true, true, true, true, true, true, true};
    EXPECT_EQ(probe.on, expected);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(lights[i]->isCulled(), i == 1 || i == 2) << i;
        EXPECT_FALSE(lights[i]->renLight().isOn()) << i;
    }

    // A limit of 0 culls nothing; a disabled light never shines.
    device().setMaxLights(0);
    lights[5]->disable();
    probe.on.clear();
    pScene_->addExtraObject(&probe);
    frame();
    pScene_->removeExtraObject(&probe);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(probe.on[i], i != 5) << i;
}

TEST_F(SceneTest, LocalLightsShineOnlyWithinTheirSubtrees)
{
    W4dPointLight* pLamp = new W4dPointLight(pRoot_, MexPoint3d(10, 0, 0), RenColour(1, 1, 1), 20);
    pLamp->scope(W4dLight::LOCAL);
    std::vector<Draw> log;
    W4dEntity* pLit = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
    pLit->physicalObject(new RecordingObject(&log));
    W4dEntity* pOther = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0)));
    pOther->physicalObject(new RecordingObject(&log));
    pLamp->addLitEntity(pLit);

    // The lamp's state is read by the visuals' draws through the log of who drew when.
    bool onForLit = false, onForOther = true;
    struct Watch : RecordingObject
    {
        Watch(std::vector<Draw>* pLog, W4dLight* pLight, bool* pOn) : RecordingObject(pLog), pLight_(pLight), pOn_(pOn) {}
        void render(const W4dCamera& camera, float d, W4dEntity& entity) override
        {
            *pOn_ = pLight_->renLight().isOn();
            RecordingObject::render(camera, d, entity);
        }
        W4dLight* pLight_;
        bool* pOn_;
    };
    pLit->clearPhysicalObject();
    pLit->physicalObject(new Watch(&log, pLamp, &onForLit));
    pOther->clearPhysicalObject();
    pOther->physicalObject(new Watch(&log, pLamp, &onForOther));
    frame();
    EXPECT_TRUE(onForLit);
    EXPECT_FALSE(onForOther);
    EXPECT_FALSE(pLamp->renLight().isOn());

    // An invisible light is switched off by the lists that carry it.
    pLamp->visible(false);
    onForLit = true;
    pScene_->camera(pCamera_);
    frame();
    EXPECT_FALSE(onForLit);

    // Deleting the lit entity takes it off the light.
    delete pLit;
    EXPECT_TRUE(pLamp->litEntities().empty());
}

TEST_F(SceneTest, LightsMoveTheirRegistrationWithTheirTree)
{
    W4dRoot other(2);
    W4dEntity* pHolder = new W4dEntity(pRoot_, MexTransform3d());
    W4dPointLight* pLight = new W4dPointLight(pHolder, MexPoint3d(), RenColour(1, 1, 1), 5);
    pLight->scope(W4dLight::DYNAMIC);
    EXPECT_EQ(pRoot_->lights().size(), 1u);
    EXPECT_EQ(pRoot_->dynamicLights().size(), 1u);
    pHolder->attachTo(&other);
    EXPECT_TRUE(pRoot_->lights().empty());
    EXPECT_TRUE(pRoot_->dynamicLights().empty());
    EXPECT_EQ(other.lights().size(), 1u);
    EXPECT_EQ(other.dynamicLights().size(), 1u);

    // Out of any root's tree and back: nothing is registered on the way back.
    W4dEntity loose;
    pHolder->attachTo(&loose);
    EXPECT_TRUE(other.lights().empty());
    pHolder->attachTo(pRoot_);
    EXPECT_TRUE(pRoot_->lights().empty());
    pHolder->attachTo(&other);
    delete pHolder;
}

TEST_F(SceneTest, SwitchCameraDetachesTheViewAndRestoresIt)
{
    // Setting the camera again gives it a new stamp: its view volume is rebuilt at the next render.
    pCamera_->recordStamp();
    pScene_->camera(pCamera_);
    EXPECT_TRUE(pCamera_->hasMoved());
    EXPECT_TRUE(pCamera_->localTransform() == MexTransform3d());

    pCamera_->yonClipDistance(200);
    pCamera_->localTransform(MexTransform3d(MexPoint3d(1, 2, 3)));
    pScene_->switchCamera();
    W4dCamera* pClone = pScene_->pCullingCamera();
    ASSERT_NE(pClone, pCamera_);
    EXPECT_DOUBLE_EQ(pCamera_->yonClipDistance(), 600.0);
    EXPECT_TRUE(pClone->viewVolume().displayOn());

    // While detached the clone culls: what it cannot see is not drawn.
    std::vector<Draw> log;
    W4dEntity* pAside = new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(1, 2, 50)));
    pAside->physicalObject(new RecordingObject(&log));
    pCamera_->localTransform(MexTransform3d(MexEulerAngles(0, MexRadians(-std::numbers::pi_v<float> / 2), 0),
                                            MexPoint3d(1, 2, 3)));
    frame();
    EXPECT_TRUE(log.empty());

    pScene_->switchCamera();
    EXPECT_EQ(pScene_->pCullingCamera(), pCamera_);
    EXPECT_DOUBLE_EQ(pCamera_->yonClipDistance(), 200.0);
    EXPECT_TRUE(pCamera_->localTransform().position() == MexPoint3d(1, 2, 3));
    EXPECT_TRUE(pCamera_->localTransform() == MexTransform3d(MexPoint3d(1, 2, 3)));
}

TEST_F(SceneTest, ScenesRenderInListOrderAndDisabledScenesDrawNothing)
{
    W4dScene second(pRoot_);
    pManager_->addScene(0, &second);
    EXPECT_EQ(pManager_->scenes().front(), &second);
    EXPECT_EQ(pManager_->minTargetFrameRate(), 20.0);
    EXPECT_EQ(pManager_->maxTargetFrameRate(), 30.0);
    EXPECT_FALSE(pManager_->isAdaptive());
    std::vector<Draw> log;
    (new W4dEntity(pRoot_, MexTransform3d(MexPoint3d(10, 0, 0))))->physicalObject(new RecordingObject(&log));
    // The second scene has no camera: it draws nothing.
    frame();
    EXPECT_EQ(log.size(), 1u);
    pScene_->renderEnabled(false);
    frame();
    EXPECT_EQ(log.size(), 1u);
    pManager_->removeScene(&second);
    const std::uint32_t before = W4dManager::instance().frameNumber();
    frame();
    EXPECT_EQ(W4dManager::instance().frameNumber(), before + 1);
}
