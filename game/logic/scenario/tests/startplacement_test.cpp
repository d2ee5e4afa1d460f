// Quick battles' starts: where the placement puts a wizard, when a race's wizard is made again,
// the characters the quick-battle settings make, and their starting portmanteaus.

#include "game/logic/scenario/tests/scenariofixture.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/ingredientdata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace scntest
{
namespace
{
// Every test here works on this one shared instance, so what a battle leaves in it lasts until a
// teardown or the next load.
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// "law:a,b neutral: chaos:-" style: each bank's alignment, then its talismans ("-" for an empty one).
std::string banksOf(const VLLogPortmanteau& portmanteau)
{
    std::string text;
    // Indexed by alignment value, not by bank number: bank 0 is chaos, but alignment 0 is law.
    const char* const names[] = {"law", "chaos", "neutral"};
    // Banks print in index order, so the text reads chaos, neutral, law. A bank without talismans
    // leaves nothing after its colon, while one empty talisman leaves "-".
    for (std::size_t i = 0; i < VLLogPortmanteau::nBanks; ++i)
    {
        const VLLogTalismanBank& bank = portmanteau.talismanBank(i);
        text += std::string(i == 0 ? "" : " ") + names[bank.alignment()] + ":";
        for (std::size_t t = 0; t < bank.size(); ++t)
            text += std::string(t == 0 ? "" : ",") +
                    (bank.at(t).isEmpty() ? std::string("-") : std::string(bank.at(t).ingredient()->name()));
    }
    return text;
}

// Lists the names on the shelf in slot order, separated by commas. Empty slots are skipped, so
// gaps do not show, and an empty shelf gives an empty text.
std::string shelfOf(const VLLogPortmanteau& portmanteau)
{
    std::string text;
    const VLLogIngredientShelf& shelf = portmanteau.ingredientShelf();
    for (std::size_t i = 0; i < VLLogIngredientShelf::capacity(); ++i)
        if (!shelf.isSlotEmpty(i))
            text += (text.empty() ? "" : ",") + std::string(shelf.slot(i)->name());
    return text;
}

// Loads small skirmishes from a scenario file written on the spot. Both helpers build on the cast
// held by the fixture, which outlives a teardown and so carries characters from one battle to the
// next.
class StartPlacement : public ScenarioTest
{
protected:
    // A skirmish of hero (PC, race 1) and foe (AI, race 2) on greenvale with the settings.
    bool loadSkirmish(const VLLogGameData& settings)
    {
        handInRaces({{VLLogRaceType::PC, "hero"}, {VLLogRaceType::AI, "foe"}});
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load opens it.
        std::ofstream("skirmish.scn", std::ios::trunc) << "race\n{\ncamera vl_zenith position 5 5\n}\n";
        // Path and game type are set on a copy, whatever the caller's settings say.
        VLLogGameData data = settings;
        data.setScenarioPath(SysPathName("skirmish.scn"));
        data.setGameType(VLLogGameType::SKIRMISH_GAME);
        // The cast must be in place before the load, which puts the races' characters into it or
        // finds them there.
        scenario().setCastOfCharacters(pCast_.get());
        return scenario().load(data);
    }
    // Fixed statistics of the settings.
    VLLogGameData fixedSettings(std::uint32_t hitPoints) const
    {
        VLLogGameData data = gameData("skirmish.scn", VLLogGameType::SKIRMISH_GAME);
        data.healthLevel_ = hitPoints;
        data.manaLevel_ = 90;
        data.controlLimit_ = 12;
        // 2 + 1 + 1 gives the 4 talismans that the cast tests expect.
        data.noOfLawTalisman_ = 2;
        data.noOfNeutralTalisman_ = 1;
        data.noOfChaosTalisman_ = 1;
        data.magicItems_ = 3;
        return data;
    }
    // Counts the wizards among a race's actors, so a wizard made again shows as one more beside
    // the first.
    static std::size_t wizardsOf(std::int32_t race)
    {
        std::size_t count = 0;
        for (const VLLogActor* pActor : scenario().raceActors(race))
            count += pActor->actorType() == VLLogActor::WIZARD ? 1 : 0;
        return count;
    }
};

TEST_F(StartPlacement, WhenEveryTryMeetsTheWorldsActorsTheFirstTryWithTheFewestWins)
{
    // The world's tower stands within 35 m of every point of greenvale: every try counts one.
    ASSERT_TRUE(loadText("races\n{\nrace hero pc\n}\nrace\n{\nname no_race\nactor tower position 10 10\n}\n"));
    // The box spans 3 to 17 with the tower at its middle, 10 10. Even a corner is only about 9.9
    // from it, well inside 35, so no try can score better than another and the first usable one
    // must win.
    const VLLogScenarioImpl::PlacementBox box = scenario().placementBox();
    EXPECT_DOUBLE_EQ(box.xMin, 3.0);
    EXPECT_DOUBLE_EQ(box.xMax, 17.0);

    // Replays the draws that findPlacement is expected to make. It works only while both use the
    // same seed, the same order of draws and the same scaling.
    MexBasicRandom tries(1234);
    MexPoint3d expected;
    bool found = false;
    for (int i = 0; i < 150 && !found; ++i)
    {
        // y is drawn before x, in statements of their own so that the order is fixed. Swapping
        // them would pair the random numbers differently and give another point.
        const double y = box.yMin + (box.yMax - box.yMin) * tries.next() / 32768.0;
        // The double divisor keeps the fraction: a draw of 16384 gives 3 + 14 * 0.5 = 10.
        const double x = box.xMin + (box.xMax - box.xMin) * tries.next() / 32768.0;
        // A try counts only if a free position is found and that position, which may differ from
        // the point asked for, still lies in the box. The box test comes second because expected
        // is filled by the first call.
        found = VLLogActorMaker::findFreePosition("wizard_law", MexPoint2d(float(x), float(y)), &expected) &&
                box.contains(expected);
    }
    ASSERT_TRUE(found);
    // A fresh generator with the seed used above, since tries has already moved on.
    MexBasicRandom random(1234);
    const MexPoint3d placed = scenario().findPlacement(1, "wizard_law", random);
    EXPECT_EQ(placed, expected);
    EXPECT_TRUE(box.contains(placed));
}

// Broadfield, the default quick battle's map: four wizards made afresh again and again, each starts
// in one of the four homesteads by the corners of the placement box, where no actor of the world
// stands within the placement's 35 m; wizards in two homesteads stand at least 40 apart.
TEST_F(StartPlacement, OnBroadfieldEveryWizardStartsInAHomestead)
{
    const SysPathName planet("models\\planets\\broadfield\\broadfield.psf");
    // The battle only borrows this level through setLevel, so it has to outlive every load below.
    LevelInGame level(pScene_.get(), makeTerrainFileSet(planet, "mesh_set_low", 0));
    ASSERT_TRUE(level.hasTerrain());
    // The battle goes before its level, whatever stops the test.
    struct TornDown
    {
        // Locals are destroyed in reverse order, so this runs before level goes, even when an
        // ASSERT leaves the test early. After a full run it follows the loop's own teardown, so a
        // second teardown in a row must be harmless.
        ~TornDown() { scenario().teardown(); }
    } tornDown;
    // Neighbouring centres are 62 apart, so circles of radius 12 around them cannot overlap and a
    // start matches one homestead at most.
    const MexPoint2d homesteads[] = {{24, 24}, {86, 24}, {86, 86}, {24, 86}};
    for (int load = 0; load < 5; ++load)
    {
        handInRaces({{VLLogRaceType::PC, "hero"}, {VLLogRaceType::AI, "two"}, {VLLogRaceType::AI, "three"},
                     {VLLogRaceType::AI, "four"}});
        VLLogGameData data = gameData("data/scenarios/broadfield/skirmish.scn", VLLogGameType::SKIRMISH_GAME);
        data.setPlanetPath(planet);
        data.setLevel(&level);
        scenario().setCastOfCharacters(pCast_.get());
        ASSERT_TRUE(scenario().load(data)) << load;
        // Race 0 holds the world's own actors; the players' races are numbered from 1 in the order
        // handed in.
        ASSERT_EQ(scenario().raceActors(0).size(), 5u) << "the shrine and the four gates";
        std::vector<MexPoint3d> starts;
        for (std::int32_t race = 1; race <= 4; ++race)
            for (const VLLogActor* pActor : scenario().raceActors(race))
                if (pActor->actorType() == VLLogActor::WIZARD)
                    starts.push_back(pActor->globalTransform().position());
        ASSERT_EQ(starts.size(), 4u) << load;
        std::vector<int> homes;
        for (const MexPoint3d& start : starts)
        {
            std::ostringstream where;
            where << "load " << load << " start " << start.x() << ' ' << start.y();
            // Checks the start against each of the world's five actors. A start at exactly 35
            // fails, as the comparison is strict.
            for (const VLLogActor* pWorlds : scenario().raceActors(0))
                EXPECT_GT(start.euclideanDistance(pWorlds->globalTransform().position()), 35.0f) << where.str();
            int home = -1;
            for (int h = 0; h < 4; ++h)
                if (std::hypot(start.x() - homesteads[h].x(), start.y() - homesteads[h].y()) < 12.0)
                    home = h;
            EXPECT_GE(home, 0) << where.str() << " lies in no homestead";
            // Pushed even when it is -1, so that homes and starts keep matching indexes for the
            // pair check.
            homes.push_back(home);
        }
        // Four starts make six pairs. Sharing a homestead excuses a pair from the distance. The 40
        // is not implied by the circles: two starts within 12 of neighbouring centres could be as
        // near as 38.
        for (std::size_t a = 0; a < starts.size(); ++a)
            for (std::size_t b = a + 1; b < starts.size(); ++b)
                EXPECT_TRUE(homes[a] == homes[b] || starts[a].euclideanDistance(starts[b]) >= 40.0f)
                    << "load " << load << ": wizards of two homesteads " << starts[a].euclideanDistance(starts[b])
                    << " apart";
        scenario().teardown();
        // Empties the names too, so the next round hands in its four races afresh.
        scenario().setRaceNames({});
    }
}

TEST_F(StartPlacement, ThePlacementBoxHoldsItsBorder)
{
    ASSERT_TRUE(loadText("races\n{\nrace hero pc\n}\n"));
    const VLLogScenarioImpl::PlacementBox box = scenario().placementBox();
    // Opposite corners on the exact border count as inside, while a hundredth beyond either edge
    // is outside.
    EXPECT_TRUE(box.contains(MexPoint3d(3.0f, 17.0f, 0.0f)));
    EXPECT_TRUE(box.contains(MexPoint3d(17.0f, 3.0f, 1.0f)));
    EXPECT_FALSE(box.contains(MexPoint3d(2.99f, 10.0f, 0.0f)));
    EXPECT_FALSE(box.contains(MexPoint3d(10.0f, 17.01f, 0.0f)));
}

TEST_F(StartPlacement, ARaceWithoutLivesGetsAWizardOnlyInATimedGame)
{
    ASSERT_TRUE(loadSkirmish(fixedSettings(100)));
    ASSERT_EQ(wizardsOf(2), 1u);
    // gameData() gives the running battle's own settings, so the change takes effect at the next
    // createRaceWizard without a reload.
    scenario().gameData().setLives(2, 0);
    scenario().createRaceWizard(2);
    EXPECT_EQ(wizardsOf(2), 1u) << "untimed: no wizard";
    // Nonzero winConditions_ is what makes the game timed here; lives stay at 0, so this alone
    // brings the second wizard.
    scenario().gameData().winConditions_ = 1;
    scenario().createRaceWizard(2);
    EXPECT_EQ(wizardsOf(2), 2u) << "timed: the wizard";
    // Race 1 has lives left, so it gets its wizard with the timed setting switched off again.
    scenario().gameData().setLives(1, 2);
    scenario().gameData().winConditions_ = 0;
    scenario().createRaceWizard(1);
    EXPECT_EQ(wizardsOf(1), 2u);
}

TEST_F(StartPlacement, ASecondSkirmishOnOneCastKeepsTheCharactersStatistics)
{
    ASSERT_TRUE(loadSkirmish(fixedSettings(100)));
    const VLLogCharacterLabel hero("hero", "wizard_law");
    ASSERT_TRUE(pCast_->contains(hero));
    EXPECT_EQ(pCast_->find(hero).maxHitPoints(), 100);
    EXPECT_EQ(pCast_->find(hero).maxMana(), 90);
    EXPECT_EQ(pCast_->find(hero).controlLimit(), 12);
    EXPECT_EQ(pCast_->find(hero).talismanCount(), 4);
    // Ends the battle but leaves pCast_ alone, so hero is still in the cast for the second load.
    scenario().teardown();

    ASSERT_TRUE(loadSkirmish(fixedSettings(50)));
    // Still 100, not the 50 just asked for: settings shape a character when it first joins the
    // cast, and one already there is only put back on stage.
    EXPECT_EQ(pCast_->find(hero).maxHitPoints(), 100);
    EXPECT_TRUE(pCast_->find(hero).isOnStage());
}

TEST_F(StartPlacement, ConfigurableStatisticsSpendThePot)
{
    VLLogGameData settings = fixedSettings(100);
    settings.statisticsAndTalisman_ = 1;
    settings.experiencePoints_ = 1000;
    VLLogCharacterData character(VLLogCharacterLabel("hero", "wizard_law"));
    // Read before the call, because applyQuickBattleSettings changes the character in place.
    const std::int32_t hitPoints = character.maxHitPoints();
    VLLogScenarioImpl::applyQuickBattleSettings(character, settings);
    // Only the direction is checked: some of the 1000 points must be gone from the pot, whatever
    // the exact split costs.
    EXPECT_LT(character.experiencePot().points(), 1000);
    EXPECT_GT(character.maxHitPoints(), hitPoints) << "the largest split, 50 %, goes to hit points";
    EXPECT_GE(character.talismanCount(), 4);
}

class StartingPortmanteau : public ScenarioTest
{
protected:
    // Builds a new character on each call, so two calls share nothing but the settings. With
    // intoTalismans false the chosen ingredients go to the shelf and the banks stay without
    // talismans.
    static std::unique_ptr<VLLogPortmanteau> make(const VLLogGameData& settings, std::int32_t talismans, bool intoTalismans)
    {
        VLLogCharacterData character(VLLogCharacterLabel("hero", "wizard_law"));
        character.setTalismanCount(talismans);
        return VLLogScenarioImpl::createStartingPortmanteau("wizard_law", settings, intoTalismans, character);
    }
};

TEST_F(StartingPortmanteau, AConfigurableTalismanCountIsSplitLawFirst)
{
    VLLogGameData settings;
    settings.statisticsAndTalisman_ = 1;
    settings.magicItemsType_ = 1;
    // Each bank gets a third and the remainder goes to law, then neutral: 7 gives law 3 and the
    // others 2, while 8 gives law 3, neutral 3 and chaos 2. Law prints last because it is bank 2.
    EXPECT_EQ(banksOf(*make(settings, 7, true)), "chaos:-,- neutral:-,- law:-,-,-");
    EXPECT_EQ(banksOf(*make(settings, 8, true)), "chaos:-,- neutral:-,-,- law:-,-,-");
    EXPECT_TRUE(make(settings, 8, true)->alignmentPricing());

    settings.statisticsAndTalisman_ = 0;
    settings.noOfLawTalisman_ = 1;
    settings.noOfChaosTalisman_ = 4;
    // With statisticsAndTalisman_ at 0 the character's 8 is ignored. The settings give law 1 and
    // chaos 4, and the neutral count was not set, so that bank is empty.
    const auto pFixed = make(settings, 8, true);
    EXPECT_EQ(banksOf(*pFixed), "chaos:-,-,-,- neutral: law:-") << "the settings' counts";
    EXPECT_FALSE(pFixed->alignmentPricing());
}

TEST_F(StartingPortmanteau, OneRandomSeedChoosesTheSameIngredientsInOrder)
{
    VLLogGameData settings;
    settings.statisticsAndTalisman_ = 1;
    settings.magicItemsType_ = 0;
    settings.magicItems_ = 4;
    settings.setRandomSeed(77);
    const auto pFirst = make(settings, 6, false);
    // Same settings, same seed: each portmanteau must start its draws from the seed, not carry on
    // where the first one stopped.
    const auto pSecond = make(settings, 6, false);
    EXPECT_EQ(banksOf(*pFirst), "chaos: neutral: law:") << "the player's own character: no talismans";
    const std::string first = shelfOf(*pFirst);
    // Commas plus one is the number of names, which must equal magicItems_. An empty shelf would
    // count as 1 and still fail.
    EXPECT_EQ(std::count(first.begin(), first.end(), ',') + 1, 4) << first;
    EXPECT_EQ(shelfOf(*pFirst), shelfOf(*pSecond));
    EXPECT_EQ(shelfOf(*pFirst),
              shelfOf(*VLLogScenarioImpl::createStartingPortmanteau(
                  "wizard_chaos", settings, false, VLLogCharacterData(VLLogCharacterLabel("foe", "wizard_chaos")))))
        << "the seed alone decides";
}

TEST_F(StartingPortmanteau, IngredientsGoIntoTalismansOfTheirSpellsAlignments)
{
    VLLogPortmanteau portmanteau;
    VLLogTalismanBank& chaos = portmanteau.talismanBank(0);
    VLLogTalismanBank& neutral = portmanteau.talismanBank(1);
    VLLogTalismanBank& law = portmanteau.talismanBank(2);
    // Frostmoss also carries a law spell: the law bank has no empty talisman, so the choice
    // between alignments by cost (drawn at random) does not come in.
    VLLogScenarioImpl::addTalismans(1, neutral);
    // The order is law, neutral, chaos, the reverse of the bank numbers in the portmanteau.
    const std::array<VLLogTalismanBank*, 3> banks{&law, &neutral, &chaos};
    const VLPhysIngredientDataStore& store = VLPhysIngredientDataStore::instance();
    EXPECT_EQ(VLLogScenarioImpl::chooseBankForIngredient(portmanteau, banks, *store.ingredient("emberroot")), nullptr)
        << "a chaos-only ingredient without an empty chaos talisman";
    EXPECT_EQ(VLLogScenarioImpl::chooseBankForIngredient(portmanteau, banks, *store.ingredient("frostmoss")), &neutral);
    // Asking for 1000 is not an error; adding simply stops when the bank is full.
    VLLogScenarioImpl::addTalismans(1000, chaos);
    EXPECT_EQ(chaos.size(), VLLogTalismanBank::capacity()) << "a bank holds its capacity at most";
}

TEST_F(StartingPortmanteau, OfEqualCostsTheLawBankWins)
{
    // Raising the dead costs what summoning a goblin costs: toadstool's two spells tie.
    std::ifstream in("data/spells.dat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same path is opened again for writing below.
    in.close();
    const std::string tied = std::regex_replace(text, std::regex("Cost 35"), "Cost 20");
    // Guards the set-up: if no spell cost 35 any longer, the costs would not tie and the loop
    // below would prove nothing.
    ASSERT_NE(tied, text);
    // The rewrite must come before the spell costs are read from the file, so it stands ahead of
    // everything that uses them.
    std::ofstream("data/spells.dat", std::ios::trunc) << tied;

    VLLogPortmanteau portmanteau;
    VLLogTalismanBank& chaos = portmanteau.talismanBank(0);
    VLLogTalismanBank& law = portmanteau.talismanBank(2);
    // Law and chaos each get one empty talisman, so both can take the ingredient and only the cost
    // rule decides. Neutral gets none and drops out.
    VLLogScenarioImpl::addTalismans(1, law);
    VLLogScenarioImpl::addTalismans(1, chaos);
    const std::array<VLLogTalismanBank*, 3> banks{&law, &portmanteau.talismanBank(1), &chaos};
    // Choosing a bank does not fill it: the single law talisman is still empty on the twentieth
    // call, otherwise chaos would have to be chosen.
    const VLPhysIngredientData& toadstool = *VLPhysIngredientDataStore::instance().ingredient("toadstool");
    // Both rules, cheapest and dearest, are drawn over twenty choices.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(VLLogScenarioImpl::chooseBankForIngredient(portmanteau, banks, toadstool), &law) << i;
}

TEST_F(StartingPortmanteau, MagicItemsType2TakesTheComputerWizardsContents)
{
    VLLogGameData settings;
    settings.magicItemsType_ = 2;
    // The character's count of 0 plays no part: the contents bring their own talismans, including
    // one in chaos that stays empty.
    EXPECT_EQ(banksOf(*make(settings, 0, true)), "chaos:- neutral:frostmoss law:toadstool,moonpetal");
}
} // namespace
} // namespace scntest
