// Volume selection through portals, sub-viewports and view volumes.

#include "scenefixture.hpp"
#include "worldfixture.hpp"

#include "maths/quad3d.hpp"
#include "render/camera.hpp"
#include "render/viewportstate.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/subject.hpp"
#include "world/subviewport.hpp"
#include "world/viewvolume.hpp"
#include "world/volumeselector.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

using namespace w4dtest;

namespace
{
// Domains along x, ten wide, joined by portals in the planes x = 10, 20 ...
struct Row
{
    // These vectors only point: the domains are children of the root passed in, and nothing here
    // deletes them.
    std::vector<W4dDomain*> domains;
    std::vector<W4dPortal*> portals;

    Row(W4dRoot& root, int n, float halfHeight = 50)
    {
        for (int i = 0; i < n; ++i)
            domains.push_back(new W4dDomain(&root, at(10.0f * float(i), 0, 0)));
        // One quad serves every portal because it is given in the local space of the domain that
        // adds it. In domain i, which starts at 10 * i, its plane lies at x = 10 * (i + 1).
        const MexQuad3d quad(MexPoint3d(10, -halfHeight, -halfHeight), MexPoint3d(10, halfHeight, -halfHeight),
                             MexPoint3d(10, halfHeight, halfHeight), MexPoint3d(10, -halfHeight, halfHeight));
        // Joins each domain to the next, so n domains get n - 1 portals.
        for (int i = 0; i + 1 < n; ++i)
            portals.push_back(domains[i]->addPortalTo(domains[i + 1], quad, MexTransform3d()));
    }
};

W4dEntity* boxIn(W4dEntity* pParent, float x, float y, float z)
{
    W4dEntity* pEntity = new W4dEntity(pParent, at(x, y, z));
    pEntity->physicalObject(new BoxObject());
    return pEntity;
}
} // namespace

TEST(W4dVolumeSelector, SelectsVisibleEntitiesWithSubjectsThroughPortals)
{
    W4dRoot root(1);
    Row row(root, 3);
    W4dPerspectiveCamera camera(nullptr, row.domains[0], MexTransform3d());
    // The rectangle at depth 1 covers y and z in [-0.5, 0.5]: half a unit aside per unit ahead.
    const MexQuad3d quad(MexPoint3d(1, -0.5f, 0.5f), MexPoint3d(1, 0.5f, 0.5f), MexPoint3d(1, 0.5f, -0.5f),
                         MexPoint3d(1, -0.5f, -0.5f));
    std::vector<std::unique_ptr<W4dSubject>> subjects;
    // Gives the entity a subject, without which it can be visited but not selected. The vector
    // keeps the subjects alive during the selections.
    auto subjectAt = [&](W4dEntity* pParent, float x, float y) {
        W4dEntity* pEntity = boxIn(pParent, x, y, 0);
        subjects.push_back(std::make_unique<W4dSubject>(pEntity));
        return pEntity;
    };
    W4dEntity* pNear = subjectAt(row.domains[0], 5, 0);
    // At x = 25 the view reaches 12.5 to each side, so y = 1 is well inside, two portals away from
    // the camera.
    W4dEntity* pFar = subjectAt(row.domains[2], 5, 1);
    // At x = 15 the view reaches only 7.5 to the side, so a box at y = 30 is visited but not
    // selected.
    W4dEntity* pAside = subjectAt(row.domains[1], 5, 30);
    W4dEntity* pHidden = subjectAt(row.domains[1], 5, 0);
    pHidden->visible(false);
    // Visible itself and in view, but below a hidden parent, so the walk must not get to it.
    W4dEntity* pUnderHidden = subjectAt(pHidden, 0, 0);
    W4dEntity* pPlain = boxIn(row.domains[1], 5, 0, 0);
    // Listed in a domain it is not below.
    W4dEntity* pListed = subjectAt(&root, 15, 0);
    pListed->intersects(row.domains[1], true);

    W4dVolumeSelector selector(camera, quad);
    W4dVolumeSelector::Entities selected = selector.select();
    // Both lists are sorted because the order of selection is not part of what is checked.
    std::sort(selected.begin(), selected.end());
    std::vector<W4dEntity*> expected = {pNear, pFar, pListed};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<W4dEntity*>(selected.begin(), selected.end()), expected);
    // A selection leaves its mark in the linkId of what it visits. The entities in the loop below
    // share it even where they were not selected: one is out of view and one has no subject.
    const std::uint32_t mark = pNear->linkId();
    for (W4dEntity* pVisited : {pFar, pAside, pPlain, pListed, static_cast<W4dEntity*>(row.domains[2])})
        EXPECT_EQ(pVisited->linkId(), mark);
    EXPECT_NE(pUnderHidden->linkId(), mark);

    // A narrow rectangle aimed away from the portal's corners does not enter the far domains.
    const MexQuad3d aside(MexPoint3d(1, 9, 0.01f), MexPoint3d(1, 9.02f, 0.01f), MexPoint3d(1, 9.02f, -0.01f),
                          MexPoint3d(1, 9, -0.01f));
    row.portals[0]->aperture();
    // This row's portal is only 2 high and wide, from -1 to 1 at x = 10. A view with a slope of
    // about 9 is near y = 90 there and misses it.
    Row small(root, 2, 1);
    W4dPerspectiveCamera smallCamera(nullptr, small.domains[0], MexTransform3d());
    W4dEntity* pBeyond = subjectAt(small.domains[1], 5, 0);
    W4dVolumeSelector narrow(smallCamera, aside);
    EXPECT_TRUE(narrow.select().empty());
    EXPECT_NE(pBeyond->linkId(), pNear->linkId());
    // The first domain carries the new selection's mark and its neighbour does not, so the portal
    // was not crossed. An empty result alone would not prove that.
    EXPECT_NE(small.domains[1]->linkId(), small.domains[0]->linkId());

    // Outside every domain nothing is selected.
    W4dPerspectiveCamera outside(nullptr, &root, MexTransform3d());
    // The camera hangs directly under the root, so there is no domain to start from.
    EXPECT_TRUE(W4dVolumeSelector(outside, quad).select().empty());
    // The subjects are released while their entities still exist, ahead of the root's destructor.
    subjects.clear();
}

TEST(W4dSubViewport, StepsFromItsStartToItsTarget)
{
    W4dRoot root(1);
    W4dScene scene(&root);
    scene.viewportState().setViewport(0, 0, 640, 480);
    // The vertical place comes first in this rectangle: the change ends at x = 200, y = 100.
    const W4dSubViewport::Rectangle target{100, 200, 320, 240};
    const W4dSubViewport::Bounds bounds{0, 0, 640, 480};
    // The times passed to update() count from the start of the change, so 2.0, its duration, is
    // the end. The 10.0 has no part in the numbers below.
    W4dSubViewport change(&scene, 10.0, 2.0, target, bounds);
    const RenViewportState& state = scene.viewportState();
    auto rectangle = [&] {
        return std::vector<int>{state.viewportX(), state.viewportY(), state.viewportWidth(), state.viewportHeight()};
    };
    change.update(0.0);
    EXPECT_EQ(rectangle(), (std::vector<int>{0, 0, 640, 480}));
    change.update(1.0);
    // Halfway: the width is 640 - 320 / 2 = 480, the height 480 - 240 / 2 = 360, and the corner
    // has gone half of the way to (200, 100).
    EXPECT_EQ(rectangle(), (std::vector<int>{100, 50, 480, 360}));
    change.update(2.0);
    EXPECT_EQ(rectangle(), (std::vector<int>{200, 100, 320, 240}));
    // Later times extrapolate, held only by the bounds.
    change.update(20.0);
    // Ten durations give x = 200 * 10 = 2000 and y = 1000. The width would be 640 - 3200 and the
    // height 480 - 2400, both negative, so they are held at 1.
    EXPECT_EQ(rectangle(), (std::vector<int>{2000, 1000, 1, 1}));

    // A change without duration is at its target at once, not at a 0/0.
    scene.viewportState().setViewport(0, 0, 640, 480);
    W4dSubViewport jump(&scene, 10.0, 0.0, target, bounds);
    jump.update(0.0);
    EXPECT_EQ(rectangle(), (std::vector<int>{200, 100, 320, 240}));
}

TEST(W4dViewVolume, SphereBoxAndPolygonTests)
{
    W4dRoot root(1);
    W4dPerspectiveCamera camera(nullptr, &root, MexTransform3d());
    camera.setViewport(RenRect{0, 0, 640, 480});
    camera.update();
    camera.recordStamp();
    // A reference, so the checks at the end see what later updates of the camera do to the same
    // volume.
    W4dViewVolume& volume = camera.viewVolume();
    ASSERT_FLOAT_EQ(volume.hither(), 1.0f);
    // Touching the near plane from the front is crossing; further in front, outside.
    EXPECT_EQ(volume.sphereTest(MexPoint3d(0.5f, 0, 0), 0.5f), W4dViewVolume::CROSSING);
    // The sphere ends at 0.49 + 0.5 = 0.99, just short of the near plane at 1.
    EXPECT_EQ(volume.sphereTest(MexPoint3d(0.49f, 0, 0), 0.5f), W4dViewVolume::OUTSIDE);
    EXPECT_EQ(volume.sphereTest(MexPoint3d(10, 0, 0), 1), W4dViewVolume::INSIDE);
    EXPECT_EQ(volume.sphereTest(MexPoint3d(10, 100, 0), 1), W4dViewVolume::OUTSIDE);
    // The far plane is at 500 and the nearest point of this sphere at 500.5.
    EXPECT_EQ(volume.sphereTest(MexPoint3d(501, 0, 0), 0.5f), W4dViewVolume::OUTSIDE);

    // A square across the view direction at distance x, with edges of twice half.
    auto sees = [&](float x, float half) {
        return camera.seesPolygon(MexQuad3d(MexPoint3d(x, -half, -half), MexPoint3d(x, half, -half),
                                            MexPoint3d(x, half, half), MexPoint3d(x, -half, half)));
    };
    // Surrounding the whole view: seen through the volume's edges; between the eye and hither:
    // seen; wholly behind the eye: not.
    EXPECT_TRUE(sees(10, 1000));
    EXPECT_TRUE(sees(0.5f, 0.1f));
    EXPECT_FALSE(sees(-1, 0.1f));
    EXPECT_TRUE(sees(10, 1));
    EXPECT_FALSE(camera.seesPolygon(MexQuad3d(MexPoint3d(10, 100, -1), MexPoint3d(10, 102, -1),
                                              MexPoint3d(10, 102, 1), MexPoint3d(10, 100, 1))));

    // An orthographic camera never rejects a sphere that crosses its box.
    W4dOrthographicCamera flat(nullptr, &root, MexTransform3d());
    flat.setViewport(RenRect{0, 0, 640, 480});
    flat.update();
    MexPoint3d corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = MexPoint3d(-5, 100, 100);
    EXPECT_EQ(flat.viewVolume().boxTest(corners), 1);
    // This sphere spans 5.5 to 7.5 in y and the next one 8 to 10, so the side of the box lies
    // within the first span.
    EXPECT_EQ(flat.viewVolume().sphereTest(MexPoint3d(10, 6.5f, 0), 1), W4dViewVolume::CROSSING);
    EXPECT_EQ(flat.viewVolume().sphereTest(MexPoint3d(10, 9, 0), 1), W4dViewVolume::OUTSIDE);

    // The volume is kept while the camera does not move.
    camera.yonClipDistance(100);
    EXPECT_FALSE(camera.hasMoved());
    camera.update();
    // The new far distance waits: update() leaves the volume alone until the camera moves, so 500
    // is still in force. The move below lets the 100 take effect.
    EXPECT_FLOAT_EQ(volume.yon(), 500.0f);
    camera.localTransform(at(0, 0, 1));
    EXPECT_TRUE(camera.hasMoved());
    camera.update();
    EXPECT_FLOAT_EQ(volume.yon(), 100.0f);

    std::ostringstream text;
    camera.debugPrint(text);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(text.str().rfind("Start W4dPerspectiveCamera 0x", 0), 0u);
    EXPECT_NE(text.str().find("\nEnd   W4dPerspectiveCamera 0x"), std::string::npos);
}
