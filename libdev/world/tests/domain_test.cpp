// Roots, domains and portals: counting, intersecting entities, apertures, the line search.
#include "world/tests/worldfixture.hpp"

#include "maths/line3d.hpp"
#include "maths/quad3d.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "world/domain.hpp"
#include "world/domainsearch.hpp"
#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/linetestfilter.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using w4dtest::at;
using w4dtest::BoxObject;

namespace
{
// A 10 x 10 doorway in the plane x = 5 of a domain whose centre is its origin.
MexQuad3d doorway()
{
    // The corners go round the square from (5, -5, -5). The aperture checks below read vertex 0,
    // so another starting corner would change the 15, 95 and 5 they expect.
    return MexQuad3d(MexPoint3d(5, -5, -5), MexPoint3d(5, 5, -5), MexPoint3d(5, 5, 5), MexPoint3d(5, -5, 5));
}

// An entity with a box that counts its line tests.
struct CountingBox : W4dEntity
{
    CountingBox(W4dEntity* pParent, const MexTransform3d& local) : W4dEntity(pParent, local)
    {
        physicalObject(new BoxObject());
    }
    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override
    {
        // Counted before the base test runs, so a miss counts as well as a hit. The counter is
        // mutable because this override has to stay const.
        ++tests;
        return W4dEntity::intersectsLine(line, pDistance, accuracy);
    }
    mutable int tests = 0;
};

// Three domains in a row along x, 10 apart, joined by doorways.
struct Row
{
    // The members are built in the order they are declared: the root first, then the domains that
    // take it as parent, then the portals that join them. Reordering them would use pointers that
    // are not set yet.
    W4dRoot root{1};
    W4dDomain* pDomains[3] = {new W4dDomain(&root, at(0, 0, 0)), new W4dDomain(&root, at(10, 0, 0)),
                              new W4dDomain(&root, at(20, 0, 0))};
    W4dPortal* pFirst = pDomains[0]->addPortalTo(pDomains[1], doorway(), MexTransform3d());
    W4dPortal* pSecond = pDomains[1]->addPortalTo(pDomains[2], doorway(), MexTransform3d());
};

// Searches from the given domain over the whole length of the line. Every call draws a new unique
// id, so one search is told apart from the next and an entity tested by the first can be tested
// again by the second.
bool search(W4dDomain& domain, const MexLine3d& line, W4dEntity** ppHit, float* pDistance, std::uint32_t flags = 0)
{
    return domain.findIntersection(line, line.length(), W4dEntity::nextUniqueId(), W4dEntity::LOW, ppHit, pDistance,
                                   flags);
}
} // namespace

TEST(W4dRoot, TheWorldManagersRootIsMadeOnce)
{
    W4dRoot& root = W4dManager::instance().defaultRoot();
    EXPECT_EQ(root.id(), 777);
    EXPECT_EQ(&W4dManager::instance().defaultRoot(), &root);
    // The root itself is never hit, and this call passes no place for a distance.
    EXPECT_FALSE(root.intersectsLine(MexLine3d(MexPoint3d(0, 0, 0), MexPoint3d(1, 0, 0)), nullptr, W4dEntity::LOW));
}

TEST(W4dRoot, CountsItsDomains)
{
    W4dRoot root(777);
    EXPECT_TRUE(root.isRoot());
    EXPECT_EQ(root.id(), 777);
    EXPECT_EQ(root.domainCount(), 0u);
    W4dDomain* pDomain = new W4dDomain(&root, at(0, 0, 0));
    // Nested in a domain, not directly under the root, yet the root's count below is 2: it covers
    // domains at both depths.
    W4dDomain* pInner = new W4dDomain(pDomain, at(0, 0, 0));
    EXPECT_EQ(root.domainCount(), 2u);
    EXPECT_EQ(pInner->containingDomain(), pDomain);
    W4dDomain* pFound = nullptr;
    // The parent of pDomain is the root, which is not a domain, so there is nothing to find.
    EXPECT_FALSE(pDomain->findContainingDomain(&pFound));
    delete pInner;
    EXPECT_EQ(root.domainCount(), 1u);
    std::ostringstream text;
    text << root;
    // The match stops at 0x because the address after it changes from run to run.
    EXPECT_NE(text.str().find("Start W4dRoot 0x"), std::string::npos);
    EXPECT_NE(text.str().find("End   W4dRoot 0x"), std::string::npos);
}

TEST(W4dDomain, DeletingItUnlistsItsEntitiesAndItsPortals)
{
    Row row;
    W4dEntity* pBridge = new W4dEntity(row.pDomains[0], at(5, 0, 0));
    pBridge->intersects(row.pDomains[1], true);
    // The repeated call is deliberate: the domain must still list the entity once, as the next
    // check shows.
    pBridge->intersects(row.pDomains[1], true);
    ASSERT_EQ(row.pDomains[1]->intersectingEntities().size(), 1u);
    EXPECT_TRUE(pBridge->isIntersecting(row.pDomains[1]));
    // The middle domain is an end of both portals and is also listed by the bridge. Its deletion
    // has to reach both neighbours' portal lists and the bridge's own list, or they would keep
    // pointers to a deleted domain.
    delete row.pDomains[1];
    EXPECT_FALSE(pBridge->hasIntersectingDomains());
    EXPECT_TRUE(row.pDomains[0]->portals().empty());
    EXPECT_TRUE(row.pDomains[2]->portals().empty());
    EXPECT_EQ(row.root.domainCount(), 2u);
}

TEST(W4dPortal, ItsWorldApertureFollowsItsDomain)
{
    Row row;
    // The second portal was added by the domain at x = 10 and its doorway is 5 further on, so the
    // corner is at 10 + 5 = 15.
    EXPECT_FLOAT_EQ(row.pSecond->worldAperture().vertex(0).x(), 15.0f);
    EXPECT_EQ(row.pFirst->otherSide(row.pDomains[0]), row.pDomains[1]);
    EXPECT_EQ(row.pFirst->otherSide(row.pDomains[1]), row.pDomains[0]);
    // Moves the domain that added the second portal, after its aperture has already been read
    // once. Vertex 0 must follow to y = 100 - 5 = 95, not stay at the value read before.
    row.pDomains[1]->localTransform(at(10, 100, 0));
    EXPECT_FLOAT_EQ(row.pSecond->worldAperture().vertex(0).y(), 95.0f);
    // The line runs through the middle of the moved aperture and meets its plane 15 from the
    // start. That is within a reach of 100 but beyond the reach of 10 in the next check.
    EXPECT_TRUE(row.pSecond->lineCrosses(MexLine3d(MexPoint3d(0, 100, 0), MexPoint3d(30, 100, 0)), 100.0f));
    EXPECT_FALSE(row.pSecond->lineCrosses(MexLine3d(MexPoint3d(0, 100, 0), MexPoint3d(30, 100, 0)), 10.0f));
}

TEST(W4dDomain, TheLineSearchCrossesOpenPortalsAndTestsEachEntityOnce)
{
    Row row;
    CountingBox* pFar = new CountingBox(row.pDomains[2], at(2, 0, 0));
    // Its box is centred at (10, 5, 0), clear of the line at y = 0, so it is tested but cannot be
    // the hit.
    CountingBox* pShared = new CountingBox(row.pDomains[1], at(0, 5, 0));
    pShared->intersects(row.pDomains[2], true);
    const MexLine3d line(MexPoint3d(-4, 0, 0), MexPoint3d(40, 0, 0));
    W4dEntity* pHit = nullptr;
    float distance = 0;
    ASSERT_TRUE(search(*row.pDomains[0], line, &pHit, &distance));
    EXPECT_EQ(pHit, pFar);
    // The far box is centred at x = 20 + 2 = 22 and its near face is at 21. From the start at -4
    // that is 25.
    EXPECT_NEAR(distance, 25.0f, 1e-4);
    EXPECT_EQ(pShared->tests, 1) << "listed in two domains, tested once";

    // Something nearer in the first domain wins there.
    CountingBox* pNear = new CountingBox(row.pDomains[0], at(2, 0, 0));
    // The new box has its near face at x = 1, 5 from the start, while the first doorway is 9 from
    // it.
    ASSERT_TRUE(search(*row.pDomains[0], line, &pHit, &distance));
    EXPECT_EQ(pHit, pNear);

    // Closed from this side: never crossed from it.
    delete pNear;
    // With the near box gone the first domain holds nothing to hit, so the search can succeed only
    // through this portal. Closing it from one side leaves the other side open, as the last check
    // shows.
    row.pFirst->openFrom(row.pDomains[0], false);
    EXPECT_FALSE(search(*row.pDomains[0], line, &pHit, &distance));
    EXPECT_TRUE(row.pFirst->isOpenFrom(row.pDomains[1]));
}

TEST(W4dDomain, AMissedClipperHidesItsSubtree)
{
    struct Clipper : W4dEntity
    {
        explicit Clipper(W4dEntity* pParent) : W4dEntity(pParent, at(0, 50, 0))
        {
            // The flag makes a miss of this entity's own box count for everything below it.
            setFlag(W4dEntityImpl::CLIPPER_FLAG, true);
            physicalObject(new BoxObject());
        }
    };
    W4dRoot root(2);
    W4dDomain* pDomain = new W4dDomain(&root, at(0, 0, 0));
    Clipper* pClipper = new Clipper(pDomain);
    // Below the clipper, in the line's way, but the clipper itself is off the line.
    W4dEntity* pHidden = new CountingBox(pClipper, at(5, -50, 0));
    W4dEntity* pHit = nullptr;
    float distance = 0;
    EXPECT_FALSE(search(*pDomain, MexLine3d(MexPoint3d(-10, 0, 0), MexPoint3d(20, 0, 0)), &pHit, &distance));
    // The box is at y = 50 - 50 = 0 globally, right on the line, so a test would have hit it. The
    // zero count shows that it was passed over, not tested and missed.
    EXPECT_EQ(static_cast<CountingBox*>(pHidden)->tests, 0);
}

TEST(W4dDomain, ASearchRecordCarriesItsOwnFilterAndTester)
{
    Row row;
    CountingBox* pFirst = new CountingBox(row.pDomains[0], at(2, 0, 0));
    CountingBox* pSecond = new CountingBox(row.pDomains[1], at(0, 0, 0));
    const MexLine3d line(MexPoint3d(-4, 0, 0), MexPoint3d(40, 0, 0));

    // A filter of its own: rejects the first box and ends the search once it has seen the second.
    struct Skipping : W4dLineTestFilter
    {
        const W4dEntity* pRejected = nullptr;
        const W4dEntity* pLast = nullptr;
        Skipping() : W4dLineTestFilter(0) {}
        bool accept(const W4dEntity& entity, int* pSkipChildren) override
        {
            *pSkipChildren = 0;
            // Ending the search does not reject the entity: pLast is still accepted below, so its
            // own test runs and supplies the hit. What would come after it is left out.
            if (&entity == pLast)
                finished(true);
            return &entity != pRejected;
        }
    } filter;
    filter.pRejected = pFirst;
    filter.pLast = pSecond;
    CountingBox* pBeyond = new CountingBox(row.pDomains[2], at(0, 0, 0));
    W4dEntity* pHit = nullptr;
    float distance = 0;
    {
        const W4dDomainSearch record(line, W4dEntity::nextUniqueId(), W4dEntity::MEDIUM, filter);
        // No tester has been set on this record, so the entities' own line tests are used.
        EXPECT_EQ(record.intersectionTester(), nullptr);
        ASSERT_TRUE(row.pDomains[0]->findIntersectionRecursive(record, line.length(), &pHit, &distance));
        EXPECT_EQ(pHit, pSecond);
        // The second box has its near face at x = 10 - 1 = 9, which is 13 from the start at -4.
        EXPECT_NEAR(distance, 13.0f, 1e-4);
        EXPECT_EQ(pFirst->tests, 0) << "rejected by the record's filter";
        EXPECT_EQ(pBeyond->tests, 0) << "the filter ended the search";
    }

    // A tester replaces each entity's own test: here only the box beyond is hit, at 30.
    struct Tester : W4dIntersectionTester
    {
        const W4dEntity* pTarget = nullptr;
        int calls = 0;
        // The distance is written for a miss too, so the search has to go by the returned value
        // and ignore the 30 that comes with false.
        bool intersectsLine(const W4dEntity& entity, const MexLine3d&, float* pDistance, W4dEntity::Accuracy) override
        {
            ++calls;
            *pDistance = 30.0f;
            return &entity == pTarget;
        }
    } tester;
    tester.pTarget = pBeyond;
    // The first search has already tested this box, so the check below compares with the count so
    // far instead of with zero.
    const int testsBefore = pSecond->tests;
    W4dLineTestFilter all(0);
    // A new id is needed because the previous search visited some of the same entities under its
    // own.
    W4dDomainSearch record(line, W4dEntity::nextUniqueId(), W4dEntity::MEDIUM, all);
    record.intersectionTester(&tester);
    ASSERT_TRUE(row.pDomains[0]->findIntersectionRecursive(record, line.length(), &pHit, &distance));
    EXPECT_EQ(pHit, pBeyond);
    EXPECT_FLOAT_EQ(distance, 30.0f);
    EXPECT_EQ(pSecond->tests, testsBefore) << "the tester, not the entity, tested the line";
    // The row has three boxes, so with one test for each entity a higher number means that the
    // tester is also asked about entities without a box.
    EXPECT_GT(tester.calls, 3);
    // Within a shorter distance the same hit is out of reach.
    W4dDomainSearch shorter(line, W4dEntity::nextUniqueId(), W4dEntity::MEDIUM, all);
    shorter.intersectionTester(&tester);
    // The tester still answers true with 30 and knows nothing of the limit of 29. It is the search
    // that has to compare the two and refuse the hit.
    EXPECT_FALSE(row.pDomains[0]->findIntersectionRecursive(shorter, 29.0f, &pHit, &distance));
}

TEST(W4dLineTestFilter, FilterWordsSelectBySolidityAndClass)
{
    W4dEntity solid;
    // The 0 makes a solid visual and the 1 below one that is not solid. The third entity has no
    // visual and is taken out of the line-test class.
    solid.physicalObject(new BoxObject(0));
    W4dEntity soft;
    soft.physicalObject(new BoxObject(1));
    W4dEntity none;
    none.lineTestClass(false);
    struct Case
    {
        std::uint32_t word;
        bool solid, soft, none;
    };
    // Word 1 turns away the solid entity and word 2 keeps nothing else, so 3, which is both,
    // accepts none of them. Word 4 accepts only the entity outside the line-test class, and 12,
    // which adds 8 to it, turns that one away too.
    for (const Case& c : {Case{0, true, true, true}, Case{1, false, true, true}, Case{2, true, false, false},
                          Case{3, false, false, false}, Case{12, false, false, false}, Case{4, false, false, true}})
    {
        W4dLineTestFilter filter(c.word);
        // Starts at 1 so that the check for 0 proves that accept() wrote to it.
        int skip = 1;
        EXPECT_EQ(filter.accept(solid, &skip), c.solid) << "word " << c.word;
        EXPECT_EQ(skip, 0);
        EXPECT_EQ(filter.accept(soft, &skip), c.soft) << "word " << c.word;
        EXPECT_EQ(filter.accept(none, &skip), c.none) << "word " << c.word;
    }
}

TEST(W4dDomain, DomainsPortalsAndMembershipsRoundTrip)
{
    // The classes are registered in both tests that read a tree back, so that either can run on
    // its own.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dRoot* pRoot = new W4dRoot(5);
    W4dDomain* pA = new W4dDomain(pRoot, at(0, 0, 0));
    W4dDomain* pB = new W4dDomain(pRoot, at(10, 0, 0));
    W4dPortal* pPortal = pA->addPortalTo(pB, doorway(), MexTransform3d());
    // Closing one side makes the two directions differ, so a read that lost or swapped them would
    // show.
    pPortal->openFrom(pB, false);
    W4dEntity* pBody = new W4dEntity(pA, at(1, 0, 0));
    W4dEntity* pArm = new W4dEntity(nullptr, at(0, 1, 0));
    pArm->name("arm");
    W4dEntity::Entities parts;
    parts.push_back(pArm);
    pBody->makeComposite(parts);
    new W4dEntity(pArm, at(0, 0, 1)); // held: registered with the composite
    pBody->intersects(pB, true);

    const std::string bytes = w4dtest::stored(pRoot);
    // The stored tree is gone before the read, so the new one cannot lean on any of its objects.
    delete pRoot;

    std::string error;
    W4dEntity* const pRead = w4dtest::restored(bytes, &error);
    ASSERT_NE(pRead, nullptr) << error;
    ASSERT_TRUE(pRead && pRead->isRoot());
    W4dRoot& root = *static_cast<W4dRoot*>(pRead);
    EXPECT_EQ(root.id(), 5);
    EXPECT_EQ(root.domainCount(), 2u);
    // Children run newest first, so B, made after A, comes first. The read must keep that order
    // for these two casts to name the right domains.
    W4dDomain* pReadB = static_cast<W4dDomain*>(root.pFirstChild());
    W4dDomain* pReadA = static_cast<W4dDomain*>(pReadB->pNextSibling());
    ASSERT_TRUE(pReadA->isDomain() && pReadB->isDomain());
    ASSERT_EQ(pReadA->portals().size(), 1u);
    ASSERT_EQ(pReadB->portals().size(), 1u);
    W4dPortal* pReadPortal = pReadA->portals().front();
    // Both domains must list the same portal object, not a copy for each side.
    EXPECT_EQ(pReadB->portals().front(), pReadPortal);
    EXPECT_EQ(pReadPortal->fromDomain(), pReadA);
    EXPECT_EQ(pReadPortal->toDomain(), pReadB);
    EXPECT_FALSE(pReadPortal->isOpenFrom(pReadB));
    EXPECT_FLOAT_EQ(pReadPortal->worldAperture().vertex(0).x(), 5.0f);
    W4dEntity* pReadBody = pReadA->pFirstChild();
    ASSERT_NE(pReadBody, nullptr);
    EXPECT_TRUE(pReadBody->isIntersecting(pReadB));
    ASSERT_EQ(pReadB->intersectingEntities().size(), 1u) << "the read domain lists what lists it";
    EXPECT_EQ(pReadB->intersectingEntities().front(), pReadBody);
    // The body is a child of A, and a domain's list of intersecting entities holds those that
    // reach in from elsewhere, not its own children.
    EXPECT_TRUE(pReadA->intersectingEntities().empty());
    ASSERT_TRUE(pReadBody->isComposite());
    ASSERT_NE(pReadBody->composite().registeredEntities(), nullptr);
    EXPECT_EQ(pReadBody->composite().registeredEntities()->size(), 1u);
    delete pRead;
}

TEST(W4dDomain, AReadTreeIsDeletedCleanlyDomainsFirstOrEntitiesFirst)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    // A grid of 2 x 2 domains as a level makes them, a tower inside the last that reaches into
    // the other three (read before them: their lists are set at the end of the read), and a
    // wall beside them under the root, older than they are, that reaches into three.
    W4dRoot* pRoot = new W4dRoot(5);
    W4dEntity* pWall = new W4dEntity(pRoot, at(10, 10, 0));
    std::vector<W4dDomain*> domains;
    // Places the domains at (0, 0), (10, 0), (0, 10) and (10, 10): i % 2 picks the column and i /
    // 2 the row.
    for (int i = 0; i < 4; ++i)
        domains.push_back(new W4dDomain(pRoot, at(10.0f * float(i % 2), 10.0f * float(i / 2), 0)));
    domains[0]->addPortalTo(domains[1], doorway(), MexTransform3d());
    domains[2]->addPortalTo(domains[3], doorway(), MexTransform3d());
    W4dEntity* pTower = new W4dEntity(domains[3], at(-1, -1, 0));
    for (int i : {0, 1, 2})
        pTower->intersects(domains[std::size_t(i)], true);
    // Listed in falling order, unlike the tower, so the read is tried with memberships stored in
    // both directions.
    for (int i : {3, 2, 1})
        pWall->intersects(domains[std::size_t(i)], true);
    const std::string bytes = w4dtest::stored(pRoot);
    delete pRoot;

    // The same bytes are read anew for each order of deletion, so both passes begin with equal
    // trees.
    for (const bool domainsFirst : {true, false})
    {
        std::string error;
        W4dEntity* const pRead = w4dtest::restored(bytes, &error);
        ASSERT_NE(pRead, nullptr) << error;
        std::vector<W4dDomain*> readDomains;
        W4dEntity* pReadWall = nullptr;
        // The children come newest first, as 3, 2, 1, 0 and then the wall. Inserting at the front
        // turns the domains back into the order they were made in, so readDomains[i] matches
        // domains[i].
        for (W4dEntity* pChild = pRead->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (pChild->isDomain())
                readDomains.insert(readDomains.begin(), static_cast<W4dDomain*>(pChild));
            else
                pReadWall = pChild;
        ASSERT_EQ(readDomains.size(), 4u);
        ASSERT_NE(pReadWall, nullptr);
        W4dEntity* pReadTower = readDomains[3]->pFirstChild();
        ASSERT_NE(pReadTower, nullptr);
        ASSERT_EQ(pReadWall->intersectingDomains().size(), 3u);
        ASSERT_EQ(pReadTower->intersectingDomains().size(), 3u);
        for (int i = 0; i < 4; ++i)
        {
            // Counting, not just finding, also catches an entity that was listed twice, once by
            // its own data and once at the end of the read. The tower is missing from domain 3,
            // its parent, and the wall from domain 0, which it never reached into.
            const W4dEntity::Entities& listed = readDomains[std::size_t(i)]->intersectingEntities();
            EXPECT_EQ(std::count(listed.begin(), listed.end(), pReadTower), i == 3 ? 0 : 1) << i;
            EXPECT_EQ(std::count(listed.begin(), listed.end(), pReadWall), i == 0 ? 0 : 1) << i;
        }
        if (domainsFirst)
        {
            // As a level goes: its domains one by one (the last with the tower), then the wall.
            for (int i = 0; i < 3; ++i)
                delete readDomains[std::size_t(i)];
            EXPECT_FALSE(pReadTower->hasIntersectingDomains());
            // The wall reached into 1, 2 and 3; with 1 and 2 deleted, 3 is left.
            EXPECT_EQ(pReadWall->intersectingDomains().size(), 1u);
            delete readDomains[3];
            EXPECT_FALSE(pReadWall->hasIntersectingDomains());
            delete pReadWall;
        }
        else
        {
            // The other way round, the entities have to take themselves off the lists of domains
            // that live on. The tower goes before its parent, domain 3.
            delete pReadWall;
            delete pReadTower;
            for (W4dDomain* pDomain : readDomains)
            {
                EXPECT_TRUE(pDomain->intersectingEntities().empty());
                delete pDomain;
            }
        }
        // Nothing may be left under the root, whichever order was used.
        EXPECT_EQ(pRead->pFirstChild(), nullptr);
        delete pRead;
    }
}
