// The space's debug line: drawn between two ground points raised 1.0, placed in the domain under
// its first point in that domain's frame, and intersecting the domain under its second.
#include "navigation/tests/navfixture.hpp"

#include "../../world/tests/scenefixture.hpp"
#include "../../world/tests/worldfixture.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/spacebody.hpp"
#include "world/domain.hpp"
#include "world/specialentities.hpp"

#include <gtest/gtest.h>

namespace
{
// Flat ground 1.0 below the camera's eye; domain west below x 30, east from there, none west of 0.
class TwoDomains : public navtest::PlaneTerrain
{
public:
    // The domains are kept as plain pointers and are not deleted by this class, so they have to
    // outlive the terrain.
    TwoDomains(W4dDomain* pWest, W4dDomain* pEast)
        : PlaneTerrain(MexAlignedBox2d(0.0f, -50.0f, 100.0f, 50.0f)), pWest_(pWest), pEast_(pEast)
    {
    }
    // The border belongs to the east: x 29.9 gives west, 30 gives east. There is no upper limit,
    // so points past the plane's edge at x 100 also count as east.
    W4dDomain* domainAt(const MexPoint3d& point) const override
    {
        if (point.x() < 0.0f)
            return nullptr;
        return point.x() < 30.0f ? pWest_ : pEast_;
    }
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override
    {
        normal = MexVec3(0.0f, 0.0f, 1.0f);
        return groundHeight(x, y);
    }
    // Ground at -1 plus the 1.0 by which the line is raised puts it at height 0, level with the
    // eye, which is why the tests look for it in the middle rows of the frame.
    float groundHeight(float, float) const override { return -1.0f; }

private:
    W4dDomain* pWest_;
    W4dDomain* pEast_;
};

// Sets up a scene with two domains and a space whose terrain assigns ground points to them. Lines
// made through the space become entities of that scene, so the tests can check both their parent
// and the pixels they produce.
class NavLineDisplayTest : public w4dtest::SceneTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the domains below are attached to its root.
        SceneTest::SetUp();
        // Raised and shifted, so a line left in world coordinates would be drawn well above the
        // middle of the frame.
        pWest_ = new W4dDomain(pRoot_, w4dtest::at(5.0f, 0.0f, 6.0f));
        pEast_ = new W4dDomain(pRoot_, w4dtest::at(30.0f, 0.0f, 0.0f));
        pSpace_ = std::make_unique<NavManager>(new TwoDomains(pWest_, pEast_), new navtest::SeeAll, 10.0f, false);
    }
    void TearDown() override
    {
        // The space goes before the scene, because its terrain points to domains that belong to
        // the scene.
        pSpace_.reset();
        SceneTest::TearDown();
    }
    NavManagerImpl& space() { return pSpace_->impl(); }

    W4dDomain* pWest_ = nullptr;
    W4dDomain* pEast_ = nullptr;
    std::unique_ptr<NavManager> pSpace_;
};

const RenColour GREEN(0, 1, 0);
} // namespace

TEST_F(NavLineDisplayTest, ALineAcrossTheViewIsDrawnAtEyeHeightInItsColour)
{
    W4dCustom* pLine = space().makeLineDisplay(MexPoint2d(20.0f, -4.0f), MexPoint2d(20.0f, 4.0f), GREEN);
    ASSERT_NE(pLine, nullptr);
    // The whole line has x 20, on the west side of the border. In the frame of its parent it lies
    // at x 15 and height -6, which the parent's offset of (5, 0, 6) brings back to x 20 and height
    // 0.
    EXPECT_EQ(pLine->pParent(), pWest_);
    EXPECT_FALSE(pLine->hasIntersectingDomains());

    const rentest::Frame f = frame();
    // Lit like any material: the scene's ambient light alone shows it in a darker green.
    const auto green = [](std::uint32_t p) { return (p >> 8 & 0xff) > 40 && (p >> 16 & 0xff) < 8 && (p & 0xff) < 8; };
    // The end row and column are not counted, so this band is seven rows high around the middle.
    const int middle = f.count(0, HEIGHT / 2 - 3, WIDTH, HEIGHT / 2 + 4, green);
    EXPECT_GE(middle, 8) << "a horizontal line through the middle of the frame";
    // Six columns by one row, all of them green: the line is unbroken where it crosses the centre
    // of the frame.
    EXPECT_EQ(f.count(WIDTH / 2 - 3, HEIGHT / 2, WIDTH / 2 + 3, HEIGHT / 2 + 1, green), 6);
    EXPECT_EQ(f.count(0, 0, WIDTH, HEIGHT / 2 - 4, green), 0);
    EXPECT_EQ(f.count(0, HEIGHT / 2 + 4, WIDTH, HEIGHT, green), 0);
}

// The two ends have different roles: the first decides the parent and must lie in a domain, while
// the second only decides whether another domain is intersected, so finding none there is no
// failure.
TEST_F(NavLineDisplayTest, ALineIntoAnotherDomainIntersectsItAndOneOutsideEveryDomainIsNotMade)
{
    W4dCustom* pLine = space().makeLineDisplay(MexPoint2d(20.0f, 0.0f), MexPoint2d(40.0f, 1.0f), GREEN);
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->pParent(), pWest_);
    EXPECT_TRUE(pLine->isIntersecting(pEast_));
    EXPECT_EQ(pLine->intersectingDomains().size(), 1u);

    // The same ends swapped: parent and intersected domain swap with them, so the order of the
    // points matters and not their position.
    W4dCustom* pBack = space().makeLineDisplay(MexPoint2d(40.0f, 1.0f), MexPoint2d(20.0f, 0.0f), GREEN);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->pParent(), pEast_);
    EXPECT_TRUE(pBack->isIntersecting(pWest_));

    EXPECT_EQ(space().makeLineDisplay(MexPoint2d(-1.0f, 0.0f), MexPoint2d(20.0f, 0.0f), GREEN), nullptr);
    W4dCustom* pIntoNothing = space().makeLineDisplay(MexPoint2d(20.0f, 0.0f), MexPoint2d(-1.0f, 0.0f), GREEN);
    ASSERT_NE(pIntoNothing, nullptr);
    EXPECT_FALSE(pIntoNothing->hasIntersectingDomains());
}

// The wall runs between the same points as the line in the first test, so its display appears in
// the same middle rows and only the colour has to be told apart.
TEST_F(NavLineDisplayTest, ABarrierDrawsItselfAsALineInPinkOrInDarkRedWhenLarge)
{
    NavBarrierObstacle wall(*pSpace_, MexPoint2d(20.0f, -4.0f), MexPoint2d(20.0f, 4.0f), 0, 0.0f, 1.0f,
                            MexTransform3d(), 0);
    ASSERT_NE(wall.body(), nullptr);
    // Channels as the ambient light leaves them: pink keeps a strong blue, dark red none.
    const auto pink = [](std::uint32_t p)
    {
        const std::uint32_t r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
        return r > 40 && b > 25 && g < b && b < r;
    };
    // No pixel can pass both tests, since pink needs a blue above 25 and dark red one below 8.
    const auto darkRed = [](std::uint32_t p) { return (p >> 16 & 0xff) > 30 && (p >> 8 & 0xff) < 8 && (p & 0xff) < 8; };
    const auto middleRow = [](const rentest::Frame& f, const auto& test)
    { return f.count(0, HEIGHT / 2 - 3, WIDTH, HEIGHT / 2 + 4, test); };

    // The flag is set by hand in both halves, so the colour is tied to it while the wall's length
    // stays 8.
    wall.setLarge(false);
    W4dEntity* pDisplay = wall.body()->makeDisplay();
    ASSERT_NE(dynamic_cast<W4dCustom*>(pDisplay), nullptr);
    EXPECT_EQ(pDisplay->pParent(), pWest_);
    rentest::Frame f = frame();
    EXPECT_GE(middleRow(f, pink), 8);
    EXPECT_EQ(middleRow(f, darkRed), 0);
    EXPECT_EQ(f.count(0, 0, WIDTH, HEIGHT / 2 - 4, pink), 0);
    // The caller deletes the display. It has to go before the next frame, or its pink line would
    // still be in the scene when the dark red one is counted.
    delete pDisplay;

    wall.setLarge(true);
    pDisplay = wall.body()->makeDisplay();
    ASSERT_NE(pDisplay, nullptr);
    f = frame();
    EXPECT_GE(middleRow(f, darkRed), 8);
    EXPECT_EQ(middleRow(f, pink), 0);
    delete pDisplay;
}
