// Race textures and colours on actors: hue re-colouring about the reference hue, the race map's
// texture swap, the cache per model, race and level, and races through upgrades.
#include "game/data/mobileactor.hpp"
#include "game/data/racechanger.hpp"
#include "game/data/racechangeractorspec.hpp"
#include "game/data/tests/actorfixture.hpp"

#include "maths/colourhsv.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include <gtest/gtest.h>

#include <sstream>

using gdtest::ActorTest;

namespace
{
// The colours of races 0 to 2: the reference hue, red and blue.
std::string coloursWithReference(int referenceHue)
{
    // Each row gives a race's hue first and its value last. The hue of no_race is the reference
    // the others are measured against, and the 0.5 of race_2 halves the brightness.
    return "general\n{\ncolours\n{\nno_race " + std::to_string(referenceHue) +
           " 1 1\nrace_1 0 1 1\nrace_2 240 1 0.5\n}\n}\n";
}

// With the reference at 3 degrees, the imp's cloak at 355 is 8 degrees away when measured across
// 0. A plain difference would give 352 and leave the cloak alone.
class RaceTest : public ActorTest
{
protected:
    std::string parmData() override { return gdtest::actorParmData(coloursWithReference(3)); }

    RenMaterial only(VLPhysActor& actor, const std::string& link)
    {
        const std::vector<RenMaterial> materials = linkMaterials(actor.entity(), link);
        EXPECT_EQ(materials.size(), 1u) << link;
        // A link without materials gives a default one, so the test fails at the check above and
        // does not read from an empty list.
        return materials.empty() ? RenMaterial() : materials.front();
    }
};

// Moves the reference to 20 degrees, out of reach of the cloak.
class FarReferenceTest : public RaceTest
{
protected:
    std::string parmData() override { return gdtest::actorParmData(coloursWithReference(20)); }
};

ColourHSV hsv(const RenColour& colour)
{
    ColourHSV result;
    result.fromRGB(colour);
    return result;
}
} // namespace

TEST_F(RaceTest, AHueWithin10DegreesOfTheReferenceTakesTheRacesHueAndTheRaceMapSwapsTextures)
{
    VLPhysMobileActor imp(entityOf("imp"), NO_RACE);
    EXPECT_EQ(only(imp, "cloak"), materials_.impCloak) << "race 0 applies nothing";

    imp.setRace(RACE_2);
    EXPECT_EQ(imp.race(), RACE_2);
    // 355 - 3 + 240 = 592, that is 232 degrees; the value takes race 2's factor 0.5.
    const ColourHSV cloak = hsv(only(imp, "cloak").diffuse());
    ASSERT_TRUE(cloak.hueDefined());
    EXPECT_NEAR(cloak.hue(), 232.0, 0.5);
    EXPECT_NEAR(cloak.value(), 0.5, 0.01);
    EXPECT_FLOAT_EQ(only(imp, "cloak").diffuse().alpha(), 1.0f);

    const RenMaterial skin = only(imp, "skin");
    // The skin's texture is in a race map row, so it takes that row's entry for race 2.
    EXPECT_EQ(skin.texture(), RenTexManager::instance().createTexture("goblin2.tga"));
    EXPECT_FLOAT_EQ(skin.diffuse().r(), materials_.impSkin.diffuse().r()) << "a swapped texture keeps its colours";
    EXPECT_EQ(only(imp, "head"), materials_.grey) << "grey has no hue";

    imp.setRace(RACE_1);
    // Worked out from the original 355 - 3 + 0 = 352, not from race 2's 232. A change of race must
    // start again from the model's own materials, or the shifts would add up.
    EXPECT_NEAR(hsv(only(imp, "cloak").diffuse()).hue(), 352.0, 0.5);
    EXPECT_EQ(only(imp, "skin").texture(), materials_.impSkin.texture());
}

TEST_F(FarReferenceTest, AHueFartherFromTheReferenceKeepsItsColour)
{
    VLPhysMobileActor imp(entityOf("imp"), RACE_2);
    imp.setRace(RACE_2);
    EXPECT_EQ(only(imp, "cloak"), materials_.impCloak) << "355 against 20 differs by 25 degrees";
    // The distance in hue decides about colours alone. The texture swap happens all the same.
    EXPECT_EQ(only(imp, "skin").texture(), RenTexManager::instance().createTexture("goblin2.tga"));
}

TEST_F(RaceTest, SubstitutionsAreBuiltOncePerModelAndLevel)
{
    VLPhysRaceChanger& changer = VLPhysRaceChanger::instance();
    VLPhysMobileActor first(entityOf("imp"), NO_RACE);
    first.setRace(RACE_2);
    // An absolute count, so the shared race changer must start the test with no builds.
    EXPECT_EQ(changer.nBuilds(), 1u);
    VLPhysMobileActor second(entityOf("imp"), NO_RACE);
    second.setRace(RACE_1);
    second.setRace(RACE_2);
    // RACE_1 is asked for here for the first time and still costs no build: one build covers the
    // races of a model at a level.
    EXPECT_EQ(changer.nBuilds(), 1u) << "the second actor of the model uses the cache";
    EXPECT_EQ(only(second, "cloak"), only(first, "cloak"));
    EXPECT_EQ(changer.substitution(first, N_RACES, 0), nullptr);
    EXPECT_EQ(changer.substitution(first, NO_RACE, 0), nullptr);
    EXPECT_EQ(changer.substitution(first, RACE_2, 5), nullptr) << "not the actor's level";
    EXPECT_EQ(changer.nBuilds(), 2u) << "that level was asked for: a build at the actor's level 0 again";

    VLPhysMobileActor goblin(entityOf("goblin"), RACE_1);
    goblin.setRace(RACE_1);
    // Taken after setRace(), so the goblin's build at its first level is not counted below.
    const std::size_t before = changer.nBuilds();
    goblin.upgrade();
    // The upgrade puts the race on the new model, and the cache has nothing for that level yet.
    EXPECT_EQ(changer.nBuilds(), before + 1) << "another upgrade level builds again";
}

TEST(VLPhysIRaceChangerActorSpec, OrdersByRaceThenLevelThenName)
{
    const VLPhysIRaceChangerActorSpec a(string("zebra"), RACE_1, 2);
    const VLPhysIRaceChangerActorSpec b(string("aardvark"), RACE_2, 0);
    const VLPhysIRaceChangerActorSpec c(string("aardvark"), RACE_1, 3);
    const VLPhysIRaceChangerActorSpec d(string("aardvark"), RACE_1, 2);
    // Race decides first: a comes before b although its name and its level are both greater.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < c);
    // Race and level are equal here, so the name decides.
    EXPECT_TRUE(d < a);
    // Nothing may come before itself, or the order could not serve as the key order of a sorted
    // container.
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a == VLPhysIRaceChangerActorSpec(string("zebra"), RACE_1, 2));
    std::ostringstream text;
    text << a;
    EXPECT_EQ(text.str(), "VLPhysIRaceChangerActorSpec: zebra RACE_1 2");
}
