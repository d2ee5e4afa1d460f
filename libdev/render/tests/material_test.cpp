/*
 * Checks how material handles share bodies: equal content ends in one filed body, and changing a
 * shared material leaves its other holders as they were. Handles are changed, copied and made
 * unique, then compared by body address, handle count and bucket membership, which show sharing
 * where colours alone could not. Further tests cover the derived alpha flags, the printed text,
 * the manager's indices and the order of bodies. The manager is a single instance used by all
 * these tests, so exact counts and reused indices depend on which materials are alive at that
 * moment.
 */
#include "render/material.hpp"
#include "render/materialmanager.hpp"
#include "render/matbody.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
const RenColour ochre(0.8f, 0.5f, 0.1f);
const RenColour teal(0.1f, 0.5f, 0.6f);

// Looks in the bucket of the body's current hash and compares addresses, so an equal but separate
// body does not count as found.
bool inBucket(const RenIMatBody& body)
{
    const auto bucket = RenMaterialManager::instance().hashTable().bucket(body.hashValue());
    return std::find(bucket.begin(), bucket.end(), &body) != bucket.end();
}
} // namespace

TEST(RenMaterial, EqualColoursShareOneBodyAndChangesCopy)
{
    RenMaterial a(ochre);
    RenMaterial b(ochre);
    EXPECT_EQ(&a.body(), &b.body());
    // Exactly two: the constants above are plain colours and hold no body.
    EXPECT_EQ(a.body().handleCount(), 2u);
    EXPECT_TRUE(a == b);

    // A raw pointer is enough, because `a` holds this body until the test ends.
    const RenIMatBody* pShared = &a.body();
    b.setDiffuse(teal);
    // With two holders the change goes to a copy for `b`; `a` keeps the address it had.
    EXPECT_NE(&b.body(), pShared);
    EXPECT_EQ(&a.body(), pShared);
    EXPECT_EQ(a.diffuse().g(), 0.5f);
    EXPECT_EQ(b.diffuse().b(), 0.6f);
    EXPECT_EQ(a.body().handleCount(), 1u);
    EXPECT_TRUE(inBucket(b.body()));
    EXPECT_FALSE(a == b);

    // A single holder changed to equal a filed body joins it; its own body goes.
    b.setDiffuse(ochre);
    EXPECT_EQ(&b.body(), pShared);
    EXPECT_EQ(pShared->handleCount(), 2u);

    // A copy of a handle shares, assignment moves between bodies.
    RenMaterial c(teal);
    c = a;
    EXPECT_EQ(&c.body(), pShared);
    // The holders are now `a`, `b` and `c`; the teal body that `c` started with is no longer its
    // own.
    EXPECT_EQ(pShared->handleCount(), 3u);
}

TEST(RenMaterial, ChangingAnUnhashedFieldKeepsTheBucket)
{
    RenMaterial a(ochre);
    RenMaterial b(ochre);
    b.setSortPriority(3);
    EXPECT_NE(&a.body(), &b.body());
    // Sort priority counts for equality but not for the hash, so the two different bodies sit in
    // the same bucket.
    EXPECT_EQ(a.body().hashValue(), b.body().hashValue());
    EXPECT_TRUE(inBucket(b.body()));
    // Back at the priority `a` still has, `b` is equal again and rejoins its body.
    b.setSortPriority(0);
    EXPECT_EQ(&a.body(), &b.body());

    RenMaterial c(ochre);
    c.setCoplanarPriority(5);
    // The body stores the priority with its sign turned: 5 becomes -5.
    EXPECT_EQ(c.body().coplanarPriority(), -5);
    c.setAdditiveAlpha(true);
    EXPECT_EQ(c.body().alphaBlendOp(), 2u);
    c.setAdditiveAlpha(false);
    EXPECT_EQ(c.body().alphaBlendOp(), 6u);
}

TEST(RenMaterial, MakeUnique)
{
    // The only holder: the body turns private and leaves the hash.
    RenMaterial only(RenColour(0.3f, 0.3f, 0.9f));
    // Taken before makeUnique so that the comparison shows the same body being converted, not
    // replaced.
    RenIMatBody* pBody = &only.privateBody();
    only.makeUnique();
    EXPECT_EQ(&only.body(), pBody);
    EXPECT_TRUE(only.body().isPrivate());
    EXPECT_FALSE(only.body().isFiled());
    RenMaterial later(RenColour(0.3f, 0.3f, 0.9f));
    // The colour is the same, but the private body has left the hash and can't be found for
    // `later`.
    EXPECT_NE(&later.body(), pBody);

    // Two holders: the caller gets a private copy, the other keeps the filed body.
    RenMaterial other(later);
    other.makeUnique();
    EXPECT_NE(&other.body(), &later.body());
    EXPECT_TRUE(other.body().isPrivate());
    EXPECT_TRUE(later.body().isFiled());
    // Leaving the hash does not cost a body its index: the private copy still has one.
    EXPECT_GE(other.body().index(), 1);

    // A private body changes in place.
    RenIMatBody* pPrivate = &other.privateBody();
    other.setDiffuse(ochre);
    EXPECT_EQ(&other.body(), pPrivate);

    RenMaterial unshared(ochre);
    unshared.makeUniqueUnshared();
    // Not sharable and private are separate states; this call gives the first without the second.
    EXPECT_FALSE(unshared.body().isSharable());
    EXPECT_FALSE(unshared.body().isPrivate());
    // Content equality once either side is not sharable.
    RenMaterial plain(ochre);
    EXPECT_TRUE(unshared == plain);
}

TEST(RenMaterial, DerivedAlphaFlags)
{
    RenMaterial half(RenColour(1, 1, 1, 0.5f));
    EXPECT_TRUE(half.hasAlpha());
    EXPECT_TRUE(half.isTranslucent());

    RenMaterial cut(RenMaterial::Private{});
    // The override gives alpha without translucency, so neither flag can be derived from the other
    // alone.
    cut.privateBody().setTextureAlphaOverride(RenIMatBody::ONE_BIT_ALPHA);
    EXPECT_TRUE(cut.hasAlpha());
    EXPECT_FALSE(cut.isTranslucent());
    cut.privateBody().setTextureAlphaOverride(RenIMatBody::NO_ALPHA);
    EXPECT_FALSE(cut.hasAlpha());

    EXPECT_TRUE(RenMaterial(RenColour::black()).isDiffuseBlack());
    EXPECT_FALSE(RenMaterial().isDiffuseBlack());
    std::ostringstream text;
    text << RenMaterial(RenColour(1, 0, 0));
    EXPECT_EQ(text.str(), "material: no texture, RenColour: (1,0,0)");
}

TEST(RenMaterialManager, IndicesAndBuckets)
{
    RenMaterialManager& manager = RenMaterialManager::instance();
    // The default body stands outside the numbering of the others: it has -1, while registered
    // bodies start at 1.
    EXPECT_EQ(manager.defaultBody()->index(), -1);
    EXPECT_EQ(&RenMaterial().body(), manager.defaultBody());
    std::int32_t freed = -1;
    {
        RenMaterial first(RenColour(0.25f, 0.75f, 0.125f));
        // Read while `first` is alive. The end of the block drops the last handle, and the next
        // new body takes over the index.
        freed = first.body().index();
        EXPECT_GE(freed, 1);
    }
    RenMaterial next(RenColour(0.5f, 0.125f, 0.75f));
    EXPECT_EQ(next.body().index(), freed);

    // Alpha takes no part in the hash.
    RenIMatBody opaque;
    RenIMatBody seeThrough;
    EXPECT_EQ(opaque.hashValue(), RenMaterial(RenColour(1, 1, 1, 0.5f)).body().hashValue());
    (void)seeThrough;

    // findEqual never gives the body itself, and moves a match to the front.
    RenMaterial x(RenColour(0.9f, 0.9f, 0.9f));
    RenMaterial y(RenColour(0.9f, 0.9f, 0.9f));
    // `y` shared the body of `x` until this change. With priorities 0, 1 and 2 the three handles
    // end up with three bodies in one bucket.
    y.setSortPriority(1);
    RenMaterial z(RenColour(0.9f, 0.9f, 0.9f));
    z.setSortPriority(2);
    const std::uint32_t hash = x.body().hashValue();
    ASSERT_EQ(y.body().hashValue(), hash);
    // Being private, the probe can take on the content of `z` without being merged into it.
    RenMaterial probe(RenMaterial::Private{});
    probe.setDiffuse(RenColour(0.9f, 0.9f, 0.9f));
    probe.setSortPriority(2);
    // The manager gives out a const table, but findEqual reorders the bucket and so needs a
    // mutable one.
    RenMaterialHashTable& table = const_cast<RenMaterialHashTable&>(manager.hashTable());
    EXPECT_EQ(table.findEqual(&z.body()), nullptr);
    EXPECT_EQ(table.findEqual(&probe.body()), &z.body());
    EXPECT_EQ(table.bucket(hash).front(), &z.body());
}

TEST(RenMaterialManager, ReleaseOfUnregisteredBodyLeavesTheTables)
{
    RenMaterialManager& manager = RenMaterialManager::instance();
    const std::size_t size = manager.indexTableSize();
    manager.release(new RenIMatBody);
    manager.release(nullptr);
    // Neither the body that was not registered nor the null pointer may change the size of the
    // index table.
    EXPECT_EQ(manager.indexTableSize(), size);
    RenMaterial a(ochre);
    EXPECT_TRUE(a.body().isFiled());
}

TEST(RenIMatBody, Order)
{
    RenIMatBody a;
    RenIMatBody b;
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a == b);
    RenMaterial red(RenMaterial::Private{});
    red.setDiffuse(RenColour(1, 0, 0));
    RenMaterial redHalf(RenMaterial::Private{});
    redHalf.setDiffuse(RenColour(1, 0, 0, 0.5f));
    RenMaterial green(RenMaterial::Private{});
    green.setDiffuse(RenColour(0, 1, 0));
    // Red first, then alpha, then green.
    EXPECT_TRUE(redHalf < red);
    // Red decides first: 0 against 1 puts green in front although its alpha is the higher one.
    EXPECT_TRUE(green < redHalf);
    // The reverse of the first comparison must fail, or sorting by this order would break.
    EXPECT_FALSE(red < redHalf);
}
