// A render pass over 10,000 entities in an 8 by 8 grid of domains joined by portals, seen from
// above by a camera in the first domain: the portal pass (the camera set again each frame) and the
// repeat pass (a still camera), each checking that every entity is drawn exactly once; and, as the
// anchor, a plain loop over the same entities reading each global transform and its squared
// distance to the camera and handing it to its visual. The visuals only count their draws, so the
// pass's own work is measured. A 64 by 48 headless device; settings in a temporary folder.

#include "../render/benchdevice.hpp"

#include "maths/eulerangles.hpp"
#include "maths/quad3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/device.hpp"
#include "render/materialvec.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr int SIDE = 8;
constexpr int ENTITIES = 10000;
constexpr float CELL = 10.0f;

std::uint64_t draws = 0;

class CountingObject : public W4dPhysicalObject
{
public:
    CountingObject() : W4dPhysicalObject(0, true)
    {
        volume_.setBox(MexAlignedBox3d(-0.2f, -0.2f, -0.2f, 0.2f, 0.2f, 0.2f));
        volume_.setSphere(MexSphere3d(MexPoint3d(0, 0, 0), 0.35f));
    }
    W4dPhysicalObject* clone(W4dEntity*) const override { return new CountingObject(); }
    std::uint32_t nLevels() const override { return 1; }
    void overrideMaterials(std::uint32_t, const CtlCountedPtr<RenMaterialVec>&) override {}
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t) const override { return {}; }
    float maxVisibleDistance() const override { return 1e6f; }
    Kind kind() const override { return MESH_OBJECT; }
    void boundingVolume(RenBoundingVolume*) override {}
    const RenBoundingVolume& boundingVolume() const override { return volume_; }
    bool updateBoundingVolume() override { return true; }
    void render(const W4dCamera&, float squaredDistance, W4dEntity&) override
    {
        ++draws;
        benchmark::DoNotOptimize(squaredDistance);
    }
    void renderAtLevel(const W4dCamera&, std::uint32_t, W4dEntity&) override { ++draws; }
    bool levelForDistance(float, std::uint32_t& level) const override
    {
        level = 0;
        return true;
    }
    const char* perMostDerivedClassName() const override { return "CountingObject"; }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override {}

private:
    RenBasicBoundingVolume volume_;
};

struct World
{
    W4dSceneManager* pManager;
    W4dRoot* pRoot;
    W4dScene* pScene;
    W4dPerspectiveCamera* pCamera;
    std::vector<W4dEntity*> entities;

    World()
    {
        pManager = new W4dSceneManager(makeBenchDevice("vl2-world-bench", 64, 48).release());
        W4dManager::instance().sceneManager(pManager);
        pRoot = new W4dRoot(1);
        W4dDomain* domains[SIDE][SIDE];
        for (int i = 0; i < SIDE; ++i)
            for (int j = 0; j < SIDE; ++j)
                domains[i][j] = new W4dDomain(pRoot, MexTransform3d(MexPoint3d(CELL * float(i), CELL * float(j), 0)));
        // Walls between neighbours, in the first domain's frame.
        const MexQuad3d alongY(MexPoint3d(CELL, 0, 0), MexPoint3d(CELL, CELL, 0), MexPoint3d(CELL, CELL, CELL),
                               MexPoint3d(CELL, 0, CELL));
        const MexQuad3d alongX(MexPoint3d(0, CELL, 0), MexPoint3d(CELL, CELL, 0), MexPoint3d(CELL, CELL, CELL),
                               MexPoint3d(0, CELL, CELL));
        for (int i = 0; i < SIDE; ++i)
            for (int j = 0; j < SIDE; ++j)
            {
                if (i + 1 < SIDE)
                    domains[i][j]->addPortalTo(domains[i + 1][j], alongY, MexTransform3d());
                if (j + 1 < SIDE)
                    domains[i][j]->addPortalTo(domains[i][j + 1], alongX, MexTransform3d());
            }
        for (int n = 0; n < ENTITIES; ++n)
        {
            const int d = n % (SIDE * SIDE);
            const int k = n / (SIDE * SIDE);
            W4dDomain* pDomain = domains[d / SIDE][d % SIDE];
            W4dEntity* pEntity = new W4dEntity(
                pDomain, MexTransform3d(MexPoint3d(0.5f + float(k % 13) * 0.7f, 0.5f + float(k / 13) * 0.7f, 1)));
            pEntity->physicalObject(new CountingObject());
            // Every tenth straddles into its neighbour: listed there too, still drawn once.
            if (n % 10 == 0 && d + 1 < SIDE * SIDE)
                pEntity->intersects(domains[(d + 1) / SIDE][(d + 1) % SIDE], true);
            entities.push_back(pEntity);
        }
        // High above the first domain's corner looking down at the whole grid.
        pCamera = new W4dPerspectiveCamera(pManager, domains[0][0],
                                           MexTransform3d(MexEulerAngles(0, MexRadians(std::numbers::pi_v<float> / 2), 0),
                                                          MexPoint3d(CELL * SIDE / 2, CELL * SIDE / 2, 200)));
        pScene = new W4dScene(pRoot);
        pScene->camera(pCamera);
        pManager->addScene(0, pScene);
    }

    ~World()
    {
        pManager->removeScene(pScene);
        delete pScene;
        delete pRoot;
        W4dManager::instance().sceneManager(nullptr);
        delete pManager;
    }

    void frame(bool moveCamera)
    {
        RenDevice& device = *pManager->pDevice();
        if (moveCamera)
            pScene->camera(pCamera);
        device.startFrame();
        W4dManager::instance().render();
        device.endFrame();
    }
};

World& world()
{
    static World* pWorld = new World();
    return *pWorld;
}

void renderPass(benchmark::State& state, bool moveCamera)
{
    World& w = world();
    w.frame(true);
    for (auto _ : state)
    {
        draws = 0;
        w.frame(moveCamera);
        if (draws != ENTITIES)
        {
            state.SkipWithError("an entity was not drawn exactly once");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

void BM_PortalPass(benchmark::State& state)
{
    renderPass(state, true);
}

void BM_RepeatPass(benchmark::State& state)
{
    renderPass(state, false);
}

// The anchor: the same entities' transforms and distances in a plain loop, one world frame each.
void BM_PlainLoop(benchmark::State& state)
{
    World& w = world();
    const W4dCamera& camera = *w.pCamera;
    for (auto _ : state)
    {
        draws = 0;
        W4dManager::instance().render();
        const MexPoint3d eye = camera.globalTransform().position();
        for (W4dEntity* pEntity : w.entities)
        {
            const float d = eye.sqrEuclideanDistance(pEntity->globalTransform().position());
            pEntity->physicalObject()->render(camera, d, *pEntity);
        }
        benchmark::DoNotOptimize(draws);
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}
} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortalPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatPass)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
