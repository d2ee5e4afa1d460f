// The wizard portrait panel on its test dialog: the mana dial's wedges, the health fill, the
// panel slots and panels sharing a slot, the selection and the tooltip text.

#include "game/screens/ingame/panelmeshes.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tooltip.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/texture.hpp"
#include "world/entity.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& portraitDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Portrait_Test");
}

// The panel is built under the scaffold's root, so callers declare the scaffold first and the
// panel after it; reverse destruction order then ends the panel while that root still exists.
std::unique_ptr<VLGuiWizardPortraitPanel> makePanel(const VLGuiDialogScaffold& scaffold)
{
    const VLGuiDialogData& dialog = portraitDialog();
    return std::make_unique<VLGuiWizardPortraitPanel>(dialog.itemData("Wizard_Icon"),
                                                      dialog.itemData("Wizard_Icon_Tooltip"), scaffold.root());
}

// "F" full, "c" cost, "." empty, "?" any other texture, by material.
std::string dialOf(const VLGuiWizardPortraitPanel& panel)
{
    std::string dial;
    for (const RenMaterial& material : *panel.clockDial().physicalObject()->materials(0))
    {
        const std::string name(material.texture().fileName().view());
        // A texture that matches none of the three names becomes '?', so a wrong material shows up
        // as a mismatch in the compared string instead of passing for an empty wedge.
        dial += name.find("wizard_clock_full") != std::string::npos    ? 'F'
                : name.find("wizard_clock_cost") != std::string::npos  ? 'c'
                : name.find("wizard_clock_empty") != std::string::npos ? '.'
                                                                        : '?';
    }
    return dial;
}

// Reads one vertex of the entity's first mesh. The entity must have a physical object whose mesh
// instance 0 is a RenFixedMeshInstance: the pointer is dereferenced and the cast made without a
// check. The const_cast serves only to reach the vertex accessor, and nothing is written through
// it.
RenMeshVertex vertexOf(const W4dEntity& entity, std::uint16_t index)
{
    const W4dPhysicalObject& object = *entity.physicalObject();
    RenMesh& mesh = const_cast<RenMesh&>(static_cast<const RenFixedMeshInstance&>(object.meshInstance(0)).mesh());
    return mesh.vertex(index);
}

// A dial of materials 0 to 23 from the runs given in material order.
std::string dial(std::initializer_list<std::pair<int, char>> runs)
{
    // The run lengths have to add up to 24, one character per material, or the string cannot equal
    // what dialOf returns.
    std::string text;
    for (const auto& [n, c] : runs)
        text += std::string(std::size_t(n), c);
    return text;
}
} // namespace

TEST(VLGuiWizardPortraitPanel, TheManaDialShowsManaLeftPendingCostAndTheEmptyRest)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(portraitDialog(), true);
        auto panel = makePanel(scaffold);
        struct Case
        {
            const char* what;
            double fraction;
            std::uint32_t pending, maxMana;
            // Wedge counts out of 24: bFull is where the mana held ends, pending cost included,
            // and bAvailable is where the mana left after paying that cost ends. Wedges between
            // the two show the cost.
            std::uint32_t bFull, bAvailable;
            std::string dial;
        };
        // Wedge w is drawn by material (w + 18) % 24, which is why the strings seem to start in
        // the middle. For mana 60 of 120 with 30 pending, the boundaries are 0.5 * 24 = 12 and
        // 0.25 * 24 = 6: wedges 0 to 5 are full (materials 18 to 23), 6 to 11 cost (materials 0 to
        // 5), and the rest empty (6 to 17). Boundaries stay within 1 to 23, so no mana still shows
        // one full wedge and full mana one empty wedge. A maximum of 0 gives the same dial as no
        // mana, whatever the fraction.
        const Case cases[] = {
            {"mana 60 of 120, pending 30", 0.5, 30, 120, 12, 6, dial({{6, 'c'}, {12, '.'}, {6, 'F'}})},
            {"mana 0", 0.0, 0, 120, 1, 1, dial({{18, '.'}, {1, 'F'}, {5, '.'}})},
            {"pending above the mana", 0.5, 90, 120, 12, 1, dial({{6, 'c'}, {12, '.'}, {1, 'F'}, {5, 'c'}})},
            {"pending under half a wedge", 0.5, 2, 120, 12, 12, dial({{6, 'F'}, {12, '.'}, {6, 'F'}})},
            {"full, nothing pending", 1.0, 0, 120, 23, 23, dial({{17, 'F'}, {1, '.'}, {6, 'F'}})},
            {"maximum mana 0", 0.5, 10, 0, 1, 1, dial({{18, '.'}, {1, 'F'}, {5, '.'}})},
        };
        // One panel serves all the cases in turn, so each call has to set every wedge again; a
        // texture left over from the case before would show in the string.
        for (const Case& c : cases)
        {
            panel->setManaClock(c.fraction, c.pending, c.maxMana);
            EXPECT_EQ(panel->fullBoundary(), c.bFull) << c.what;
            EXPECT_EQ(panel->availableBoundary(), c.bAvailable) << c.what;
            EXPECT_EQ(dialOf(*panel), c.dial) << c.what;
        }
        // Under half a wedge the second call moved the shared vertex last: to 174 degrees.
        panel->setManaClock(0.5, 2, 120);
        // Both boundaries round to wedge 12 here, since 2 of 120 is only 0.4 of a wedge and 11.6
        // rounds up. They therefore share one rim vertex. The mana held would put it at 180
        // degrees, the mana left at (0.5 - 2/120) * 360 = 174. The angle runs from +z towards -y,
        // so z is the radius times cos 174 and y is minus the radius times sin 174.
        const MexPoint3d shared = vertexOf(panel->clockDial(), CLOCK_VERTEX_TABLE[12]).position();
        EXPECT_NEAR(shared.z(), CLOCK_RADIUS * -0.99452f, 1e-3f);
        EXPECT_NEAR(shared.y(), -CLOCK_RADIUS * 0.10453f, 1e-3f);

        // Sets the dial again for the picture, because the shared vertex check left a pending cost
        // of 2 on it.
        panel->setManaClock(0.5, 30, 120);
        panel->setHealth(0.6);
        app.frames(2);
        screentest::picture("portrait_panel_mana_half_pending_quarter");
    });
}

TEST(VLGuiWizardPortraitPanel, HealthFillsTheBackdropAndFaceFromTheBottom)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(portraitDialog(), true);
        auto panel = makePanel(scaffold);
        panel->setHealth(0.25);
        for (W4dEntity* pQuad : {&panel->discoBackdrop(), &panel->facePortrait()})
        {
            // Vertices 4 and 2 give the top and bottom of the whole quad, while vertices 0 and 1
            // form the edge that moves with health. At 0.25 that edge lies 0.75 of the height
            // below the top.
            const float top = vertexOf(*pQuad, 4).position().z();
            const float h = top - vertexOf(*pQuad, 2).position().z();
            ASSERT_GT(h, 0.0f);
            for (std::uint16_t i : {0, 1})
            {
                EXPECT_NEAR(vertexOf(*pQuad, i).position().z(), top - 0.75f * h, 1e-4f) << "vertex " << i;
                // The texture coordinate moves with the edge, to 0.75, so the picture is cropped
                // at the fill line and not squeezed into the smaller quad.
                EXPECT_NEAR(vertexOf(*pQuad, i).uv().y(), 0.75f, 1e-6f) << "vertex " << i;
            }
        }
        app.frames(2);
        screentest::picture("portrait_panel_health_quarter");
        panel->setHealth(1.0);
        // At full health the moving edge meets the top exactly, so the heights are compared
        // without a tolerance.
        EXPECT_EQ(vertexOf(panel->facePortrait(), 0).position().z(), vertexOf(panel->facePortrait(), 4).position().z());
    });
}

TEST(VLGuiWizardPortraitPanel, AFifthPanelTakesSlotFourAndPanelsSharingASlotKeepTheirOwnModels)
{
    screentest::runScreen([](ScreenApp&) {
        VLGuiDialogScaffold scaffold(portraitDialog(), true);
        std::vector<std::unique_ptr<VLGuiWizardPortraitPanel>> panels;
        for (int i = 0; i < 6; ++i)
            panels.push_back(makePanel(scaffold));
        // Slots 0 to 4 are handed out in order, and the sixth panel gets slot 4 as well instead of
        // being refused.
        const std::uint32_t expected[] = {0, 1, 2, 3, 4, 4};
        for (std::size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->slot(), expected[i]) << "panel " << i;

        // The two of slot 4: one's dial and face edits leave the other's vertices where they were.
        VLGuiWizardPortraitPanel& fifth = *panels[4];
        VLGuiWizardPortraitPanel& sixth = *panels[5];
        // Taken before the fifth panel is edited, and compared exactly afterwards, because the
        // sixth panel's vertices should not be written at all.
        const MexPoint3d before = vertexOf(sixth.clockDial(), CLOCK_VERTEX_TABLE[6]).position();
        const float faceBefore = vertexOf(sixth.facePortrait(), 0).position().z();
        fifth.setManaClock(0.5, 60, 120);
        fifth.setHealth(0.0);
        const MexPoint3d after = vertexOf(sixth.clockDial(), CLOCK_VERTEX_TABLE[6]).position();
        EXPECT_EQ(after.y(), before.y());
        EXPECT_EQ(after.z(), before.z());
        EXPECT_EQ(vertexOf(sixth.facePortrait(), 0).position().z(), faceBefore);
        // Shows that the fifth panel's own face did move, without which the unchanged sixth would
        // prove nothing.
        EXPECT_NE(vertexOf(fifth.facePortrait(), 0).position().z(), faceBefore);

        // Destroying the panel gives slot 1 back, and the next panel takes it in preference to
        // sharing slot 4. The null pointer stays in the vector, so the other indices do not shift.
        panels[1].reset();
        panels.push_back(makePanel(scaffold));
        EXPECT_EQ(panels.back()->slot(), 1u) << "the freed slot";
    });
}

TEST(VLGuiWizardPortraitPanel, ShowsSelectionAndAllianceMarksAndWritesItsTooltip)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(portraitDialog(), true);
        auto panel = makePanel(scaffold);
        panel->setSelected(false);
        panel->setNotReciprocated(false);
        app.frames(2);
        screentest::picture("portrait_panel_plain");
        panel->setSelected(true);
        // A repeated call must leave the mark shown, not toggle it off.
        panel->setSelected(true);
        EXPECT_TRUE(panel->selectionRect().visible());
        panel->setNotReciprocated(true);
        EXPECT_TRUE(panel->notReciprocatedMarker().visible());

        // The first call comes before a tooltip has been created and has to be harmless; the
        // second writes into the existing one. The arguments are mana, then health, the reverse of
        // their order in the text.
        panel->setToolTipText(60, 30);
        VLGuiToolTip* pToolTip = panel->createToolTip();
        panel->setToolTipText(60, 30);
        EXPECT_EQ(std::string(pToolTip->text().view()), "Health 30, mana 60");
        pToolTip->visible(true);
        app.frames(2);
        screentest::picture("portrait_panel_selected_with_tooltip");
        panel->setClientData(7);
        EXPECT_EQ(panel->facePortrait().clientData(), 7u);
        EXPECT_EQ(panel->notReciprocatedMarker().clientData(), 0u) << "the mark is not picked";
    });
}

// The ring round the dial shrinks with the panel, steady and while it shows the wizard hurt:
// at a third of its size nothing of its blue or red lies farther out than a third of its radius.
TEST(VLGuiWizardPortraitPanel, TheManaRingTakesThePanelsScaleSteadyAndHurt)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(portraitDialog(), true);
        auto panel = makePanel(scaffold);
        panel->setSelected(false);
        panel->setNotReciprocated(false);
        panel->setScale(MexVec3(0.35f, 0.35f, 1.0f));
        app.frames(2);
        // The panel's middle is the test dialog's (320, 240); the ring is 176 wide at full size.
        const auto farOut = [](const rentest::Frame& frame, auto isRing) {
            int count = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                {
                    const int dx = x - 320, dy = y - 240;
                    // The ring's full radius is 88 pixels, and at scale 0.35 it is about 31. The
                    // limit of 40 lies between them, so a scaled ring stays inside it and an
                    // unscaled one is counted. Squared distances avoid a root per pixel.
                    if (dx * dx + dy * dy > 40 * 40 && isRing(frame.at(std::uint32_t(x), std::uint32_t(y))))
                        ++count;
                }
            return count;
        };
        const auto isBlue = [](std::uint32_t p) { return (p & 0xff) > 200 && ((p >> 16) & 0xff) < 120; };
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in the low byte. Green and blue
        // must both be low, so that white or yellow pixels do not count as red.
        const auto isRed = [](std::uint32_t p) { return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 90 && (p & 0xff) < 90; };
        const rentest::Frame steady = screentest::picture("portrait_panel_ring_steady");
        EXPECT_EQ(farOut(steady, isBlue), 0) << "the steady ring is drawn at full size";
        panel->playUnderAttack();
        app.frames(2);
        const rentest::Frame hurt = screentest::picture("portrait_panel_ring_hurt");
        EXPECT_EQ(farOut(hurt, isRed), 0) << "the hurt ring is drawn at full size";
        // Blue is checked again while the wizard is shown hurt, since the red ring could be scaled
        // and a blue one still be drawn at full size.
        EXPECT_EQ(farOut(hurt, isBlue), 0);
    });
}
