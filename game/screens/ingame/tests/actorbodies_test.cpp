// The creatures' bodies on the screen: the models read from the persisted entity files carry
// their vertices, so each goblin shows where it stands and is gone from there once hidden.

#include "game/screens/ingame/tests/goblins.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"

#include "libdev/render/tests/readback.hpp"
#include "maths/point2d.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "system/pathname.hpp"
#include "world/physicalobject.hpp"
#include "maths/point3d.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using screentest::ScreenApp;

TEST(VLGuiIngame, EachGoblinsBodyIsDrawnWhereItStands)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::GoblinBattle battle;
        // The pointer in the middle: nothing scrolls the camera between the two pictures.
        app.moveMouse(320, 240);
        app.frames(4);
        std::vector<VLLogActor*> all = ingametest::GoblinBattle::goblins(1);
        for (VLLogActor* pGoblin : ingametest::GoblinBattle::goblins(2))
            all.push_back(pGoblin);
        ASSERT_FALSE(all.empty());
        const rentest::Frame shown = screentest::picture("goblins_drawn");
        for (VLLogActor* pGoblin : all)
            pGoblin->pEntity()->visible(false);
        app.frames(1);
        const rentest::Frame hidden = screentest::picture("goblins_hidden");
        for (const VLLogActor* pGoblin : all)
        {
            // The box over the body's middle: half a metre about the point 0.3 above the feet.
            const MexPoint2d at = battle.screenOf(*pGoblin);
            const int x0 = std::max(0, int(at.x()) - 4), x1 = std::min(639, int(at.x()) + 4);
            const int y0 = std::max(0, int(at.y()) - 16), y1 = std::min(479, int(at.y()) + 4);
            int changed = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    changed += shown.at(std::uint32_t(x), std::uint32_t(y)) != hidden.at(std::uint32_t(x), std::uint32_t(y));
            EXPECT_GT(changed, 20) << "goblin " << pGoblin->clientData() << " at " << at.x() << ", " << at.y()
                                   << ": its body is not drawn";
        }
    });
}

// Each race's goblins wear their race's colour: the tunic of race 1 turns red, that of race 2
// blue, so that the player tells friend from foe. The tunic is white under the race's own
// texture (the race map's goblin1.tga to goblin8.tga), so its colour on the screen is the texture's.
TEST(VLGuiIngame, EachRacesGoblinsWearTheirRacesColour)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::GoblinBattle battle;
        app.moveMouse(320, 240);
        app.frames(4);
        const rentest::Frame shown = screentest::picture("goblins_in_race_colours");
        const struct
        {
            int race;
            bool red;
        } cases[] = {{1, true}, {2, false}};
        for (const auto& c : cases)
        {
            const std::vector<VLLogActor*> goblins = ingametest::GoblinBattle::goblins(c.race);
            ASSERT_FALSE(goblins.empty()) << "race " << c.race;
            for (const VLLogActor* pGoblin : goblins)
            {
                W4dEntity* pTorso = nullptr;
                ASSERT_TRUE(pGoblin->pEntity()->findLink("torso", &pTorso));
                const CtlCountedPtr<RenMaterialVec> tunic = pTorso->physicalObject()->materials(0);
                ASSERT_EQ(tunic->size(), 1u);
                const RenTexture texture = (*tunic)[0].texture();
                EXPECT_FALSE(texture.isNull()) << "race " << c.race;
                EXPECT_EQ(std::string(SysPathName(texture.fileName()).filename().c_str()), "goblin" + std::to_string(c.race) + ".tga");
                MexPoint3d feet;
                pGoblin->position(&feet);
                const MexPoint2d torso = battle.screenOf(MexPoint3d(feet.x(), feet.y(), feet.z() + 0.9));
                if (torso.x() < 8 || torso.x() > 631 || torso.y() < 8 || torso.y() > 471)
                    continue;
                int red = 0, blue = 0;
                for (int y = int(torso.y()) - 3; y <= int(torso.y()) + 3; ++y)
                    for (int x = int(torso.x()) - 3; x <= int(torso.x()) + 3; ++x)
                    {
                        const std::uint32_t p = shown.at(std::uint32_t(x), std::uint32_t(y));
                        const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
                        red += r > b + 20 && r > g + 20;
                        blue += b > r + 20 && b > g + 20;
                    }
                EXPECT_GT(c.red ? red : blue, 5) << "race " << c.race << " goblin at " << torso.x() << ", " << torso.y()
                                                 << ": " << red << " red and " << blue << " blue pixels";
                EXPECT_EQ(c.red ? blue : red, 0) << "race " << c.race;
            }
        }
    });
}
