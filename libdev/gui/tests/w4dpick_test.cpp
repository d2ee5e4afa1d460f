// Picking cursor targets in 3D scenes: the pick line, the command group's scenes and records, the
// flexi group's pick handlers and the bounded id mapper, on the headless device.

#include "w4dfixture.hpp"

#include "gui/font.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "gui/w4dflexicommandgroup.hpp"
#include "gui/w4dpick.hpp"
#include "gui/w4dtext.hpp"

#include "maths/transform3d.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/specialentities.hpp"

using guitest::gLog;
using guitest::makeQuad;
using guitest::movePointer;
using guitest::PumpedApp;
using guitest::Target;
using guitest::W4dTest;
using guitest::W4dView;
using Strings = std::vector<std::string>;

namespace
{
const RenColour GREEN(0, 1, 0);
const RenColour BLUE(0, 0, 1);

// The projected position is cut to whole pixels, so the pick line passes close to the point and
// not exactly through it. Targets need some extent around it.
void pointAt(const W4dView& view, const MexPoint3d& point)
{
    const MexPoint2d pixel = view.pixelOf(point);
    movePointer(int(pixel.x()), int(pixel.y()));
}

// A record for one entity.
struct Record : GuiW4dCursorTarget
{
    // Registers with the group on construction and unregisters when it ends, so the order in which
    // records are declared is the order in which the group asks them.
    Record(GuiW4dCommandGroup& group, GuiCursorTarget* pTarget, W4dEntity* pEntity, bool exactMatch = false)
        : GuiW4dCursorTarget(group, pTarget, exactMatch)
    {
        addEntity(pEntity);
    }
};

// Logs its answers and its deletion.
struct LoggingHandler : GuiW4dPickHandler
{
    LoggingHandler(std::string tag, GuiCursorTarget* pAnswer) : tag(std::move(tag)), pAnswer(pAnswer) {}
    ~LoggingHandler() override { gLog.push_back("delete handler " + tag); }
    // Logs the rounded x of the hit, which tells the test which quad was struck. The answer is
    // written even when it is null, and the result is true only for a real target.
    bool cursorTargetForEntity(const W4dEntity&, const MexPoint3d& hitPoint, GuiCursorTarget*& pTarget) override
    {
        gLog.push_back("handler " + tag + " at x " + std::to_string(int(std::lround(hitPoint.x()))));
        pTarget = pAnswer;
        return pAnswer != nullptr;
    }
    std::string tag;
    GuiCursorTarget* pAnswer;
};

// Every point of the level lies in one domain.
struct OneDomainTerrain : LevelTerrainQuery
{
    explicit OneDomainTerrain(W4dDomain* pDomain) : pDomain(pDomain) {}
    // Flat ground at height 0; the normal is not filled in.
    void heightAndNormal(MexPoint3d& point, MexVec3*) const override { point.setZ(0); }
    float reservedScalar1() const override { return 0; }
    float reservedScalar2() const override { return 0; }
    // Together with yLength this makes a level from 0 to 100 on both axes. Only the extent limits
    // it, since domainAt gives the same domain for any point.
    float xLength() const override { return 100; }
    float yLength() const override { return 100; }
    W4dDomain* domainAt(const MexPoint3d&) const override { return pDomain; }
    W4dDomain* pDomain;
};

// The flexi group's search, reachable from the tests.
struct FlexiGroup : GuiW4dFlexiCommandGroup
{
    using GuiW4dFlexiCommandGroup::findCursorTarget;
};
} // namespace

TEST_F(W4dTest, TheSdlPointerOverTheSecondQuadHoversItsTargetAndSeesItsColour)
{
    W4dView view(pSceneManager, true);
    pSceneManager->addScene(0, view.pScene.get());
    W4dCustom* pFirst = makeQuad(view.pDomain, MexPoint3d(10, 3, 0), 4, GREEN);
    W4dCustom* pSecond = makeQuad(view.pDomain, MexPoint3d(10, -3, 0), 4, BLUE);
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    // The scene is added a second time on purpose: the count below must stay at 1.
    group.addScene(view.pScene.get());
    EXPECT_EQ(group.sceneCount(), 1u) << "no duplicates";
    Target first(&group, "1");
    Target second(&group, "2");
    first.setEnterSound("enter 1");
    second.setEnterSound("enter 2");
    Record firstRecord(group, &first, pFirst);
    Record secondRecord(group, &second, pSecond);
    pManager->setActiveCommandGroup(&group);

    const MexPoint2d pixel = view.pixelOf(MexPoint3d(10, -3, 0));
    ASSERT_GT(pixel.x(), WIDTH / 2) << "-y lies to the right";
    PumpedApp app;
    // Only the first step does something. The empty ones keep the application running after the
    // motion, so the pointer's new place can be picked up before the checks.
    app.steps = {[&] { app.pushMotion(int(pixel.x()), int(pixel.y())); }, [] {}, [] {}};
    ASSERT_EQ(app.run(), 0);
    EXPECT_TRUE(second.isHovered());
    // A single sound shows that the first quad's target was not entered on the way.
    EXPECT_EQ(soundLog.sounds, (Strings{"enter 2"}));

    const rentest::Frame frame = renderFrame();
    // The pixel that picked the second target must also show its blue, and the other quad's pixel
    // green, so picking and drawing use the same projection.
    EXPECT_TRUE(rentest::near(frame.at(std::uint32_t(pixel.x()), std::uint32_t(pixel.y())), 0, 0, 255));
    const MexPoint2d other = view.pixelOf(MexPoint3d(10, 3, 0));
    EXPECT_TRUE(rentest::near(frame.at(std::uint32_t(other.x()), std::uint32_t(other.y())), 0, 255, 0));
    // The scene manager outlives the local view, so the scene has to be taken out before the view
    // deletes it.
    pSceneManager->removeScene(view.pScene.get());
}

TEST_F(W4dTest, APerspectivePickRunsHalfAMillionAlongThePointersLine)
{
    W4dView view(pSceneManager, true);
    GuiCursor::Position centre{WIDTH / 2, HEIGHT / 2};
    // The pointer is at the middle of the screen and the camera looks along x from the origin, so
    // the line runs from 0 to 500000 on x with y and z near 0.
    const MexLine3d line = guiW4dPickLine(*view.pScene, centre);
    EXPECT_FLOAT_EQ(line.end1().x(), 0);
    EXPECT_NEAR(line.end2().x(), 500000.0f, 0.1f);
    EXPECT_NEAR(line.end2().y(), 0.0f, 0.1f);
    EXPECT_NEAR(line.end2().z(), 0.0f, 0.1f);
    EXPECT_EQ(line.cachedLength(), -1.0f) << "the length not yet computed";
    W4dView orthographic(pSceneManager, false);
    // An orthographic line keeps its offset over its whole length: ten pixels to the right is y =
    // -10 at both ends. It starts at x = 1 and ends at 500001, the same 500000 further on.
    const MexLine3d along = guiW4dPickLine(*orthographic.pScene, GuiCursor::Position{WIDTH / 2 + 10, HEIGHT / 2});
    EXPECT_FLOAT_EQ(along.end1().x(), 1.0f) << "on the near plane";
    EXPECT_NEAR(along.end1().y(), -10.0f, 1e-4f) << "ten pixels right, a world unit a pixel";
    EXPECT_NEAR(along.end2().x(), 500001.0f, 0.1f);
    EXPECT_NEAR(along.end2().y(), -10.0f, 1e-4f);

    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    Target near(&group, "near");
    Target far(&group, "far");
    // The near quad at 499000 lies within the line's reach of 500000; the far one at 501000 lies
    // 1000 beyond it.
    Record nearRecord(group, &near, makeQuad(view.pDomain, MexPoint3d(499000, 0, 0), 1000, GREEN));
    Record farRecord(group, &far, makeQuad(view.pDomain, MexPoint3d(501000, 0, 0), 100000, BLUE));
    pManager->setActiveCommandGroup(&group);
    movePointer(WIDTH / 2, HEIGHT / 2);
    frame();
    EXPECT_TRUE(near.isHovered());
    // Without the near quad, the far one lies beyond the line's end.
    nearRecord.removeAllEntities();
    // The domain's first child is the camera, made by the view's constructor, so the next sibling
    // is the near quad. Creating another entity in this domain earlier in the test would make this
    // delete the wrong one. The record was emptied first, so it does not keep the deleted quad.
    delete view.pDomain->pFirstChild()->pNextSibling(); // the near quad, made first
    frame();
    EXPECT_FALSE(group.hasHoveredTarget());
    // Nothing is picked either, which rules out that the far quad was hit but merely not hovered.
    EXPECT_FALSE(group.hasPickedTarget());
}

TEST_F(W4dTest, TheFirstSceneAddedWinsAndAHitOfNoRecordHidesTheRest)
{
    W4dView a(pSceneManager, true);
    W4dView b(pSceneManager, true);
    GuiW4dCommandGroup group;
    Target targetA(&group, "A");
    Target targetB(&group, "B");
    W4dCustom* pQuadA = makeQuad(a.pDomain, MexPoint3d(20, 0, 0), 4, GREEN);
    Record recordA(group, &targetA, pQuadA);
    Record recordB(group, &targetB, makeQuad(b.pDomain, MexPoint3d(5, 0, 0), 4, BLUE));
    // Scene A goes in first although its quad is at 20 and B's at 5: distances are not compared
    // between scenes.
    group.addScene(a.pScene.get());
    group.addScene(b.pScene.get());
    pManager->setActiveCommandGroup(&group);
    movePointer(WIDTH / 2, HEIGHT / 2);
    frame();
    EXPECT_TRUE(targetA.isHovered()) << "though B's quad is nearer its camera";

    recordA.removeEntity(pQuadA);
    frame();
    // The quad of A is still hit, and that hit ends the search even though no record claims it. B
    // is not asked.
    EXPECT_FALSE(group.hasPickedTarget()) << "A's quad belongs to no record";

    group.removeScene(a.pScene.get());
    // Removing a scene that is no longer in the group changes nothing.
    group.removeScene(a.pScene.get());
    frame();
    EXPECT_TRUE(targetB.isHovered());
    EXPECT_EQ(group.scene(0), b.pScene.get());

    // A scene without a camera is passed over.
    W4dRoot bare(20);
    W4dScene noCamera(&bare);
    // The scene without a camera is put in front of B, so B can be reached only if the search goes
    // on past it.
    group.removeAllScenes();
    group.addScene(&noCamera);
    group.addScene(b.pScene.get());
    frame();
    EXPECT_TRUE(targetB.isHovered());
}

TEST_F(W4dTest, RecordsMatchDescendantsUnlessExactAndTheFirstRegisteredWins)
{
    W4dView view(pSceneManager, true);
    auto* pHolder = new W4dEntity(view.pDomain, MexTransform3d(MexPoint3d(10, 0, 0)));
    // The quad sits at its parent's origin, so in the world it is at x = 10, straight ahead of the
    // camera.
    W4dCustom* pQuad = makeQuad(pHolder, MexPoint3d(0, 0, 0), 4, GREEN);
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    Target exact(&group, "exact");
    Target loose(&group, "loose");
    Target other(&group, "other");
    // With an exact match the record accepts only the entity it lists; without it, the descendants
    // of that entity count too.
    Record exactRecord(group, &exact, pHolder, true);
    EXPECT_TRUE(exactRecord.containsEntity(pHolder));
    EXPECT_FALSE(exactRecord.containsEntity(pQuad));
    pManager->setActiveCommandGroup(&group);
    movePointer(WIDTH / 2, HEIGHT / 2);
    frame();
    EXPECT_FALSE(group.hasPickedTarget()) << "the hit is the quad, not the holder it lists";

    {
        // The scope gives these two records a limited life. Both accept the quad, and the loose
        // one answers because it is registered first.
        Record looseRecord(group, &loose, pHolder);
        Record otherRecord(group, &other, pQuad, true);
        EXPECT_TRUE(looseRecord.containsEntity(pQuad));
        EXPECT_EQ(looseRecord.name(), string("GuiW4dCursorTarget"));
        frame();
        EXPECT_TRUE(loose.isHovered()) << "registered before the record listing the quad itself";
    }
    // The exact record on the holder is still registered ahead of this one but does not accept the
    // quad. Were the loose record still there, it would win as before.
    Record otherRecord(group, &other, pQuad, true);
    frame();
    EXPECT_TRUE(other.isHovered()) << "the records unregistered with their end";
}

TEST_F(W4dTest, TextIsPickedOnlyWhenSolid)
{
    W4dView view(pSceneManager, false);
    GuiFont& font = dejaVu();
    auto* pHolder = new W4dEntity(view.pDomain, MexTransform3d());
    // The text starts at y = 200, z = 100, runs towards -y and goes down towards -z. It hangs
    // beneath the holder, so the record on the holder accepts hits on it as a descendant.
    GuiW4dText text(&font, pHolder, MexPoint3d(10, 200, 100), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    text.setText("AB");
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    Target textTarget(&group, "text");
    Target behind(&group, "behind");
    Record textRecord(group, &textTarget, pHolder);
    // This quad stands 40 behind the text and is 60 wide, so a line that passes through the letter
    // still hits something.
    Record behindRecord(group, &behind, makeQuad(view.pDomain, MexPoint3d(50, 200, 100), 60, BLUE));
    pManager->setActiveCommandGroup(&group);
    // The middle of A, 16 pixels high from the text's top.
    pointAt(view, MexPoint3d(10, 200 - font.character('A')->displayWidth() / 2.0f, 92));
    frame();
    EXPECT_TRUE(behind.isHovered()) << "the line passes through text that is not solid";
    // The text is made solid before its meshes are built again, so the next frame picks against
    // solid ones. The pointer has not moved, and the text now hides the quad.
    text.setSolid(true);
    text.buildMeshes();
    frame();
    EXPECT_TRUE(textTarget.isHovered());
}

TEST_F(W4dTest, AnOrthographicPickStartsFromTheTerrainDomainUnderTheLine)
{
    W4dView view(pSceneManager, false);
    // The quad is in a second domain with no portal from the camera's, so a search from the
    // camera's own domain cannot reach it. Only the terrain query leads there.
    auto* pTerrainDomain = new W4dDomain(view.pRoot, MexTransform3d());
    W4dCustom* pQuad = makeQuad(pTerrainDomain, MexPoint3d(30, 0, 0), 20, GREEN);
    OneDomainTerrain terrain(pTerrainDomain);
    view.pRoot->terrainQuery(&terrain);
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    Target target(&group, "T");
    Record record(group, &target, pQuad);
    pManager->setActiveCommandGroup(&group);
    movePointer(WIDTH / 2, HEIGHT / 2);
    frame();
    EXPECT_TRUE(target.isHovered());

    // The flexi group searches from the camera's own domain only.
    FlexiGroup flexi;
    // The group takes over the handler, so the test does not delete it. The handler would answer
    // with the target, so a false result below means that no entity was hit at all.
    flexi.addPickHandler(view.pScene.get(), new LoggingHandler("h", &target));
    GuiCursorTarget* pFound = nullptr;
    EXPECT_FALSE(flexi.findCursorTarget(pFound, cursor));
    // The terrain is a local declared after the view and ends before it; clearing the query keeps
    // the root from holding a pointer to it.
    view.pRoot->clearTerrainQuery();
}

TEST_F(W4dTest, APickFromBeyondTheLevelStartsWhereTheLineComesOverTheGround)
{
    // The camera in its own domain, looking along x; the level's one domain holds a quad 30 on,
    // with no portal between the two.
    W4dView view(pSceneManager, true);
    auto* pTerrainDomain = new W4dDomain(view.pRoot, MexTransform3d());
    // With a size of 20 around y = 50 the quad is crossed by every line that runs along x at y =
    // 50 and goes far enough.
    W4dCustom* pQuad = makeQuad(pTerrainDomain, MexPoint3d(30, 50, 0), 20, GREEN);
    OneDomainTerrain terrain(pTerrainDomain);
    view.pRoot->terrainQuery(&terrain);
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    Target target(&group, "T");
    Record record(group, &target, pQuad);
    pManager->setActiveCommandGroup(&group);
    movePointer(WIDTH / 2, HEIGHT / 2);
    struct Case
    {
        MexPoint3d camera;
        bool hovered;
    };
    // Beyond the level's edge, before it, over its ground (searched from the camera's domain),
    // and on a line that never comes over it.
    for (const Case& c : {Case{MexPoint3d(-10, 50, 0), true}, Case{MexPoint3d(-400, 50, 0), true},
                          Case{MexPoint3d(5, 50, 0), false}, Case{MexPoint3d(-10, 150, 0), false}})
    {
        // From x = -10 or -400 the line comes over the level at x = 0 and meets the quad at 30. At
        // x = 5 the camera is already above the ground, so the search stays in its own domain,
        // which has no quad. At y = 150 the line passes outside the 0 to 100 range.
        view.pCamera->localTransform(MexTransform3d(c.camera));
        frame();
        EXPECT_EQ(target.isHovered(), c.hovered) << c.camera;
    }
    // As the terrain ends before the view, the root must let go of it here.
    view.pRoot->clearTerrainQuery();
}

TEST_F(W4dTest, TheFlexiGroupAsksTheLastAddedPairFirstAndOwnsTheHandlers)
{
    W4dView a(pSceneManager, true);
    W4dView b(pSceneManager, true);
    makeQuad(a.pDomain, MexPoint3d(20, 0, 0), 4, GREEN);
    makeQuad(b.pDomain, MexPoint3d(5, 0, 0), 4, BLUE);
    W4dScene* pA = a.pScene.get();
    W4dScene* pB = b.pScene.get();
    {
        // The group gets a scope of its own, so that it ends while both scenes still exist and its
        // deletions can be read from the log afterwards.
        FlexiGroup flexi;
        Target targetA(&flexi, "A");
        Target targetB(&flexi, "B");
        flexi.addPickHandler(pA, new LoggingHandler("a", &targetA));
        flexi.addPickHandler(pB, new LoggingHandler("b", &targetB));
        EXPECT_TRUE(flexi.hasPickHandler(pA));
        EXPECT_TRUE(flexi.hasPickHandler(pB));
        pManager->setActiveCommandGroup(&flexi);
        movePointer(WIDTH / 2, HEIGHT / 2);
        frame();
        EXPECT_TRUE(targetB.isHovered());
        // Only b is asked: it was added last and its quad was hit at x = 5, so the search stops
        // there.
        EXPECT_EQ(takeLog(), (Strings{"handler b at x 5", "enter B"}));

        flexi.removePickHandler(pB);
        EXPECT_FALSE(flexi.hasPickHandler(pB));
        frame();
        EXPECT_TRUE(targetA.isHovered());
        // The removal deletes the handler at once, before the next frame. The frame then asks a,
        // and the old target is left before the new one is entered.
        EXPECT_EQ(takeLog(), (Strings{"delete handler b", "handler a at x 20", "leave B", "enter A"}));

        // The first scene hit decides, whatever its handler answers.
        flexi.addPickHandler(pB, new LoggingHandler("none", nullptr));
        frame();
        EXPECT_FALSE(flexi.hasHoveredTarget());
        W4dRoot bare(20);
        W4dScene noCamera(&bare);
        // This scene has no pair in the group yet; removing it must do no harm.
        flexi.removePickHandler(&noCamera);
        flexi.addPickHandler(&noCamera, new LoggingHandler("no camera", nullptr));
        // Throws away what the steps so far have logged, so the next check sees one frame only.
        takeLog();
        frame();
        EXPECT_EQ(takeLog(), (Strings{"handler none at x 5"})) << "a scene without a camera is passed over";
        // The group outlives this scene, so the pair is removed while the scene still exists. Its
        // deletion message is dropped with the log.
        flexi.removePickHandler(&noCamera);
        takeLog();
    }
    // The targets are locals declared after the group, so B and A go before it. The group then
    // deletes its remaining handlers from the last added to the first.
    EXPECT_EQ(takeLog(), (Strings{"delete B", "delete A", "delete handler none", "delete handler a"}))
        << "the key handlers first, then the handlers, the last added first";
}

TEST(GuiW4dBoundedIdMapper, ClientDataNamesTheTargetOfItsId)
{
    GuiW4dCommandGroup group;
    Target seven(&group, "7");
    Target first(&group, "1");
    // A bound of 10 leaves the ids 1 to 9; 0 is kept for "no id".
    GuiW4dBoundedIdMapper mapper(10);
    mapper.addWithId(7, &seven);
    EXPECT_EQ(mapper.add(&first), 1u);
    W4dEntity entity;
    const MexPoint3d at(0, 0, 0);
    // Starts with a target that is not the expected one, so the checks can tell a written result
    // from an untouched one.
    GuiCursorTarget* pOut = &first;
    entity.clientData(7);
    EXPECT_TRUE(mapper.cursorTargetForEntity(entity, at, pOut));
    EXPECT_EQ(pOut, &seven);
    // These are 0, the bound itself and a value beyond a signed 32-bit range. All are refused, and
    // the caller's pointer stays as it was.
    for (const std::uint32_t untouched : {0u, 10u, 4000000000u})
    {
        entity.clientData(untouched);
        pOut = &first;
        EXPECT_FALSE(mapper.cursorTargetForEntity(entity, at, pOut)) << untouched;
        EXPECT_EQ(pOut, &first) << untouched;
    }
    mapper.remove(7);
    entity.clientData(7);
    EXPECT_FALSE(mapper.cursorTargetForEntity(entity, at, pOut));
    // A freed id also returns false but does overwrite the pointer, unlike an id out of range.
    // Callers must look at the result and not at the pointer.
    EXPECT_EQ(pOut, nullptr) << "a freed id gives null";

    // Ids 1 to 9: after 1, the next free ones from 2 on; a full mapper gives 0.
    for (std::uint32_t id = 2; id < 10; ++id)
        EXPECT_EQ(mapper.add(&first), id);
    EXPECT_EQ(mapper.add(&seven), 0u);
    mapper.remove(4);
    // With a single gap, the freed 4 is given out again.
    EXPECT_EQ(mapper.add(&seven), 4u);
}
