// The road of one click through a 3D command group: SDL events over a push button's quad.

#include "controlsfixture.hpp"
#include "w4dfixture.hpp"

#include "gui/w4dcommandgroup.hpp"

#include "world/domain.hpp"
#include "world/scene.hpp"
#include "world/specialentities.hpp"

using guitest::ControlsTest;
using guitest::PushButton;
using guitest::Strings;

TEST_F(ControlsTest, OneClickOnAPushButtonsQuadInA3dGroup)
{
    // The order of these locals matters: they end in reverse, so the record goes before its
    // button, the button before the group, and the view before the screen whose scene manager it
    // was made with.
    guitest::W4dScreen screen;
    guitest::W4dView view(screen.pSceneManager, true);
    const MexPoint3d centre(10, -2, 1);
    W4dCustom* pQuad = guitest::makeQuad(view.pDomain, centre, 2, RenColour(1, 1, 1));
    GuiW4dCommandGroup group;
    group.addScene(view.pScene.get());
    PushButton button("B", &group);
    button.setEnterSound("enter");
    button.setClickSound("click");
    GuiW4dCursorTarget record(group, &button, false);
    record.addEntity(pQuad);
    pManager->setActiveCommandGroup(&group);

    const MexPoint2d pixel = view.pixelOf(centre);
    // The motion has a phase to itself, so whatever hovering logs lands in logs[0] and logs[1]
    // holds the click alone. Press and release share one phase and must still give a single click.
    const std::vector<Strings> logs = runPhases({
        [&] { pushMotion(int(pixel.x()), int(pixel.y())); },
        [&] {
            pushButton(true);
            pushButton(false);
        },
    });
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(logs[1], (Strings{"focus B", "pressed B", "released B", "clicked B"})) << "one click";
    EXPECT_EQ(soundLog.sounds, (Strings{"enter", "click"})) << "entered once, one click sound";
}
