// Text in the 3D world drawn on the headless device and read back.

#include "w4dfixture.hpp"

#include "gui/font.hpp"
#include "gui/w4dtext.hpp"

#include "world/domain.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/specialentities.hpp"

using guitest::W4dTest;
using guitest::W4dView;

namespace
{
bool reddish(std::uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r - g > 2 || r - b > 2;
}

bool grey(std::uint32_t pixel)
{
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    return r > 100 && std::abs(r - g) <= 2 && std::abs(r - b) <= 2;
}
} // namespace

TEST_F(W4dTest, OnlyTheColouredGlyphReadsRedWhereTheFontPutsIt)
{
    W4dView view(pSceneManager, false);
    pSceneManager->addScene(0, view.pScene.get());
    GuiFont& font = dejaVu();
    // Pixel (px, py) of the orthographic view of height 240 over 640 x 480 lies at y = 320 - px,
    // z = 240 - py (the screen's right is -y); the text starts at pixel (120, 140), one font unit a
    // pixel, and runs to the right as a dialog's text does.
    GuiW4dText text(&font, view.pDomain, MexPoint3d(10, 200, 100), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    text.setPixelScale(*view.pScene, 1.0);
    EXPECT_DOUBLE_EQ(text.scale(), 1.0);
    text.setText("A<colour:red>B<colour:off>C");
    ASSERT_EQ(text.entities().size(), 3u);

    const rentest::Frame frame = renderFrame();
    const int wA = font.character('A')->displayWidth();
    const int wB = font.character('B')->displayWidth();
    const int wC = font.character('C')->displayWidth();
    ASSERT_EQ(font.fontHeight(), 16);
    const std::uint32_t top = 140, bottom = 156;
    const std::uint32_t a = 120, b = a + wA, c = b + wB, end = c + wC;
    EXPECT_GT(frame.count(b, top, c, bottom, [](std::uint32_t p) { return rentest::near(p, 255, 0, 0); }), 8)
        << "B's stem in full red";
    EXPECT_EQ(frame.count(b, top, c, bottom, grey), 0);
    EXPECT_EQ(frame.count(a, top, b, bottom, reddish), 0);
    EXPECT_GT(frame.count(a, top, b, bottom, grey), 8) << "A in the glyph's own white";
    EXPECT_EQ(frame.count(c, top, end, bottom, reddish), 0);
    EXPECT_GT(frame.count(c, top, end, bottom, grey), 8);
    // Nothing beyond the three rectangles.
    const auto lit = [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; };
    EXPECT_EQ(frame.count(0, 0, frame.width, top, lit), 0);
    EXPECT_EQ(frame.count(0, bottom, frame.width, frame.height, lit), 0);
    EXPECT_EQ(frame.count(0, top, a, bottom, lit), 0);
    EXPECT_EQ(frame.count(end, top, frame.width, bottom, lit), 0);
    pSceneManager->removeScene(view.pScene.get());
}
