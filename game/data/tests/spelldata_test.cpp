/*
 * Checks the spell and ingredient stores: how entries in text files become data objects, which
 * defaults they take and how they refer to each other. Some tests load the demo's files through
 * the shared instances. The others build a store from entry bodies with storeOf(), or a single
 * spell with only(). Spells are found by index in file order or by name, ingredients hand out the
 * stored spells by alignment, and saving throws given in spell entries go into a table of their
 * own.
 */
#include "base/usererror.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/key.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/tests/datafixture.hpp"
#include "game/data/weapondata.hpp"

#include <algorithm>

using gdtest::DataTest;
using gdtest::writeData;

namespace
{
// A store of one file whose entries are the given bodies.
std::unique_ptr<VLPhysSpellDataStoreImpl> storeOf(const std::vector<std::string>& bodies)
{
    std::string text = "// spells\n";
    // The line after each entry belongs to none, so every store made here also shows that such
    // text is skipped.
    for (const auto& body : bodies)
        text += "spell\n{\n" + body + "}\nbetween lines\n";
    return std::make_unique<VLPhysSpellDataStoreImpl>(writeData("spells.dat", text));
}

const VLPhysSpellData& only(const std::string& body)
{
    // The store is kept here so that the returned spell stays alive, but the next call replaces
    // it. A reference from only() is valid until only() is called again.
    static std::unique_ptr<VLPhysSpellDataStoreImpl> pStore;
    pStore = storeOf({"Name s\n" + body});
    // The cast picks the look-up by index, as a bare 0 could also stand for a null name pointer.
    return *pStore->spellData(std::size_t(0));
}
} // namespace

TEST_F(DataTest, DemoSpellsGetIndexesInFileOrderAndMeetTheirIngredients)
{
    gdtest::InDemoRoot root;
    const VLPhysSpellDataStore& store = VLPhysSpellDataStore::instance();
    // The order is part of the check: a spell's index is its place in the file.
    const char* names[] = {"summon_goblin", "firebolt",  "heal",         "frost_circle", "gooey_blob", "tornado",
                           "raise_dead",    "bloodlust", "iron_skin",    "invisibility", "haste",      "magic_eye",
                           "gorgon_stare",  "lure",      "pestilence",   "fear",         "teleport",   "shift",
                           "excalibur",     "scythian_bow", "morph"};
    for (std::size_t i = 0; i < std::size(names); ++i)
    {
        ASSERT_TRUE(store.isValidIndex(i)) << i;
        EXPECT_EQ(store.spellData(i)->name(), names[i]);
        EXPECT_EQ(store.spellData(names[i])->index(), static_cast<std::int32_t>(i));
    }
    EXPECT_FALSE(store.isValidIndex(std::size(names)));
    // One past the last index gives null, as does a name in other letter case: spell names must
    // match exactly.
    EXPECT_EQ(store.spellData(std::size(names)), nullptr);
    EXPECT_EQ(store.spellData("Firebolt"), nullptr);

    const VLPhysSpellData& summon = *store.spellData("summon_goblin");
    EXPECT_TRUE(summon.hasSummons());
    EXPECT_EQ(summon.summons(), "goblin");
    EXPECT_EQ(summon.displayStringId(), VLPhysStringIdTable::instance().id("ids_sp_summon_goblin"));
    EXPECT_TRUE(summon.hasCastEffect());
    EXPECT_TRUE(summon.castEffect().facesCamera());
    const VLPhysSpellData& bolt = *store.spellData("firebolt");
    EXPECT_EQ(bolt.spellClass(), DAMAGING);
    EXPECT_EQ(bolt.alignment(), CHAOS);
    EXPECT_TRUE(bolt.isAggressive());
    EXPECT_TRUE(bolt.isTargetedAtLocation());
    EXPECT_TRUE(bolt.firesProjectile());
    EXPECT_EQ(bolt.weaponName(), "firebolt");
    EXPECT_FALSE(bolt.impactEffect().facesCamera());
    ASSERT_TRUE(bolt.hasBurnData());
    EXPECT_DOUBLE_EQ(bolt.burnData().percentage, 40.0);
    // The saving throw is not held in the spell. It is looked up in its own table under the
    // spell's name.
    EXPECT_EQ(VLPhysSavingThrowTable::instance().value(vlPhysKey("firebolt")), 10);
    const VLPhysSpellData& heal = *store.spellData("heal");
    EXPECT_EQ(heal.healValue(), 25);
    EXPECT_EQ(heal.victimSucceededEffect().placement(), AT_TARGET_TOP);
    EXPECT_FLOAT_EQ(heal.victimSucceededEffect().zShift(), 0.2f);
    const VLPhysSpellData& frost = *store.spellData("frost_circle");
    EXPECT_TRUE(frost.isAreaEffect());
    EXPECT_TRUE(frost.hasAreaEffectHeight());
    EXPECT_TRUE(frost.hasAvoidanceArea());
    EXPECT_TRUE(frost.avoidanceEnemiesOnly());
    EXPECT_FLOAT_EQ(frost.avoidanceRadius(), 5.0f);
    const VLPhysSpellData& blob = *store.spellData("gooey_blob");
    EXPECT_EQ(blob.spellClass(), GOOEY_BLOB);
    EXPECT_FALSE(blob.isMultiBurst()) << "one mass per cast";
    EXPECT_DOUBLE_EQ(blob.createdObjectDuration(), 12.0);
    EXPECT_EQ(blob.extraSpellData().intValue(vlPhysKey("maxblobs")), 6);
    EXPECT_TRUE(store.spellData("raise_dead")->isTargetedAtCorpse());

    // Every ingredient is asked for its spell at an alignment.
    const VLPhysIngredientDataStore& ingredients = VLPhysIngredientDataStore::instance();
    const VLPhysIngredientData* pToadstool = ingredients.ingredient("toadstool");
    ASSERT_NE(pToadstool, nullptr);
    // Compared by address: the ingredient hands out the store's own spell, not a copy.
    EXPECT_EQ(pToadstool->spell(LAW), &summon);
    EXPECT_EQ(pToadstool->spell(CHAOS), store.spellData("raise_dead"));
    // An ingredient need not have a spell for each alignment. Where there is none, spell() gives
    // null, so callers must check.
    EXPECT_FALSE(pToadstool->hasSpell(NEUTRAL));
    EXPECT_EQ(pToadstool->spell(NEUTRAL), nullptr);
    EXPECT_EQ(pToadstool->displayStringId(), VLPhysStringIdTable::instance().id("ids_ing_toadstool"));
    EXPECT_FALSE(ingredients.isIngredient("Toadstool"));
    EXPECT_EQ(ingredients.ingredient("nightshade"), nullptr);
}

TEST_F(DataTest, SpellEntriesAsTheirKeywordsGiveThem)
{
    // An entry with nothing but its name shows the defaults.
    const VLPhysSpellData& plain = only("");
    EXPECT_EQ(plain.spellClass(), SUMMON);
    EXPECT_EQ(plain.alignment(), LAW);
    EXPECT_FALSE(plain.isAggressive());
    EXPECT_EQ(plain.cost(), 0);
    EXPECT_TRUE(plain.isTargetedAtLocation());
    EXPECT_EQ(plain.numberInBurst(), 1);
    EXPECT_FLOAT_EQ(plain.actorStatsMultiplier(), 1.0f);
    EXPECT_FALSE(plain.hasExtraSpellData());

    // Both keywords set the same value, and the later line wins, so 7 replaces 5.
    EXPECT_EQ(only("HealValue 5\nDamageValue 7\n").healValue(), 7);
    // An unknown target leaves the default, the location, in place.
    EXPECT_EQ(only("TargetedAt nowhere\n").isTargetedAtLocation(), true);
    // "Cost 1 2" has one value too many and is passed over, so the 12 stays. Keywords are read in
    // any letter case.
    EXPECT_EQ(only("COST 12\nCost 1 2\nSpellClass magic_eye\nALIGNMENT Neutral\n").cost(), 12);
    EXPECT_EQ(only("SpellClass magic_eye\n").spellClass(), MAGIC_EYE);
    EXPECT_EQ(only("SpellClass nonsense\n").spellClass(), SUMMON);
    EXPECT_EQ(only("Alignment neutral\n").alignment(), NEUTRAL);

    const VLPhysSpellData& cast = only("CastEffect glow\nDeliveryEffect trail\nDeliveryAnimationFacesCamera yes\n");
    // With a single word after CastEffect no animation name is stored, yet the effect can still be
    // asked whether it faces the camera.
    EXPECT_TRUE(cast.castEffect().animationName().empty());
    EXPECT_TRUE(cast.castEffect().facesCamera());
    EXPECT_TRUE(cast.deliveryEffect().facesCamera());
    EXPECT_FALSE(cast.hasImpactEffect());

    const VLPhysSpellData& area = only("AreaEffectHeight 0\n");
    EXPECT_TRUE(area.isAreaEffect());
    // A height of 0 still makes the spell an area effect but counts as no height. Radius and
    // interval fall back to 1.
    EXPECT_FALSE(area.hasAreaEffectHeight());
    EXPECT_FLOAT_EQ(area.areaEffectFinalRadius(), 1.0f);
    EXPECT_FLOAT_EQ(area.areaEffectExpansionInterval(), 1.0f);

    // A count and a duration alone make no multi-burst, so the interval stays 0 and the 3.0 is not
    // shared out among the four.
    EXPECT_DOUBLE_EQ(only("NumberInBurst 4\nMultiBurstDuration 3.0\n").multiBurstInterval(), 0.0);
    EXPECT_FALSE(only("NumberInBurst 4\nMultiBurstDuration 3.0\n").isMultiBurst());

    // Radius and danger are found by the word before them. The duration is not named here and
    // stays 0.
    const VLPhysSpellData& avoid = only("AvoidanceArea enemies radius 4 danger 2\n");
    EXPECT_TRUE(avoid.avoidanceEnemiesOnly());
    EXPECT_FLOAT_EQ(avoid.avoidanceRadius(), 4.0f);
    EXPECT_FLOAT_EQ(avoid.avoidanceDanger(), 2.0f);
    EXPECT_DOUBLE_EQ(avoid.avoidanceDuration(), 0.0);
    // The word without a number behind it gives 1.
    EXPECT_FLOAT_EQ(only("AvoidanceArea danger\n").avoidanceDanger(), 1.0f);

    // Set beforehand under the name only() gives its spells, to show that the entry's 30 replaces
    // the 5.
    VLPhysSavingThrowTable::instance().set("s", 5);
    only("SavingThrow 30\n");
    EXPECT_EQ(VLPhysSavingThrowTable::instance().value(vlPhysKey("s")), 30);
}

TEST_F(DataTest, SpellEntriesThatWouldBreakTheGameAreReported)
{
    // The counter is shared and may already stand above 0, so the difference is checked.
    const std::uint32_t before = BaseUserError::instance().recoverableErrorCount();
    // One burst leaves no gaps to spread the 3 over. The entry is reported and the interval stays
    // 0.
    const VLPhysSpellData& single = only("NumberInBurst 1\nMultiBurstRadius 2\nMultiBurstDuration 3\n");
    EXPECT_FALSE(single.isMultiBurst());
    EXPECT_DOUBLE_EQ(single.multiBurstInterval(), 0.0);
    // A timer without an animation is reported too, but the spell keeps its timer.
    const VLPhysSpellData& expiry = only("ExpiryTimer 2\n");
    EXPECT_TRUE(expiry.hasExpiryTimer());
    EXPECT_TRUE(expiry.expiryAnimation().empty());
    // One report for each of the two entries.
    EXPECT_EQ(BaseUserError::instance().recoverableErrorCount(), before + 2);
    EXPECT_EQ(only("ExpiryTimer 2\nExpiryAnim fade\n").expiryAnimation(), "fade");
}

TEST_F(DataTest, SpellFileOrderRepeatsAndLimits)
{
    // Both spells called a are kept with an index of their own. The name finds the first, and the
    // index still reaches the second.
    const auto pStore = storeOf({"Name a\nCost 1\n", "Name b\n", "Name a\nCost 2\n"});
    ASSERT_EQ(pStore->nSpells(), 3u);
    EXPECT_EQ(pStore->spellData("a")->cost(), 1);
    EXPECT_EQ(pStore->spellData(std::size_t(2))->cost(), 2);
    EXPECT_EQ(pStore->spellData(std::size_t(2))->index(), 2);
    pStore->reload();
    EXPECT_EQ(pStore->spellData("b")->index(), 1);

    std::vector<std::string> many;
    // Names run from s0 to s512, one more than the store takes. The last is dropped and s511 ends
    // up at index 511.
    for (int i = 0; i < 513; ++i)
        many.push_back("Name s" + std::to_string(i) + "\n");
    const auto pFull = storeOf(many);
    EXPECT_EQ(pFull->nSpells(), 512u);
    EXPECT_EQ(pFull->spellData("s512"), nullptr);
    EXPECT_EQ(pFull->spellData(std::size_t(511))->name(), "s511");

    const auto pUpper = std::make_unique<VLPhysSpellDataStoreImpl>(writeData("upper.dat", "SPELL\n{\nName x\n}\n"));
    EXPECT_EQ(pUpper->nSpells(), 1u);
}

TEST_F(DataTest, ExtraSpellDataByTypeAndName)
{
    // Covers the forms of a bool, one name used for two types, a repeated name, a missing value
    // and an unknown type. The Cost line behind the block shows that its brace closes the inner
    // block and not the spell.
    const VLPhysSpellData& spell =
        only("ExtraSpellData\n{\nbool a YES\nbool b no\nbool c 1\nbool d 0\nbool e 2\nint n 3.7\ndouble n 2.5\n"
             "double x abc\ndouble x 4\nstring s Tornado_Hit\nint bad\nnonsense 1 2\n}\nCost 3\n");
    ASSERT_TRUE(spell.hasExtraSpellData());
    const VLPhysExtraSpellData& extra = spell.extraSpellData();
    // Yes, 1 and 2 are true, while no and 0 are false.
    const bool expected[] = {true, false, true, false, true};
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(extra.boolValue(vlPhysKey(names[i])), expected[i]) << names[i];
    // The int n and the double n do not disturb each other. The int drops the fraction, so 3.7
    // becomes 3.
    EXPECT_EQ(extra.intValue(vlPhysKey("n")), 3);
    EXPECT_DOUBLE_EQ(extra.doubleValue(vlPhysKey("n")), 2.5);
    // The text abc counts as 0, and the second x does not replace it: the first value of a name
    // and type stays.
    EXPECT_DOUBLE_EQ(extra.doubleValue(vlPhysKey("x")), 0.0);
    EXPECT_EQ(extra.stringValue(vlPhysKey("s")), "tornado_hit");
    // A line without a value stores nothing, which differs from storing 0.
    EXPECT_FALSE(extra.hasInt(vlPhysKey("bad")));
    EXPECT_FALSE(extra.hasString(vlPhysKey("a")));
    EXPECT_EQ(spell.cost(), 3);
}

TEST_F(DataTest, IngredientsAndTheirRandomSelections)
{
    gdtest::InDemoRoot root;
    const VLPhysIngredientDataStore& store = VLPhysIngredientDataStore::instance();
    EXPECT_TRUE(store.isIngredient("ravenfeather"));
    // Still a full ingredient with its own spell. It is just left out when names are drawn at
    // random.
    EXPECT_FALSE(store.ingredient("ravenfeather")->allowedInRandomSelection());
    EXPECT_EQ(store.ingredient("ravenfeather")->spell(NEUTRAL)->name(), "tornado");

    // Takes the list by value, so the caller's selection keeps its order.
    auto sorted = [](ctl_vector<string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    const ctl_vector<string> all = store.randomSelection(10);
    // Ten are asked for but five are allowed, so the selection ends there and does not fill up
    // with repeats.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(std::count(all.begin(), all.end(), string("ravenfeather")), 0);
    EXPECT_TRUE(store.randomSelection(0).empty());
    EXPECT_EQ(store.randomSelection(3).size(), 3u);
    const auto first = store.randomSelection(3, 1234u);
    EXPECT_EQ(first.size(), 3u);
    // The same seed must draw the same names. Both are sorted first, so the test does not depend
    // on their order.
    EXPECT_EQ(sorted(first), sorted(store.randomSelection(3, 1234u)));
}

TEST_F(DataTest, IngredientFileRepeatsAndReload)
{
    // Three entries: two share the name a, and the third has no name and follows a stray line.
    VLPhysIngredientDataStoreImpl store(writeData("ing.dat", "ingredient\n{\nname a\nportmanteautexture one\n}\n"
                                                             "ingredient\n{\nname a\nportmanteautexture two\n}\n"
                                                             "other\ningredient\n{\nportmanteautexture three\n}\n"));
    ASSERT_NE(store.lookup("a"), nullptr);
    // The first entry of a name stays, the reverse of a later line replacing an earlier one.
    EXPECT_EQ(store.lookup("a")->portmanteauTexture(), "one");
    EXPECT_TRUE(store.lookup("a")->allowedInRandomSelection());
    EXPECT_TRUE(store.isIngredient(""));
    // Reloading makes the ingredient data anew, so the mark that spells are linked must go, or
    // they would not be looked up again.
    store.setSpellsLinked();
    store.reload();
    EXPECT_FALSE(store.spellsLinked());
    // The repeated a counts once and the nameless entry counts as well. Reloading must not add
    // them a second time.
    EXPECT_EQ(store.allowedNames().size(), 2u);
}
