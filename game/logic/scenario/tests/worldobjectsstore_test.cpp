// The world objects store with hand-held objects and corpses, the corpses' and objects' world ids,
// and the zones and avoidance area managers.

#include "game/logic/scenario/tests/worldfixture.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "game/data/handheldobjectdata.hpp"
#include "game/data/immobileactor.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace
{
// An object of a kind lying at a point, on an entity of its own. Deleting it takes it out of the
// store, as an object lying in the world does.
class TestObject : public VLLogHandHeldObject
{
public:
    // Leaves the choice of id to the base class and puts the object on a new entity under the
    // domain. The counter, if given, must outlive the object, as the destructor adds to it.
    TestObject(W4dEntity* pDomain, VLLogHandHeldObjectType kind, const MexPoint3d& at, int* pDeleted = nullptr)
        : kind_(kind), pDeleted_(pDeleted)
    {
        entity(new W4dEntity(pDomain, MexTransform3d(at)));
    }
    // Keeps the given id and has no entity, so it suits tests of ids, not of positions.
    TestObject(std::uint32_t id, VLLogHandHeldObjectType kind) : VLLogHandHeldObject(id), kind_(kind), pDeleted_(nullptr)
    {
    }
    ~TestObject() override
    {
        VLLogWorldObjectsStore& store = VLLogScenarioImpl::instance().worldObjectsStore();
        // Asked first because removing an unlisted object still notifies the observers. Only the
        // scenario's store is consulted: an object listed in some other store is not taken out of
        // that one here.
        if (store.containsObject(this))
            store.remove(this);
        if (pDeleted_)
            ++*pDeleted_;
    }
    VLLogHandHeldObjectType objectType() const override { return kind_; }
    const VLPhysHandHeldObjectData& typeData() const override
    {
        // Returned by reference, so it has to outlive the call. All kinds share this one record.
        static const VLPhysHandHeldObjectData data(string("box"), 1, 0);
        return data;
    }

private:
    VLLogHandHeldObjectType kind_;
    int* pDeleted_;
};

class TestCorpse : public VLLogCorpse
{
public:
    using VLLogCorpse::VLLogCorpse;
    double update(const double&, std::uint32_t) override { return 1.0; }
};

// Notes every call, and whether the store listed the item at the time.
class NotingObserver : public VLLogWorldObjectsStoreObserver
{
public:
    explicit NotingObserver(std::vector<std::string>& calls) : calls_(calls) {}
    void objectAdded(VLLogHandHeldObject* pObject) override { note("object added", store().containsObject(pObject)); }
    void objectRemoved(VLLogHandHeldObject* pObject) override
    {
        note("object removed", store().containsObject(pObject));
    }
    void corpseAdded(VLLogCorpse* pCorpse) override { note("corpse added", store().containsCorpse(pCorpse)); }
    void corpseRemoved(VLLogCorpse* pCorpse) override { note("corpse removed", store().containsCorpse(pCorpse)); }

private:
    static VLLogWorldObjectsStore& store() { return VLLogScenarioImpl::instance().worldObjectsStore(); }
    // The store is asked during the callback itself, so the word added tells whether the notice
    // came while the item was in the list.
    void note(const std::string& what, bool listed) { calls_.push_back(what + (listed ? " listed" : " unlisted")); }
    std::vector<std::string>& calls_;
};

class WorldObjectsTest : public scntest::WorldTest
{
protected:
    TestObject* lyingObject(VLLogHandHeldObjectType kind, const MexPoint3d& at)
    {
        auto* pObject = new TestObject(pDomain_, kind, at);
        store.add(pObject);
        return pObject;
    }
    // The corpse is not added by hand: making one enters it in the scenario's store, and deleting
    // it takes it out. The id is set on the entity before the body and the corpse are built from
    // it, since the corpse keeps that id.
    TestCorpse* corpseAt(const MexPoint3d& at, std::uint32_t id)
    {
        W4dEntity* pEntity = entityOf("tower");
        pEntity->localTransform(MexTransform3d(at));
        pEntity->clientData(id);
        return new TestCorpse(new VLPhysImmobileActor(pEntity, RACE_2), VLLogActor::ARTIFACT);
    }

    // Bound while the fixture is constructed, after the base constructor has chosen the demo data
    // and before SetUp runs. The store must therefore remain the same object when the races are
    // made.
    VLLogWorldObjectsStore& store = VLLogScenarioImpl::instance().worldObjectsStore();
};
} // namespace

TEST_F(WorldObjectsTest, ObserversHearOnceInTheirOrderAndFindTheItemListedOnBothSides)
{
    std::vector<std::string> calls;
    NotingObserver observer(calls);
    store.showRaceObjects(&observer);
    // Registering twice must not double the notices: the list below holds one line for each event.
    store.showRaceObjects(&observer);
    EXPECT_TRUE(store.isObserver(&observer));
    TestObject* pFood = lyingObject(FOOD, MexPoint3d(1, 1, 0));
    TestCorpse* pCorpse = corpseAt(MexPoint3d(4, 4, 0), 77);
    store.remove(pFood);
    // The first removal is announced while the food is still listed. The second finds nothing to
    // take out but is announced all the same, hence the unlisted entry.
    store.remove(pFood);
    delete pCorpse;
    EXPECT_EQ(calls, (std::vector<std::string>{"object added listed", "corpse added listed", "object removed listed",
                                                "object removed unlisted", "corpse removed listed"}));
    EXPECT_TRUE(store.handHeldObjects().empty());
    EXPECT_TRUE(store.objects().empty()) << "the corpses";
    store.hideRaceObjects(&observer);
    store.hideRaceObjects(&observer);
    EXPECT_FALSE(store.isObserver(&observer));
    // Removal only unlists an object, so the test still owns the food and deletes it.
    delete pFood;
}

TEST_F(WorldObjectsTest, TheNearestObjectIsTheFirstCloseEnoughAndTheNearestOfAKindWithinAThousand)
{
    TestObject* pFar = lyingObject(MANA_SPRITE, MexPoint3d(10, 0, 0));
    TestObject* pNear = lyingObject(FOOD, MexPoint3d(0.3f, 0, 0));
    TestObject* pTie = lyingObject(MANA_SPRITE, MexPoint3d(-10, 0, 0));
    lyingObject(INGREDIENT_OBJECT, MexPoint3d(1000, 0, 0));

    VLLogHandHeldObject* pFound = nullptr;
    // The object lies at x = 0.3, so the gap is 0.35, whose square is 0.1225. From the origin it
    // is 0.3, squared 0.09. The limit lies between the two squares.
    EXPECT_FALSE(store.nearestObject(MexPoint3d(-0.05f, 0, 0), &pFound)) << "0.1225 away, squared";
    EXPECT_EQ(pFound, nullptr);
    EXPECT_TRUE(store.nearestObject(MexPoint3d(0, 0, 0), &pFound)) << "0.09 away";
    EXPECT_EQ(pFound, pNear);
    // Both sprites are 10 away, so the one added first wins and a later one must be strictly
    // nearer. From x = -1 the distances are 11 and 9, and the second one is found.
    EXPECT_TRUE(store.nearestObjectOfKind(MexPoint3d(0, 0, 0), &pFound, MANA_SPRITE, 0));
    EXPECT_EQ(pFound, pFar) << "of two as near the earlier";
    EXPECT_TRUE(store.nearestObjectOfKind(MexPoint3d(-1, 0, 0), &pFound, MANA_SPRITE, 2));
    EXPECT_EQ(pFound, pTie);
    // Cleared because it still holds the last sprite; the null check below then shows that failed
    // searches leave it untouched.
    pFound = nullptr;
    EXPECT_FALSE(store.nearestObjectOfKind(MexPoint3d(0, 0, 0), &pFound, INGREDIENT_OBJECT, 0))
        << "1,000 away is too far";
    EXPECT_FALSE(store.nearestObjectOfKind(MexPoint3d(0, 0, 0), &pFound, TALISMAN_OBJECT, 0));
    EXPECT_EQ(pFound, nullptr);

    EXPECT_TRUE(store.findObjectById(pTie->clientData(), &pFound));
    EXPECT_EQ(pFound, pTie);
    EXPECT_FALSE(store.findObjectById(4000, &pFound));
}

TEST_F(WorldObjectsTest, CorpsesWithinARadiusCountInTwoDimensionsAndTheEdgeIsIn)
{
    TestCorpse* pEdge = corpseAt(MexPoint3d(3, 4, 0), 11);
    TestCorpse* pHigh = corpseAt(MexPoint3d(1, 1, 50), 12);
    corpseAt(MexPoint3d(5, 4, 0), 13);
    ctl_vector<VLLogCorpse*> found{nullptr};
    // In the plane the first corpse is exactly 5 away (3, 4, 5) and the second about 1.4, though
    // 70 apart in height. The third, at about 6.4, is out. Finds are appended and the list's size
    // is returned: 1 + 2 = 3.
    EXPECT_EQ(store.corpsesWithin(MexPoint3d(0, 0, -20), 5.0f, found), 3u) << "what the list held counts";
    EXPECT_EQ(found, (ctl_vector<VLLogCorpse*>{nullptr, pEdge, pHigh}));

    VLLogCorpse* pCorpse = nullptr;
    EXPECT_TRUE(store.findById(12, &pCorpse));
    EXPECT_EQ(pCorpse, pHigh);
    EXPECT_EQ(pHigh->clientData(), 12u) << "the dead actor's id";
    EXPECT_EQ(pHigh->position(), MexPoint3d(1, 1, 50));
    EXPECT_TRUE(pHigh->isLying());
    EXPECT_EQ(pHigh->actorType(), VLLogActor::ARTIFACT);
    ASSERT_NE(pHigh->classData(), nullptr);
    EXPECT_EQ(pHigh->classData()->name(), "tower");
    // The body was made for race 2, yet the corpse belongs to the neutral process.
    EXPECT_EQ(&pHigh->process(), static_cast<SimProcess*>(&VLLogScenarioImpl::instance().neutralProcess()));
    EXPECT_FALSE(store.findById(14, &pCorpse));
}

TEST_F(WorldObjectsTest, ObjectsTakeAnyFreeIdOrKeepTheirOwnAndFreeItWhenDeleted)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    auto* pKept = new TestObject(5, FOOD);
    EXPECT_EQ(pKept->clientData(), 5u);
    auto* pFirst = new TestObject(pDomain_, FOOD, MexPoint3d());
    // The lowest free id is handed out, here 1, although 5 was reserved earlier.
    EXPECT_EQ(pFirst->clientData(), 1u);
    EXPECT_EQ(&pFirst->process(), static_cast<SimProcess*>(&scenario.neutralProcess()));
    EXPECT_DOUBLE_EQ(pFirst->update(0.0, 0), 9999999.0);
    EXPECT_FALSE(pFirst->isInWorld());
    // Uses up each remaining id below the limit, with no object attached. Once the kept object is
    // deleted, 5 is the only free id, so the last allocation must return it.
    for (std::uint32_t id = 2; id < VLLogScenarioImpl::actorIdLimit(); ++id)
    {
        if (id == 5)
            continue;
        ASSERT_EQ(scenario.allocateObjectId(nullptr), id) << "5 is reserved";
    }
    delete pKept;
    EXPECT_EQ(scenario.allocateObjectId(nullptr), 5u);
}

TEST_F(WorldObjectsTest, DeletingAStoreDeletesTheObjectsItStillListsButNotItsCorpses)
{
    int deleted = 0;
    {
        VLLogWorldObjectsStore own;
        for (int i = 0; i < 3; ++i)
            own.add(new TestObject(pDomain_, FOOD, MexPoint3d(), &deleted));
        // This corpse is now in both stores, as making it already listed it in the scenario's.
        own.addCorpse(corpseAt(MexPoint3d(), 20));
    }
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(store.objects().size(), 1u) << "the corpse lives on in the scenario's store";
}

TEST_F(WorldObjectsTest, TheManagersListAddForgetAndDump)
{
    VLLogIStrategicZonesManager zones;
    EXPECT_FALSE(zones.hasZones());
    // The address only serves as a non-null pointer to list and count. It is no real zone, so
    // nothing may read through it, and clear must not delete it.
    zones.addZone(reinterpret_cast<VLLogIStrategicZone*>(&zones));
    EXPECT_TRUE(zones.hasZones());
    EXPECT_EQ(zones.zones().size(), 1u);
    std::ostringstream zoneDump;
    zoneDump << zones;
    EXPECT_NE(zoneDump.str().find("zones 1\n"), std::string::npos) << zoneDump.str();
    zones.clear();
    EXPECT_FALSE(zones.hasZones());

    auto* pManager = new VLLogAvoidanceAreaManagerI;
    auto* pRaces = new VLLogAvoidanceAreaI::Races;
    pRaces->push_back(3);
    auto* pMarsh = new VLLogAvoidanceAreaI(string("marsh"), MexPoint2d(5, 6), 2.0f, 1.0f, 0.5f, pRaces);
    pManager->add(pMarsh);
    auto* pPit = new VLLogAvoidanceAreaI(string("pit"), MexPoint2d(1, 1), 1.0f, 0.0f, 0.0f, nullptr);
    pManager->add(pPit);
    EXPECT_EQ(pManager->findByName("pit")->name(), "pit");
    EXPECT_EQ(pManager->findByName("Pit"), nullptr);
    // The list starts as {3}. Disabling 4 adds it, disabling 3 again adds no duplicate, and
    // enabling 5, which isn't listed, changes nothing.
    pMarsh->disableForRace(4);
    pMarsh->disableForRace(3);
    pMarsh->enableForRace(5);
    EXPECT_EQ(pMarsh->racesNotUsing(), (ctl_vector<std::int32_t>{3, 4}));
    pMarsh->enableForRace(3);
    EXPECT_EQ(pMarsh->racesNotUsing(), (ctl_vector<std::int32_t>{4}));
    std::ostringstream areaDump;
    areaDump << *pManager;
    // Names are written one to a line in the order the areas were added.
    EXPECT_NE(areaDump.str().find("\nmarsh\npit\n"), std::string::npos) << areaDump.str();

    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setAvoidanceAreaManager(pManager);
    EXPECT_EQ(&scenario.avoidanceAreaManager(), pManager);
    scenario.teardown();
    // The manager is read after the teardown, so teardown must empty it but leave the object
    // itself alive.
    EXPECT_TRUE(pManager->areas().empty()) << "deleted with the battle";
    // Teardown took the races away; they are made again so that the fixture's own TearDown meets a
    // world like the one SetUp left.
    scenario.createRaces();
}
