// One pick under the pointer through a GuiW4dCommandGroup over a domain of 1,000 quads, each a record
// of its own, against a brute-force loop of glm ray-box (slab) tests over the same world boxes; and a
// 200-character text of the demo's small font rebuilt. gui_pick_bench_glm (VL2_BENCH_ANCHOR_ONLY)
// holds the glm side alone, as a glm user builds it.

#ifndef VL2_BENCH_ANCHOR_ONLY
#include "gui/commandgroup.hpp"
#include "gui/cursor.hpp"
#include "gui/cursortarget.hpp"
#include "gui/fontmanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "gui/w4dtext.hpp"
#include "gui/tests/quad.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/viewportstate.hpp"
#include "system/metafile.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/specialentities.hpp"

#include <memory>
#include <string>
#endif

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr int SIDE = 10; // 10 x 10 x 10 quads
constexpr float SPACING = 6.0f;
constexpr float QUAD = 2.0f;

// The quads' centres: a block ahead of the camera, the one on the viewing axis the farthest.
std::vector<glm::vec3> centres()
{
    std::vector<glm::vec3> result;
    for (int i = 0; i < SIDE; ++i)
        for (int j = 0; j < SIDE; ++j)
            for (int k = 0; k < SIDE; ++k)
            {
                const float y = (float(j) - SIDE / 2) * SPACING + (i + 1 == SIDE ? 0.0f : 1.5f);
                const float z = (float(k) - SIDE / 2) * SPACING + (i + 1 == SIDE ? 0.0f : 1.5f);
                result.emplace_back(20.0f + float(i) * SPACING, y, z);
            }
    return result;
}

struct Box
{
    glm::vec3 low, high;
};

// The nearest box that the ray enters within the length, by the slab test.
int nearestBox(const std::vector<Box>& boxes, const glm::vec3& origin, const glm::vec3& direction, float length)
{
    const glm::vec3 inverse = 1.0f / direction;
    float best = length;
    int hit = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i)
    {
        const glm::vec3 t0 = (boxes[i].low - origin) * inverse;
        const glm::vec3 t1 = (boxes[i].high - origin) * inverse;
        const glm::vec3 near = glm::min(t0, t1);
        const glm::vec3 far = glm::max(t0, t1);
        const float entry = std::max(std::max(near.x, near.y), std::max(near.z, 0.0f));
        const float exit = std::min(std::min(far.x, far.y), far.z);
        if (entry <= exit && entry <= best)
        {
            best = entry;
            hit = int(i);
        }
    }
    return hit;
}

void glmRayBoxLoop(benchmark::State& state)
{
    std::vector<Box> boxes;
    for (const glm::vec3& c : centres())
        boxes.push_back(Box{c - glm::vec3(0.0f, QUAD / 2, QUAD / 2), c + glm::vec3(0.0f, QUAD / 2, QUAD / 2)});
    // Zero-width boxes divide by an infinite inverse; a thin slab keeps the test finite.
    for (Box& box : boxes)
    {
        box.low.x -= 1e-4f;
        box.high.x += 1e-4f;
    }
    const glm::vec3 origin(0.0f);
    const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, 1e-6f, 1e-6f));
    for (auto _ : state)
        benchmark::DoNotOptimize(nearestBox(boxes, origin, direction, 500000.0f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(glmRayBoxLoop);

#ifndef VL2_BENCH_ANCHOR_ONLY
class PointerAt : public GuiCursor
{
public:
    PointerAt(float x, float y) { position(x, y); }
    void update() override {}
};

class Target : public GuiCursorTarget
{
public:
    explicit Target(GuiCommandGroup* pGroup) : GuiCursorTarget(pGroup) {}

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
};

class Group : public GuiW4dCommandGroup
{
public:
    using GuiW4dCommandGroup::findCursorTarget;
};

void w4dGroupPick(benchmark::State& state)
{
    auto pRoot = std::make_unique<W4dRoot>(1);
    auto* pDomain = new W4dDomain(pRoot.get(), MexTransform3d());
    auto* pCamera = new W4dPerspectiveCamera(nullptr, pDomain, MexTransform3d());
    W4dScene scene(pRoot.get());
    scene.camera(pCamera);
    scene.viewportState().setViewport(0, 0, 640, 480);
    Group group;
    group.addScene(&scene);
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::unique_ptr<GuiW4dCursorTarget>> records;
    for (const glm::vec3& c : centres())
    {
        targets.push_back(std::make_unique<Target>(&group));
        records.push_back(std::make_unique<GuiW4dCursorTarget>(group, targets.back().get(), true));
        records.back()->addEntity(guitest::makeQuad(pDomain, MexPoint3d(c.x, c.y, c.z), QUAD, RenColour(1, 1, 1)));
    }
    const PointerAt pointer(320, 240);
    for (auto _ : state)
    {
        GuiCursorTarget* pTarget = nullptr;
        benchmark::DoNotOptimize(group.findCursorTarget(pTarget, pointer));
        benchmark::DoNotOptimize(pTarget);
    }
    state.SetItemsProcessed(state.iterations());
    records.clear();
    targets.clear();
}
BENCHMARK(w4dGroupPick);

void w4dTextRebuild(benchmark::State& state)
{
    SysMetaFile::setUseMetaFile(false);
    GuiFont* pFont = GuiFontManager::instance().font(SysPathName(VL2_SOURCE_DIR "/demo/gui/fonts/small.fnt"));
    W4dRoot root(2);
    GuiW4dText text(pFont, &root, MexPoint3d(0, 0, 0), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    // 200 characters: glyphs, blanks, a colour change, a line break and the caret.
    std::string marked;
    while (marked.size() < 180)
        marked += "AB BA|";
    marked += "<colour:red>ABBA<colour:off>\nAB<caret>BAB";
    for (auto _ : state)
    {
        text.setAlignment(text.alignment() == 0 ? 2 : 0);
        text.setText(marked);
    }
    state.SetItemsProcessed(state.iterations());
    GuiFontManager::instance().clear();
}
BENCHMARK(w4dTextRebuild);
#endif
} // namespace

BENCHMARK_MAIN();
