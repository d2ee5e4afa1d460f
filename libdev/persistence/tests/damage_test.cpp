// Damaged input: every fault stops the read with a message, leaves no dangling pointer and
// allocates nothing in proportion to a number taken from the file.

#include "persistence/persistence.hpp"
#include "base/usererror.hpp"
#include "perfixture.hpp"

#include <gtest/gtest.h>

#include <set>

using pertest::Bytes;
using pertest::written;

namespace
{
// The name comes first in both functions, which fixes the offsets the tests patch: the item's tag
// at 6 and id at 7 to 10, then the string's tag at 11, its id at 12 to 15 and its length at 16.
struct Item
{
    static const char* perClassName() { return "Item"; }
    friend void perWrite(PerOstream& out, const Item& item) { out << item.name << item.weight; }
    friend void perRead(PerIstream& in, Item& item) { in >> item.name >> item.weight; }
    string name;
    double weight = 0;
};

// The bag has no destructor on purpose of ownership: bagFile points one at static objects, while a
// bag filled by reading owns heap objects. Whoever reads into a bag therefore calls destroy()
// explicitly.
struct Bag
{
    static const char* perClassName() { return "Bag"; }
    friend void perWrite(PerOstream& out, const Bag& bag)
    {
        out << bag.pFirst << bag.pSecond << bag.pLabel;
        // Written last, so that the tag and id of the reference are the final five bytes of the
        // file; idsAreCheckedAgainstTheItem patches them counting from the end.
        perWriteReference(out, bag.pFavourite);
    }
    friend void perRead(PerIstream& in, Bag& bag)
    {
        in >> bag.pFirst >> bag.pSecond >> bag.pLabel;
        perReadReference(in, bag.pFavourite);
    }
    // What reading created; pFavourite only points at one of them.
    void destroy()
    {
        // Both pointers may hold one item, since plain pointers can share an object. The set folds
        // equal addresses into one entry, so such an item is deleted once; a null entry is
        // harmless to delete.
        std::set<Item*> items{pFirst, pSecond};
        for (Item* p : items)
            delete p;
        delete pLabel;
    }
    Item* pFirst = nullptr;
    Item* pSecond = nullptr;
    string* pLabel = nullptr;
    Item* pFavourite = nullptr;
};

// An owner of one object: a second owner of the same object is refused.
struct Owner
{
    static const char* perClassName() { return "Owner"; }
    friend void perWrite(PerOstream& out, const Owner& o) { out << o.pItem; }
    // Reading through perReadOwnedPointer instead of >> claims the object for this owner. Writing
    // needs no counterpart: a second owner is written as a plain pointer that repeats the id, and
    // the claim is checked on reading.
    friend void perRead(PerIstream& in, Owner& o) { perReadOwnedPointer(in, o.pItem); }
    Item* pItem = nullptr;
};

// Neither this type nor Owner deletes anything, because the writing side of the test points both
// members at one item on the stack.
struct Owners
{
    static const char* perClassName() { return "Owners"; }
    friend void perWrite(PerOstream& out, const Owners& o) { out << o.a << o.b; }
    friend void perRead(PerIstream& in, Owners& o) { in >> o.a >> o.b; }
    Owner a;
    Owner b;
};

// A node owns its leaf; the leaf links back to its node.
struct Node;
struct Leaf
{
    static const char* perClassName() { return "Leaf"; }
    // Declared here and defined below Node, because streaming pNode needs the complete type.
    friend void perWrite(PerOstream& out, const Leaf& leaf);
    friend void perRead(PerIstream& in, Leaf& leaf);
    Node* pNode = nullptr;
};

struct Node
{
    static const char* perClassName() { return "Node"; }
    friend void perWrite(PerOstream& out, const Node& node) { out << node.pLeaf; }
    friend void perRead(PerIstream& in, Node& node) { perReadOwnedPointer(in, node.pLeaf); }
    // The node deletes its leaf while the leaf leaves its node alone, so the cycle between them is
    // taken apart once. This also frees the leaf of a node that was read.
    ~Node() { delete pLeaf; }
    Leaf* pLeaf = nullptr;
};

void perWrite(PerOstream& out, const Leaf& leaf)
{
    out << leaf.pNode;
}

void perRead(PerIstream& in, Leaf& leaf)
{
    // A link pointer accepts the id of an object already known to the reader but refuses an object
    // that comes along with it, as the link would not delete it.
    perReadLinkPointer(in, leaf.pNode);
}

struct Chain
{
    static const char* perClassName() { return "Chain"; }
    friend void perWrite(PerOstream& out, const Chain& c) { out << c.pNext; }
    // Each link is read from inside the read of the link before it, so the length of the chain is
    // the depth of the nesting.
    friend void perRead(PerIstream& in, Chain& c) { in >> c.pNext; }
    ~Chain()
    {
        // Iteratively, so that a long chain cannot exhaust the stack here either.
        Chain* p = pNext;
        while (p)
        {
            Chain* pNextOne = p->pNext;
            // Cut before the delete, so that the destructor of this link finds nothing to walk.
            // Otherwise it would delete the rest of the chain and leave pNextOne dangling.
            p->pNext = nullptr;
            delete p;
            p = pNextOne;
        }
    }
    Chain* pNext = nullptr;
};

Bytes bagFile()
{
    // Static objects serve as targets that the writing bag must not delete, so destroy() is not
    // called on that bag.
    static Item sword{string("sword"), 3.5};
    static Item shield{string("shield"), 7.0};
    static string label("kit");
    Bag bag;
    bag.pFirst = &sword;
    bag.pSecond = &shield;
    bag.pLabel = &label;
    bag.pFavourite = &shield;
    return written([&](PerOstream& out) { out << bag; });
}

struct Outcome
{
    bool failed;
    std::string message;
};

// Whatever reading left in the object stays there for the caller to inspect and release, also
// after a failure. The message is held as a string of its own, so it outlives the stream.
template <class T>
Outcome readInto(const Bytes& bytes, T& object)
{
    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    in >> object;
    return Outcome{in.failed(), in.errorText()};
}

Outcome readBag(const Bytes& bytes)
{
    Bag bag;
    const Outcome outcome = readInto(bytes, bag);
    // Runs after failed reads too, which makes it part of the test: every pointer of a half-read
    // bag must be null or point at a live object, or this delete goes wrong.
    bag.destroy();
    return outcome;
}

// Overwrites four bytes, lowest first: 500 is 0x1F4 and becomes F4 01 00 00. The caller must leave
// room for all four, as the position is not checked.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
} // namespace

// The baseline for the other tests on this file: since the intact bytes read without a fault, a
// failure there comes from the damage.
TEST(PersistenceDamage, theUndamagedBagReads)
{
    const Bytes bytes = bagFile();
    Bag bag;
    const Outcome outcome = readInto(bytes, bag);
    ASSERT_FALSE(outcome.failed) << outcome.message;
    ASSERT_NE(bag.pSecond, nullptr);
    EXPECT_EQ(bag.pSecond->name, "shield");
    // Compares addresses, not contents: the reference must lead to the item that the second
    // pointer created and not to a copy of it.
    EXPECT_EQ(bag.pFavourite, bag.pSecond);
    EXPECT_EQ(*bag.pLabel, "kit");
    bag.destroy();
}

TEST(PersistenceDamage, everyTruncationIsRefused)
{
    const Bytes bytes = bagFile();
    // Starts with no bytes at all and stops one short of the whole file, which would read
    // successfully.
    for (std::size_t n = 0; n < bytes.size(); ++n)
    {
        const Outcome outcome = readBag(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(outcome.failed) << "cut at " << n;
        // Either wording is right, depending on where the cut falls. A cut at 22, for example,
        // keeps two of the five bytes of "sword" behind a length of 5, so the length can be
        // refused before the bytes run out.
        const bool named = outcome.message.find("end before") != std::string::npos ||
                           outcome.message.find("does not fit") != std::string::npos;
        EXPECT_TRUE(named) << outcome.message;
    }
}

TEST(PersistenceDamage, everyBitFlipReadsOrFailsCleanly)
{
    const Bytes bytes = bagFile();
    int failures = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            // A fresh copy each time, so that one bit differs from the good file and flips do not
            // add up.
            Bytes flipped = bytes;
            flipped[i] ^= static_cast<std::uint8_t>(1u << bit);
            const Outcome outcome = readBag(flipped);
            if (outcome.failed)
            {
                ++failures;
                // Searching backwards from position 0 can match nowhere but at the start, so this
                // checks that the message begins with the place of the damage.
                EXPECT_EQ(outcome.message.rfind("Damaged data at byte ", 0), 0u) << outcome.message;
            }
        }
    }
    // Flips in tags, ids and lengths are caught; flips in values read as other values.
    EXPECT_GT(failures, static_cast<int>(bytes.size()));
}

TEST(PersistenceDamage, faultsAreNamed)
{
    const Bytes good = bagFile();
    // Offsets in the bag file: bag 0..4, first pointer tag 5, item tag 6 and id 7, item name
    // length at 16.
    struct Case
    {
        const char* what;
        Bytes bytes;
        // A fragment of the expected message, looked up with find(), so the position and the rest
        // of the wording may change freely.
        const char* message;
    };
    Bytes badTag = good;
    badTag[5] = 9;
    Bytes objectTag = good;
    // Tag 3 is valid in front of a pointer, so this checks that a known tag is still refused in
    // the wrong place.
    objectTag[0] = 3;
    Bytes lowId = good;
    putU32(lowId, 7, 7);
    Bytes longName = good;
    putU32(longName, 16, 0xFFFFFFFF);
    Bytes fitsNot = good;
    // Small enough to pass the limit on string lengths, but more than the whole file holds, so it
    // reaches the second check, the one against the data that is left.
    putU32(fitsNot, 16, 500);
    const Case cases[] = {
        {"unknown pointer tag", badTag, "expected a pointer to class Item, found tag 9"},
        {"pointer tag where an object is", objectTag, "expected an object of class Bag, found tag 3"},
        {"id below 100", lowId, "object of class Item has the id 7"},
        {"string length above the limit", longName, "string length 4294967295 is above the limit"},
        {"string length beyond the data", fitsNot, "string length 500 does not fit in the"},
    };
    for (const Case& c : cases)
    {
        const Outcome outcome = readBag(c.bytes);
        EXPECT_TRUE(outcome.failed) << c.what;
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << c.what << ": " << outcome.message;
    }
}

TEST(PersistenceDamage, idsAreCheckedAgainstTheItem)
{
    const Bytes good = bagFile();
    // The favourite is a reference: tag 2 and the id of the shield, in the last five bytes.
    Bytes unknown = good;
    // The ids of an item count up from 100, and this small bag comes nowhere near 999. A reference
    // may precede its object, so an unknown id is no error until the item ends; by then both items
    // exist and destroy() has to free them.
    putU32(unknown, unknown.size() - 4, 999);
    Bytes otherClass = good;
    // Id 100 is the bag itself, not an item.
    putU32(otherClass, otherClass.size() - 4, 100);

    Bag bag;
    Outcome outcome = readInto(unknown, bag);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("names the id 999, which no object of the item has"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(bag.pFavourite, nullptr);
    bag.destroy();

    // A new bag, because the pointers of the first one were just deleted.
    Bag other;
    outcome = readInto(otherClass, other);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("names the id 100 of an object of another class"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(other.pFavourite, nullptr);
    other.destroy();
}

TEST(PersistenceDamage, classNamesAreCheckedAgainstTheRegistry)
{
    // A pointer to an Item carrying a class name: tag 4, the name, then an object.
    Bytes unknown{4, 4, 0, 0, 0, 'N', 'o', 'p', 'e', 0, 100, 0, 0, 0, 100, 0, 0, 0};
    // Shared by the three reads below; each must leave it null, so nothing has to be deleted
    // between them or at the end.
    Item* pItem = nullptr;
    Outcome outcome = readInto(unknown, pItem);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("class \"Nope\" is not registered"), std::string::npos) << outcome.message;
    EXPECT_EQ(pItem, nullptr);

    // A registered class that does not derive from Item.
    Persistence::instance().registerClass<Bag>();
    Bytes unrelated{4, 3, 0, 0, 0, 'B', 'a', 'g', 0, 100, 0, 0, 0};
    outcome = readInto(unrelated, pItem);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("class \"Bag\" where class \"Item\" was expected"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(pItem, nullptr);

    // The length bytes give 0x7FFFFFFF, that is 2147483647, and no name follows. The message has
    // to blame the length itself, before anything of that size is reserved.
    Bytes hugeName{4, 0xff, 0xff, 0xff, 0x7f};
    outcome = readInto(hugeName, pItem);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("class name length"), std::string::npos) << outcome.message;
}

TEST(PersistenceDamage, anObjectCannotHaveTwoOwners)
{
    Item item{string("cup"), 1};
    Owners owners;
    owners.a.pItem = &item;
    owners.b.pItem = &item;
    Owners read;
    // The first owner is written with the item, the second as its id alone. Reading therefore
    // gives the item to a and refuses it to b, which stays null.
    const Outcome outcome = readInto(written([&](PerOstream& out) { out << owners; }), read);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("is given a second owner"), std::string::npos) << outcome.message;
    ASSERT_NE(read.a.pItem, nullptr);
    EXPECT_EQ(read.b.pItem, nullptr);
    delete read.a.pItem;
}

TEST(PersistenceDamage, aBackLinkFindsItsObjectButNeverCarriesOne)
{
    Node node;
    node.pLeaf = new Leaf;
    node.pLeaf->pNode = &node;
    Node read;
    Outcome outcome = readInto(written([&](PerOstream& out) { out << node; }), read);
    EXPECT_FALSE(outcome.failed) << outcome.message;
    ASSERT_NE(read.pLeaf, nullptr);
    // The node is read in place, so the link has to lead to the local object itself and not to a
    // new node on the heap.
    EXPECT_EQ(read.pLeaf->pNode, &read);

    // A leaf written alone carries its node with the link: nothing would own that node.
    Node other;
    Leaf alone;
    alone.pNode = &other;
    Leaf readLeaf;
    // Nothing was written before this leaf, so the writer has no earlier id for the node and puts
    // the whole node behind the pointer.
    outcome = readInto(written([&](PerOstream& out) { out << alone; }), readLeaf);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("a back-link to class Node carries an object"), std::string::npos)
        << outcome.message;
    EXPECT_EQ(readLeaf.pNode, nullptr);
}

TEST(PersistenceDamage, deepNestingIsRefusedWithoutExhaustingTheStack)
{
    // 100,000 chained pointers, each followed by its object: 3 + 5 bytes per link.
    Bytes bytes;
    // Each turn adds six bytes and opens two levels, so the depth limit is reached about halfway.
    // The data ends without a last null pointer or closing ids; the message thus also shows that
    // the depth was checked before the end was met.
    for (int i = 0; i < 100000; ++i)
    {
        bytes.push_back(3);
        bytes.push_back(0);
        const std::uint32_t id = 100 + static_cast<std::uint32_t>(i);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
    }
    Chain* pChain = nullptr;
    const Outcome outcome = readInto(bytes, pChain);
    EXPECT_TRUE(outcome.failed);
    EXPECT_NE(outcome.message.find("nested too deeply"), std::string::npos) << outcome.message;
    // Frees the links that were made before the fault, if the reader left them attached; a null
    // pointer is fine here.
    delete pChain;
}

TEST(PersistenceDamage, aDamagedItemIsAUserError)
{
    BaseUserError& errors = BaseUserError::instance();
    // The counter belongs to a shared instance that other tests raise as well, so the difference
    // is compared and not the total.
    const std::uint32_t before = errors.recoverableErrorCount();
    Bytes bytes = bagFile();
    bytes[5] = 9;
    const Outcome outcome = readBag(bytes);
    EXPECT_TRUE(outcome.failed);
    // Exactly one more: a fault inside a nested object must be reported once, not again by each
    // level it passes on the way out.
    EXPECT_EQ(errors.recoverableErrorCount(), before + 1);
}
