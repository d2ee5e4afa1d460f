// Enchantments on actors: how a second one of a kind combines with the first, their ends by time
// (with the warning before, and across a world freeze), the look of iron skin, bloodlust's
// multiplier, the removals of a freeze and a release, and an element taking itself out while the
// collection walks.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/hastedata.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/physpersistence.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "simulation/simtime.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <cstring>
#include <sstream>
#include <vector>

using acttest::MobileWorldTest;
using acttest::TestActor;

namespace
{
// Looked up by name, so the tests do not depend on the order of the spells in the data.
std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// The simulation clock and the world time set apart.
void clocks(double simulation, double world)
{
    // The tests choose each moment themselves, so the clock is paused before it is set. The two
    // times are separate arguments because events fall due by simulation time while an
    // enchantment's end is judged by world time.
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(simulation);
    W4dManager::instance().setTime(world);
}

// The materials drawn by the entity and every entity below it, in tree order.
void collectMaterials(const W4dEntity& entity, std::vector<RenMaterial>& out)
{
    // An entity may have no physical object, and the material list may be unset; the loop tests
    // isSet() before it asks for the size. Parents come before their children, so two lists from
    // the same form can be compared element by element.
    if (entity.hasPhysicalObject())
    {
        const CtlCountedPtr<RenMaterialVec> materials = entity.physicalObject()->materials(0);
        for (std::size_t i = 0; materials.isSet() && i < materials->size(); ++i)
            out.push_back((*materials)[i]);
    }
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        collectMaterials(*pChild, out);
}

std::vector<RenMaterial> materialsOf(const VLLogActor& actor)
{
    std::vector<RenMaterial> out;
    collectMaterials(*actor.pEntity(), out);
    return out;
}

std::size_t ironMaterials(const VLLogActor& actor)
{
    // The overlay is recognised by a part of its texture's file name, so the count can be set
    // against the number of all materials to tell a full overlay from a partial one.
    std::size_t count = 0;
    for (const RenMaterial& material : materialsOf(actor))
        count += material.texture().fileName().view().find("iron_skin_env") != std::string_view::npos ? 1 : 0;
    return count;
}

std::size_t childrenNamed(const VLLogActor& actor, const std::string& name)
{
    // Looks at direct children with exactly this name; an effect hung deeper in the tree would not
    // be counted.
    std::size_t count = 0;
    for (const W4dEntity* pChild = actor.pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += pChild->name().text() == name ? 1 : 0;
    return count;
}

// Runs what is due at the simulation time.
void runEventsAt(double simulation, double world)
{
    // Both clocks must be moved before the events run, since an event's handler may compare the
    // world time with the end of the enchantment.
    clocks(simulation, world);
    SimManager::instance().executeDueEvents();
}
} // namespace

class EnchantmentTest : public MobileWorldTest
{
protected:
    // The saved wolf's model is looked up by its name on reading: a box wolf has one.
    EnchantmentTest() { boxWolf_ = true; }

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
    }
};

TEST_F(EnchantmentTest, ASecondOfAKindOnlyMovesTheEndAndBloodlustEndsAtOneWhateverCameBetween)
{
    TestActor* pGoblin = make("goblin");
    const std::int32_t bloodlust = spellIndex("bloodlust");
    // Events left from making the goblin would spoil the count below.
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pGoblin), false);
    ASSERT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    const VLLogActorEnchantmentI* pFirst = pGoblin->enchantments()->list().front();
    EXPECT_TRUE(pFirst->isActive());
    // Bloodlust lasts 30 s and the fixture's clock starts at 10, which gives 40. The warning's
    // event comes 25 s after the start, at 35.
    EXPECT_DOUBLE_EQ(pFirst->expiryTime(), 40.0);
    EXPECT_FLOAT_EQ(pGoblin->attackMultiplier(), 1.5f);
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 1u) << "the victim effect";
    EXPECT_EQ(SimManager::instance().eventCount(), 2u) << "after 30 s and after 25 s";

    // The second cast at 20 gives 20 + 30 = 50. The pointer comparison shows that the existing
    // element was prolonged rather than replaced, so pFirst may still be read.
    at(20.0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(bloodlust, pGoblin), false);
    ASSERT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(pGoblin->enchantments()->list().front(), pFirst) << "the first stays";
    EXPECT_DOUBLE_EQ(pFirst->expiryTime(), 50.0) << "its end moves to now + 30";
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 1u);

    // Another code coexists; each is found.
    pGoblin->addEnchantment(new VLLogActorEnchantmentInvisibilityI(spellIndex("invisibility"), pGoblin), false);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::INVISIBILITY));
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::HASTE));

    // A value that bloodlust did not set: undoing the factor by division would leave 2.0 / 1.5,
    // about 1.33, and restoring nothing would leave 2.0.
    pGoblin->setAttackMultiplier(2.0f);
    // The event armed by the first cast still fires at 40, but the end has moved to 50, so it must
    // leave the enchantment in place.
    runEventsAt(40.0, 40.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the events of the first end";
    runEventsAt(50.0, 50.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::INVISIBILITY)) << "both ran out";
    EXPECT_FLOAT_EQ(pGoblin->attackMultiplier(), 1.0f) << "1.0, not the 2.0 set between";
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 0u);
    EXPECT_FALSE(pGoblin->hasActiveEnchantments());

    // Removing a code the actor lacks, and every operation on the empty collection, do nothing.
    pGoblin->removeEnchantment(VLLogEnchantmentCode::HASTE, false);
    pGoblin->removeAllEnchantments();
    pGoblin->updateEnchantments();
    delete pGoblin;
}

TEST_F(EnchantmentTest, TheWarningShowsAfterTheTimerAndAWorldFreezeDelaysTheEndByWorldTime)
{
    TestActor* pGoblin = make("goblin");
    // Starting both clocks at zero makes every time below equal to the seconds since the cast: the
    // warning is due at 25 and the end at 30.
    clocks(0.0, 0.0);
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
    const VLLogActorEnchantmentI* pBloodlust = pGoblin->enchantments()->list().front();

    // Just before the warning is due, an update must not make the model.
    clocks(24.9, 24.9);
    pGoblin->update(0.01, 0);
    EXPECT_EQ(pBloodlust->expiryEffect(), nullptr);
    // Reaching the time is not enough: the event changes nothing visible, and the model appears
    // with the first update after it.
    runEventsAt(25.0, 25.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the warning's event finds nothing";
    EXPECT_EQ(pBloodlust->expiryEffect(), nullptr) << "the model comes with an update";
    clocks(25.1, 25.1);
    pGoblin->update(0.01, 0);
    ASSERT_NE(pBloodlust->expiryEffect(), nullptr);
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 1u);
    pGoblin->update(0.01, 0);
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 1u) << "made once";
    // The end has to take away the warning as well as the glow; both hang on the goblin as
    // separate children.
    runEventsAt(30.0, 30.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    EXPECT_EQ(childrenNamed(*pGoblin, "expiry_warning"), 0u);
    EXPECT_EQ(childrenNamed(*pGoblin, "bloodlust_glow"), 0u);

    // The world stands from simulation 5 to 15: at simulation 25 and 30 the world is at 15 and 20.
    clocks(0.0, 0.0);
    // Drops what the first part left in the queue, so the events below belong to the second cast.
    SimManager::instance().clearEvents();
    pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
    runEventsAt(25.0, 15.0);
    // At simulation 30 the world stands at 20, 10 s short of the end at 30. The event therefore
    // arms itself again for simulation 30 + 10 = 40 instead of removing the enchantment.
    runEventsAt(30.0, 20.0);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "both events came early";
    // A tenth of a second before the end in both clocks, so the removal at 40 is shown to be
    // neither early nor late.
    runEventsAt(39.9, 29.9);
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST));
    runEventsAt(40.0, 30.0);
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the re-armed event removes it";
    delete pGoblin;
}

TEST_F(EnchantmentTest, IronSkinLaysItsLookOnceKeepsItThroughAnUpgradeAndLeavesTheRaceColours)
{
    // A goblin upgraded without iron skin supplies the reference: the materials and the body type
    // that the enchanted one must show once its iron skin is gone.
    TestActor* pPlain = make("goblin");
    pPlain->applyUpgrade();
    const std::vector<RenMaterial> upgraded = materialsOf(*pPlain);
    const bool chiefBodyType = pPlain->hasSpecialBodyType();
    delete pPlain;

    TestActor* pGoblin = make("goblin");
    const std::vector<RenMaterial> own = materialsOf(*pGoblin);
    // With no iron at the start, whatever is counted later was laid by the enchantment.
    ASSERT_EQ(ironMaterials(*pGoblin), 0u);
    const std::int32_t ironSkin = spellIndex("iron_skin");
    pGoblin->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pGoblin), false);
    const std::size_t iron = ironMaterials(*pGoblin);
    EXPECT_EQ(iron, own.size()) << "every material is overlaid";
    EXPECT_TRUE(pGoblin->hasSpecialBodyType());
    // A second cast must prolong the first and not lay the overlay over itself.
    pGoblin->addEnchantment(new VLLogActorEnchantmentIronSkinI(ironSkin, pGoblin), false);
    EXPECT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(ironMaterials(*pGoblin), iron) << "laid once";

    // The upgrade swaps the model, and the new form may have another number of materials, so the
    // count is compared with the list of the new form and not with iron.
    pGoblin->applyUpgrade();
    EXPECT_EQ(pGoblin->physicalActor().objectData()->name(), "goblin_chief");
    EXPECT_EQ(ironMaterials(*pGoblin), materialsOf(*pGoblin).size()) << "laid again on the new form";

    // Removal has to uncover the chief's materials. A look remembered from before the upgrade
    // would put the plain goblin's materials on the chief, which is why the comparison is with
    // upgraded and not with own.
    pGoblin->removeEnchantment(VLLogEnchantmentCode::IRON_SKIN, false);
    EXPECT_EQ(ironMaterials(*pGoblin), 0u);
    EXPECT_EQ(materialsOf(*pGoblin), upgraded) << "the upgraded form's race colours";
    // Compared with the reference rather than with false, since the chief may have a special body
    // type of its own.
    EXPECT_EQ(pGoblin->hasSpecialBodyType(), chiefBodyType);
    delete pGoblin;
}

namespace
{
// Takes itself out of its victim when it is updated or told of the death; counts its deletion.
class SelfRemoving : public VLLogActorEnchantmentI
{
public:
    // The flags belong to the caller and are held by address, so they must outlive this element;
    // that lets the test read them after the deletion.
    SelfRemoving(VLLogActor* pVictim, bool* pDeleted, bool* pDeletedInWalk)
        : VLLogActorEnchantmentI(0, pVictim), pDeleted_(pDeleted), pDeletedInWalk_(pDeletedInWalk)
    {
    }
    ~SelfRemoving() override { *pDeleted_ = true; }
    // The two stream functions have empty bodies because the flags are addresses within one test
    // and have no meaning in a save.
    VL_LOG_ENCHANTMENT_PERSISTENCE(SelfRemoving)
    friend void perWrite(PerOstream&, const SelfRemoving&) {}
    friend void perRead(PerIstream&, SelfRemoving&) {}

    // A code different from bloodlust's, so that removal by code takes out this element and leaves
    // its neighbour.
    VLLogEnchantmentCode code() const override { return VLLogEnchantmentCode::LURE; }
    void update() override { takeOut(); }
    void onVictimDeath() override { takeOut(); }
    void apply() override {}
    void remove() override {}

private:
    // Called from inside the collection's own walk. Removal must unlink and deactivate at once but
    // put off the deletion, because this method goes on reading its members after the call. A
    // stored false thus means both: not deleted yet, and no longer active.
    void takeOut()
    {
        victim()->removeEnchantment(code(), false);
        // Still whole: the collection deletes it once its walk is over.
        *pDeletedInWalk_ = *pDeleted_ || isActive();
    }

    bool* pDeleted_ = nullptr;
    bool* pDeletedInWalk_ = nullptr;
};
} // namespace

TEST_F(EnchantmentTest, AnElementThatTakesItselfOutDuringAWalkIsDeletedAfterIt)
{
    struct Case
    {
        const char* what;
        bool death;
    };
    // The two walks that can reach an element: the actor's update and the notice of its victim's
    // death.
    for (const Case& c : {Case{"an update", false}, Case{"a death", true}})
    {
        TestActor* pGoblin = make("goblin");
        bool deleted = false;
        // Starts as true, so a walk that skipped the element would fail the check as well.
        bool deletedInWalk = true;
        // New elements go to the end of the list, so this one is visited first and bloodlust after
        // it. The walk must find its way on from an element that has just been unlinked.
        pGoblin->addEnchantment(new SelfRemoving(pGoblin, &deleted, &deletedInWalk), true);
        pGoblin->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pGoblin), true);
        // The notice is given to the collection directly, so the walk is tested without the rest
        // of a death.
        if (c.death)
            pGoblin->enchantments()->notifyVictimDeath();
        else
            pGoblin->update(0.01, 0);
        // Read after the walk: false was stored while the walk ran, whereas deleted turned true by
        // the time the call returned.
        EXPECT_FALSE(deletedInWalk) << c.what << ": deactivated and unlinked, not yet deleted";
        EXPECT_TRUE(deleted) << c.what;
        EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::LURE)) << c.what;
        EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << c.what << ": the walk went on";
        delete pGoblin;
    }
}

TEST_F(EnchantmentTest, AFreezeEndsInvisibilityADeathFlashesAndAReleaseEndsEverything)
{
    // Two enchantments, of which the freeze may end just one: invisibility goes, bloodlust stays.
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 4.0f);
    pWolf->addEnchantment(new VLLogActorEnchantmentInvisibilityI(spellIndex("invisibility"), pWolf), false);
    pWolf->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pWolf), false);
    pWolf->setFrozen(true);
    EXPECT_FALSE(pWolf->hasEnchantment(VLLogEnchantmentCode::INVISIBILITY));
    EXPECT_TRUE(pWolf->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "bloodlust lasts through a freeze";
    // Thawed first, so the death below is that of an ordinary wolf.
    pWolf->setFrozen(false);

    // A death shows the flash; it moves off the dying entity and goes at the end of its animation.
    pWolf->die();
    EXPECT_TRUE(pWolf->hasEnchantment(VLLogEnchantmentCode::BLOODLUST)) << "the enchantments stay with the dead";
    EXPECT_EQ(childrenNamed(*pWolf, "magic_resistance"), 0u) << "the flash outlives the entity";
    // Dropping the collection must run each element's removal first. The multiplier, back from 1.5
    // to 1.0, is the proof, and hasActiveEnchantments() has to cope with the null collection.
    pWolf->releaseActivities();
    EXPECT_EQ(pWolf->enchantments(), nullptr);
    EXPECT_FALSE(pWolf->hasActiveEnchantments());
    EXPECT_FLOAT_EQ(pWolf->attackMultiplier(), 1.0f) << "removed, not just forgotten";
}

TEST_F(EnchantmentTest, AHasteWithoutACopyIntervalUpdatesAtTheFloorInsteadOfAtOnceForEver)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 4.0f);
    pWolf->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pWolf), false);
    // Zero and negative intervals would make the next update due at once. Not-a-number compares
    // false with everything, so a plain test for "less than the floor" would let it through; it
    // needs a case of its own.
    for (const float interval : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        pWolf->setHasteData(new VLLogHasteData(1.5f, interval, 0.5f, string("haste_dust"), string("swirl")));
        // Leaves the queue empty, so the single event counted next is the one that hasteUpdate()
        // arms.
        SimManager::instance().clearEvents();
        pWolf->hasteUpdate();
        ASSERT_EQ(SimManager::instance().eventCount(), 1u);
        // The clock does not move between arming and running. An update due now would arm its
        // successor for the same moment, and this call would not come to an end; with the floor,
        // the event waits in the queue.
        SimManager::instance().executeDueEvents();
        EXPECT_EQ(SimManager::instance().eventCount(), 1u) << interval << ": not due yet, so not run again";
    }
}

TEST_F(EnchantmentTest, HasteHandsItsRecordOnceAndTheWolfKeepsItUntilTheNextHasteUpdate)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 4.0f);
    // Taken before the haste, as the base for the factor 1.5 and for the return to normal speed.
    const float speed = pWolf->navActor().impl().speed();
    SimManager::instance().clearEvents();
    pWolf->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pWolf), false);
    ASSERT_TRUE(pWolf->isHasted());
    EXPECT_FLOAT_EQ(pWolf->navActor().impl().speed(), speed * 1.5f);
    EXPECT_EQ(SimManager::instance().eventCount(), 2u) << "the haste update now and the end after 20 s";
    // The repeated cast adds one event for its new end, 2 + 1 = 3. Handing over the record again
    // would also have queued another haste update.
    pWolf->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pWolf), false);
    EXPECT_EQ(pWolf->enchantments()->list().size(), 1u);
    EXPECT_EQ(SimManager::instance().eventCount(), 3u) << "only the end again; no second record";

    // Taking the enchantment out does not touch the speed. The wolf keeps its record until
    // hasteUpdate() finds the enchantment gone, so code that needs the normal speed must wait for
    // that update.
    pWolf->removeEnchantment(VLLogEnchantmentCode::HASTE, false);
    EXPECT_TRUE(pWolf->isHasted()) << "until the next haste update";
    pWolf->hasteUpdate();
    EXPECT_FALSE(pWolf->isHasted());
    EXPECT_FLOAT_EQ(pWolf->navActor().impl().speed(), speed);
}

TEST_F(EnchantmentTest, AWolfSavedWithBloodlustAndHastePrintsThemAndReadsBackActive)
{
    // Called for its effect and not its result: the persistence object exists before the first
    // enchantment is made or saved.
    VLLogPersistence::instance();
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 4.0f);
    pWolf->addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), pWolf), false);
    // Cast at different times, so the two ends can be told apart after loading: bloodlust 10 + 30
    // = 40, haste 12 + 20 = 32.
    at(12.0);
    pWolf->addEnchantment(new VLLogActorEnchantmentHasteI(spellIndex("haste"), pWolf), false);
    std::ostringstream printed;
    printed << *pWolf->enchantments();
    // Names follow the order of casting, each with a space after it, hence the space before the
    // line end.
    EXPECT_EQ(printed.str(), "Enchantments: bloodlust haste \n");
    std::ostringstream whole;
    pWolf->print(whole);
    EXPECT_NE(whole.str().find("Enchantments: bloodlust haste \n"), std::string::npos);
    std::ostringstream none;
    // An empty collection prints nothing at all, not even the heading.
    VLLogActorEnchantmentCollectionI empty(pWolf);
    none << empty;
    EXPECT_EQ(none.str(), "");

    // Saved through the base type because it is read back into a VLLogActor pointer; both sides
    // must agree on the type.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pWolf));
    // The original goes before the read, so the wolf and its copy do not stand in the world
    // together.
    delete pWolf;
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The checks have to wait for both steps, with the physical side's pointers fixed up before
    // the logic side finishes its load.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    ASSERT_NE(pBack->enchantments(), nullptr);
    const VLLogActorEnchantmentCollectionI::List& list = pBack->enchantments()->list();
    ASSERT_EQ(list.size(), 2u);
    // The order of the list survives the save.
    EXPECT_EQ(list.front()->code(), VLLogEnchantmentCode::BLOODLUST);
    EXPECT_EQ(list.back()->code(), VLLogEnchantmentCode::HASTE);
    EXPECT_TRUE(list.front()->isActive());
    EXPECT_DOUBLE_EQ(list.front()->expiryTime(), 40.0);
    EXPECT_DOUBLE_EQ(list.back()->expiryTime(), 32.0);
    EXPECT_EQ(list.front()->victim(), pBack);
    EXPECT_NE(list.front()->victimEffect(), nullptr) << "the victim effect made again";
    // Exactly one glow: the effect is made anew on loading and not doubled by one saved with the
    // entity.
    EXPECT_EQ(childrenNamed(*pBack, "bloodlust_glow"), 1u);
    EXPECT_TRUE(pBack->isHasted()) << "the haste record made again";
    EXPECT_FLOAT_EQ(pBack->attackMultiplier(), 1.5f);
    deleteWithProcess(pRead);

    // A saved spell index that the data lack fails the read.
    std::string damaged = bytes;
    const std::string marker = "VLLogActorEnchantmentHasteI";
    const std::size_t at = damaged.find(marker);
    ASSERT_NE(at, std::string::npos);
    VLLogPersistence::instance().clearLoadRegistrations();
    // Still holds the address of the deleted actor; it must be null so that the test at the end
    // tells whether the failed read left an actor behind.
    pRead = nullptr;
    std::string error;
    // The place of the index after the class name is not assumed: each byte offset in the next 64
    // is tried, as the value need not be aligned. The first bound keeps the four-byte read within
    // the string.
    for (std::size_t i = at + marker.size(); i + 4 <= damaged.size() && i < at + marker.size() + 64; ++i)
    {
        std::int32_t value = 0;
        // Copied out instead of read through a cast pointer, which would be undefined at an
        // unaligned address.
        std::memcpy(&value, damaged.data() + i, 4);
        if (value == spellIndex("haste"))
        {
            const std::int32_t missing = 400;
            std::memcpy(damaged.data() + i, &missing, 4);
            // The first match is the one changed; later equal values stay as they are.
            break;
        }
    }
    // An empty text means success, as in the first load; here it must name the index that was put
    // in.
    error = acttest::load(damaged, pRead);
    EXPECT_NE(error.find("spell index 400"), std::string::npos) << error;
    // A read that fails part of the way may still have handed out an actor, which then has to be
    // deleted here.
    if (pRead)
        deleteWithProcess(pRead);
}
