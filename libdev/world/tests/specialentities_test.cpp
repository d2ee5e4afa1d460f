// Shadows, code-built entities and clippers: the projected shadow's offset child drawn or hidden,
// the terrain shadow on a slope, shadows copied with their model, the circle and polygon
// displays, and the clipper's line test and screen rectangle, on the headless scene.
#include "world/tests/scenefixture.hpp"
#include "world/tests/worldfixture.hpp"

#include "maths/convexpolygon2d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "persistence/persistence.hpp"
#include "world/entityplan.hpp"
#include "world/persistentclasses.hpp"
#include "world/shadow.hpp"
#include "world/specialentities.hpp"
#include "world/viewvolume.hpp"

#include <gtest/gtest.h>

#include <sstream>

using w4dtest::at;
using w4dtest::SceneTest;

namespace
{
// Full red and nothing else, so that redPixels() can count by exact colour; the cubes use the
// glowing material to show it.
const RenColour RED(1, 0, 0);

// A plane rising along x: z = x / 2.
class Slope : public LevelTerrainQuery
{
public:
    // Writes the height into the point it is given and fills the normal only when asked. For z = x
    // / 2 the normal is (-0.5, 0, 1) brought to unit length.
    void heightAndNormal(MexPoint3d& point, MexVec3* pNormal) const override
    {
        point.setZ(point.x() / 2.0f);
        if (pNormal)
        {
            *pNormal = MexVec3(-0.5f, 0.0f, 1.0f);
            pNormal->normalise();
        }
    }
    float reservedScalar1() const override { return 0; }
    float reservedScalar2() const override { return 0; }
    float xLength() const override { return 100; }
    float yLength() const override { return 100; }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
};

class W4dSpecialEntityTest : public SceneTest
{
protected:
    // Renders a new frame on every call, so it also runs the render pass that updates the shadows.
    int redPixels() { return count(frame(), 255, 0, 0); }
};
} // namespace

TEST_F(W4dSpecialEntityTest, AProjectedShadowShowsItsOffsetChildOnlyAboveTheGround)
{
    W4dEntity* pModel = new W4dEntity(pRoot_, at(10, 0, 0));
    auto* pShadow = new W4dShadowProjected2d(pModel, at(0, 0, 1));
    // The shadow's own visual, which draws nothing here.
    pShadow->physicalObject(new w4dtest::BoxObject());
    EXPECT_TRUE(pShadow->isShadow());
    EXPECT_TRUE(pShadow->doNotLight());
    // Only the offset child is red, so the red pixels tell whether it was drawn.
    pShadow->offsetChild()->physicalObject(w4dtest::cubeObject(2.0f, w4dtest::glowing(RED)));
    EXPECT_GT(redPixels(), 20) << "the render pass updates the shadow before drawing it";
    const MexPoint3d child = pShadow->offsetChild()->localTransform().position();
    // The shadow hangs 1 above the ground of an upright model, so its child is moved straight down
    // by 1, with no sideways part.
    EXPECT_FLOAT_EQ(child.x(), 0.0f);
    EXPECT_FLOAT_EQ(child.z(), -1.0f);
    EXPECT_TRUE(pShadow->offsetChild()->visible());

    // Below the ground there is nothing to cast onto: the child is hidden, and no red is left in
    // the frame.
    pShadow->localTransform(at(0, 0, -1));
    EXPECT_EQ(redPixels(), 0);
    EXPECT_FALSE(pShadow->offsetChild()->visible());

    // A tilted model: a sideways displacement, never longer than 2.
    MexTransform3d tilted(MexEulerAngles(0, 1.2f, 0), MexPoint3d(10, 0, 0));
    pModel->localTransform(tilted);
    pShadow->localTransform(at(0, 0, 1.5f));
    // Called directly, since no frame is rendered between the change and the checks.
    pShadow->update();
    const MexPoint3d moved = pShadow->offsetChild()->localTransform().position();
    // Adds the sizes of both parts, so the check asks for a clear displacement without fixing its
    // direction.
    EXPECT_GT(std::fabs(moved.x()) + std::fabs(moved.y()), 0.1f);
    EXPECT_LE(std::sqrt(moved.x() * moved.x() + moved.y() * moved.y()), 2.0f + 1e-5f);
}

TEST_F(W4dSpecialEntityTest, ATerrainShadowLiesAlongTheSlopeUnderItsModel)
{
    W4dEntity* pModel = new W4dEntity(pRoot_, at(4, 0, 5));
    auto* pShadow = new W4dShadowTerrainProjected(pModel, 0.05f);
    pShadow->update();
    EXPECT_FLOAT_EQ(pShadow->localTransform().position().z(), 0.05f) << "no terrain query: stays put";

    Slope slope;
    // Set on the root only; the shadow, a child of the model, finds it from there.
    pRoot_->terrainQuery(&slope);
    pShadow->update();
    MexVec3 normal(-0.5f, 0.0f, 1.0f);
    normal.normalise();
    const MexPoint3d where = pShadow->globalTransform().position();
    // Under the model at x = 4 the ground is at z = 2. The shadow lies 0.05 from that point along
    // the normal (-0.447, 0, 0.894), at about (3.978, 0, 2.045).
    EXPECT_NEAR(where.x(), 4.0f + 0.05f * normal.x(), 1e-4);
    EXPECT_NEAR(where.z(), 2.0f + 0.05f * normal.z(), 1e-4);
    MexVec3 zAxis(0, 0, 1);
    // The shadow's own up direction, turned into world space, must be the ground's normal: the
    // shadow is tilted with the slope and not just lifted.
    pShadow->globalTransform().transform(zAxis);
    EXPECT_NEAR(zAxis.x(), normal.x(), 1e-4);
    EXPECT_NEAR(zAxis.z(), normal.z(), 1e-4);

    // While the model stays, nothing changes.
    pShadow->localTransform(at(0, 0, 7));
    // The height of 7 was set by hand. If update() recomputed the place for a model that hasn't
    // moved, the 7 would be lost.
    pShadow->update();
    EXPECT_FLOAT_EQ(pShadow->localTransform().position().z(), 7.0f);
    // The slope is a local object and the root lives on after this body, so the root must let go
    // of it first.
    pRoot_->clearTerrainQuery();
}

TEST_F(W4dSpecialEntityTest, CopiesOfAModelCopyItsShadowsOfTheirKinds)
{
    W4dEntity prototype;
    auto* pProjected = new W4dShadowProjected2d(&prototype, at(0, 0, 1));
    // The x of 0.5 is an unusual value, so finding it in the copy shows that the child's transform
    // was copied and not made afresh.
    pProjected->offsetChild()->localTransform(at(0.5f, 0, -1));
    new W4dShadowFixed(&prototype, at(0, 0, 0.1f));
    new W4dEntity(&prototype, at(3, 0, 0));

    // The prototype has three children, one of each sort that the loop below counts: a projected
    // shadow, a fixed shadow and a plain entity.
    W4dEntity copy(prototype, pRoot_, at(0, 0, 0));
    int projected = 0;
    int fixed = 0;
    int others = 0;
    for (W4dEntity* pChild = copy.pFirstChild(); pChild; pChild = pChild->pNextSibling())
    {
        if (auto* pShadow = dynamic_cast<W4dShadowProjected2d*>(pChild))
        {
            ++projected;
            ASSERT_NE(pShadow->offsetChild(), nullptr);
            // The copy needs an offset child of its own, placed under the copied shadow. A shared
            // one would move with the prototype's shadow.
            EXPECT_NE(pShadow->offsetChild(), pProjected->offsetChild());
            EXPECT_EQ(pShadow->offsetChild()->pParent(), pShadow);
            EXPECT_FLOAT_EQ(pShadow->offsetChild()->localTransform().position().x(), 0.5f);
        }
        else if (dynamic_cast<W4dShadowFixed*>(pChild))
            ++fixed;
        else
            ++others;
    }
    EXPECT_EQ(projected, 1);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(others, 0) << "children that are not shadows are not copied";
}

TEST_F(W4dSpecialEntityTest, CircleAndPolygonDisplays)
{
    W4dEntity root;
    W4dCustom* pCircle = w4dMakeCircleDisplay(&root, MexPoint3d(1, 2, 0), 3.0f, 0.5f, RED);
    EXPECT_EQ(pCircle->pParent(), &root);
    // 46 vertices are added; the mesh keeps equal vertices once, so the closing ring at 2 pi is
    // the first ring's four.
    EXPECT_EQ(pCircle->mesh(0).nVertices(), 42u);
    EXPECT_EQ(pCircle->mesh(0).nTriangles(), 40u);
    EXPECT_FALSE(pCircle->physicalObject()->isSolid());

    ctl_vector<MexPoint2d> points;
    points.push_back(MexPoint2d(0, 0));
    points.push_back(MexPoint2d(4, 0));
    points.push_back(MexPoint2d(0, 3));
    MexConvexPolygon2d triangle(points);
    W4dCustom* pPrism = w4dMakePolygonDisplay(&root, triangle, 0.0f, 2.0f, RED);
    // Three walls of two triangles and two caps of one: 3 * 2 + 2 * 1 = 8.
    EXPECT_EQ(pPrism->mesh(0).nTriangles(), 8u) << "three wall quads and one triangle per cap";

    // Only 0.0005 from the point before it, which makes a fourth edge too short for a wall. The
    // point still counts in the caps, where four corners need two triangles each.
    points.push_back(MexPoint2d(0, 3.0005f));
    MexConvexPolygon2d withShortEdge(points);
    W4dCustom* pShort = w4dMakePolygonDisplay(&root, withShortEdge, 0.0f, 2.0f, RED);
    EXPECT_EQ(pShort->mesh(0).nTriangles(), 6u + 2u * 2u) << "no wall for the short edge, two fan triangles a cap";

    W4dCustom custom(&root, at(0, 0, 0), false, 50.0f);
    // A new custom entity already has one mesh, without vertices, so mesh(0) can be used at once.
    EXPECT_EQ(custom.nMeshes(), 1u);
    EXPECT_EQ(custom.mesh(0).nVertices(), 0u);
    RenMesh& replaced = custom.mesh(0, 80.0f);
    // mesh() with a second argument returns the mesh that stands at that index from then on. A
    // reference taken earlier must not be relied on after such a call.
    EXPECT_EQ(&replaced, &custom.mesh(0));
}

TEST_F(W4dSpecialEntityTest, AClipperIsHitThroughItsRectangleAndClipsItsSubtree)
{
    auto* pClipper = new W4dClipper(pRoot_, at(10, 0, 0), pScene_);
    // The lines below hit at y 0.9 and z 0.4 but miss at y 1.5, which fits a rectangle 2 wide and
    // 1 high centred on the clipper.
    pClipper->clipValue0(2.0f);
    pClipper->clipValue1(1.0f);
    EXPECT_TRUE(pClipper->isClipper());
    float distance = 0.0f;
    EXPECT_TRUE(pClipper->intersectsLine(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(20, 0, 0)), &distance,
                                         W4dEntity::HIGH));
    // The line starts at x = 0 and the clipper stands at x = 10, so the distance runs from the
    // line's start.
    EXPECT_NEAR(distance, 10.0f, 1e-4);
    EXPECT_FALSE(pClipper->intersectsLine(MexLine3d(MexPoint3d(0, 1.5f, 0), MexPoint3d(20, 1.5f, 0)), &distance,
                                          W4dEntity::HIGH));
    EXPECT_TRUE(pClipper->intersectsLine(MexLine3d(MexPoint3d(0, 0.9f, 0.4f), MexPoint3d(20, 0.9f, 0.4f)),
                                         &distance, W4dEntity::HIGH));

    // A large cube under it shows only inside its screen rectangle.
    W4dEntity* pInside = new W4dEntity(pClipper, MexTransform3d());
    pInside->physicalObject(w4dtest::cubeObject(6.0f, w4dtest::glowing(RED)));
    // Rendered before the clip values change, so the two counts differ only by the size of the
    // rectangle.
    const int clipped = redPixels();
    // Far larger than the cube of 6, so the second frame shows the cube uncut for comparison.
    pClipper->clipValue0(100.0f);
    pClipper->clipValue1(100.0f);
    const int whole = redPixels();
    EXPECT_GT(clipped, 0);
    EXPECT_LT(clipped * 3, whole);

    // One read back from a file has no clip data: its line test misses and it pushes no clip.
    W4dClipper read{PerConstructor()};
    EXPECT_FALSE(read.intersectsLine(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(20, 0, 0)), &distance,
                                     W4dEntity::HIGH));
    // Both calls must cope with the missing clip data, and they are made as a pair, as in a render
    // pass.
    read.beginClip(&device());
    read.endClip();
}

TEST_F(W4dSpecialEntityTest, TheFrozenCameraShowsItsFrustumAsLines)
{
    pScene_->switchCamera();
    W4dCamera* pClone = pScene_->pCullingCamera();
    // After the switch the scene culls with another camera than the fixture's; the display looked
    // up below belongs to that one.
    ASSERT_NE(pClone, pCamera_);
    // The lines are looked up only after a frame has been rendered with the switched camera.
    frame();
    auto* pDisplay = dynamic_cast<W4dCustom*>(pClone->viewVolume().display());
    ASSERT_NE(pDisplay, nullptr);
    EXPECT_EQ(pDisplay->pParent(), pClone);
    EXPECT_GT(pDisplay->mesh(0).nTriangles(), 0u);
    EXPECT_EQ(pDisplay->mesh(0).nTriangles() % 12u, 0u) << "twelve lines of equal make";
    // Switches back, so that the scene is not torn down in the frozen state.
    pScene_->switchCamera();
}
