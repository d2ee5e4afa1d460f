// The persistent forms of the container templates and of the counted pointers.

#include "persistence/countedptr.hpp"
#include "persistence/deque.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/list.hpp"
#include "persistence/minmemoryvector.hpp"
#include "persistence/nbvector.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "perfixture.hpp"

#include <gtest/gtest.h>

using pertest::Bytes;
using pertest::hex;
using pertest::Leaf;
using pertest::readInto;
using pertest::written;

namespace
{
struct Point12
{
    static constexpr std::uint32_t perRawBytes = 12;
    float x, y, z;
};
// With x at 0, y at 4 and z at 8, the three floats fill the 12 bytes of perRawBytes without gaps.
static_assert(offsetof(Point12, y) == 4 && offsetof(Point12, z) == 8);

// A vector of leaves and a pointer into it.
struct Garden
{
    static const char* perClassName() { return "Garden"; }
    // The leaves go first, so that pBest is read when its target already has an address.
    friend void perWrite(PerOstream& out, const Garden& g) { out << g.leaves << g.pBest; }
    friend void perRead(PerIstream& in, Garden& g) { in >> g.leaves >> g.pBest; }
    ctl_vector<Leaf> leaves;
    Leaf* pBest = nullptr;
};

// Counted by the objects themselves.
class Token
{
public:
    Token() = default;
    virtual ~Token() { ++destroyed; }
    static const char* perClassName() { return "Token"; }
    friend void perWrite(PerOstream& out, const Token& t) { out << t.value; }
    friend void perRead(PerIstream& in, Token& t) { in >> t.value; }
    void addReference() { ++count; }
    // Returns the count that is left, so 0 tells the caller that the last reference is gone.
    std::uint32_t removeReference() { return --count; }
    // Not written by perWrite: after a read it reflects only the pointers that were set to the
    // token.
    std::uint32_t count = 0;
    int value = 0;
    static inline int destroyed = 0;
};

struct Counted
{
    static const char* perClassName() { return "Counted"; }
    friend void perWrite(PerOstream& out, const Counted& c) { out << c.a << c.b << c.c; }
    friend void perRead(PerIstream& in, Counted& c) { in >> c.a >> c.b >> c.c; }
    CtlCountedPtr<Leaf> a;
    CtlCountedPtr<Leaf> b;
    CtlCountedPtr<Leaf> c;
};

// Matches Counted in name and field order but for the type of b, so bytes written from a Counted
// fit until the second pointer. It is only read, hence no perWrite.
struct Mixed
{
    static const char* perClassName() { return "Counted"; }
    friend void perRead(PerIstream& in, Mixed& m) { in >> m.a >> m.b >> m.c; }
    CtlCountedPtr<Leaf> a;
    CtlCountedPtr<int> b;
    CtlCountedPtr<Leaf> c;
};
} // namespace

TEST(PersistenceContainers, vectorComesBackWithItsCapacity)
{
    ctl_vector<int> full;
    full.reserve(1024);
    full.push_back(1);
    full.push_back(2);
    full.push_back(3);
    ctl_vector<int> read;
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << full; }), read));
    EXPECT_EQ(read.size(), 3u);
    // The capacity comes from the file: three elements alone would not ask for 1024.
    EXPECT_EQ(read.capacity(), 1024u);
    EXPECT_EQ(read[2], 3);

    ctl_vector<int> empty;
    empty.setPendingReserve(16);
    const Bytes bytes = written([&](PerOstream& out) { out << empty; });
    // A zero byte, the id 0x64 (100), then three 4-byte numbers, low byte first: count 0, pending
    // reserve 0x10 (16) and capacity 0. That makes 17 bytes.
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00");
    ctl_vector<int> readEmpty;
    ASSERT_TRUE(readInto(bytes, readEmpty));
    EXPECT_TRUE(readEmpty.empty());
    EXPECT_EQ(readEmpty.pendingReserve(), 16u);
    // A pending reserve is only remembered. Reading it back must not allocate.
    EXPECT_EQ(readEmpty.capacity(), 0u);
}

TEST(PersistenceContainers, elementsAreReadWhereTheyLie)
{
    Garden garden;
    for (int i = 0; i < 40; ++i)
        garden.leaves.push_back(Leaf(i));
    // Taken after the loop, because a later push_back could move the leaves and leave the pointer
    // dangling.
    garden.pBest = &garden.leaves[37];
    Garden read;
    std::string message;
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << garden; }), read, &message)) << message;
    ASSERT_EQ(read.leaves.size(), 40u);
    // Holds only if the elements stay where they were read. If the vector moved its storage during
    // the read, pBest would point to the place where leaf 37 used to be.
    EXPECT_EQ(read.pBest, &read.leaves[37]);
    EXPECT_EQ(read.pBest->value, 37);
}

TEST(PersistenceContainers, pointerVectorComesBackWithCapacityOfItsCount)
{
    Leaf leaves[5] = {Leaf(1), Leaf(2), Leaf(3), Leaf(4), Leaf(5)};
    ctl_pvector<Leaf> pointers;
    for (Leaf& leaf : leaves)
        pointers.push_back(&leaf);
    // Repeats the first pointer, so the file has six pointers to five objects.
    pointers.push_back(&leaves[0]);
    ctl_pvector<Leaf> read;
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << pointers; }), read));
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(read.capacity(), 6u);
    EXPECT_EQ(read[0], read[5]);
    EXPECT_EQ(read[4]->value, 5);
    // The vector does not delete what it points to, so the test does. The loop stops at 5 because
    // read[5] is the same leaf as read[0] and would be deleted twice.
    for (int i = 0; i < 5; ++i)
        delete read[i];
}

TEST(PersistenceContainers, plainDataVectorIsOneBlock)
{
    ctl_nb_vector<Point12> points;
    for (int i = 0; i < 4; ++i)
        points.push_back(Point12{float(i), 0.5f, -1.0f});
    const Bytes bytes = written([&](PerOstream& out) { out << points; });
    // 5 bytes of object frame, 4 of count and 4 times 12 of points, 57 in all. There is no frame
    // per element, and no reserve or capacity as in ctl_vector.
    ASSERT_EQ(bytes.size(), 5u + 4u + 48u);
    EXPECT_EQ(hex(Bytes(bytes.begin(), bytes.begin() + 9)), "00 64 00 00 00 04 00 00 00");
    ctl_nb_vector<Point12> read;
    ASSERT_TRUE(readInto(bytes, read));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[3].x, 3.0f);
    EXPECT_EQ(read[3].z, -1.0f);
}

TEST(PersistenceContainers, listDequeAndMinimumMemoryVectorRoundTrip)
{
    ctl_list<string> names;
    names.push_back("ash");
    names.push_back("birch");
    ctl_deque<double> weights;
    weights.push_back(1.5);
    // Added last but placed first, so the check of front() below shows that the order survives.
    weights.push_front(0.5);
    ctl_min_memory_vector<unsigned> ids;
    ids.push_back(7);
    ids.push_back(9);
    ctl_list<string> readNames;
    ctl_deque<double> readWeights;
    ctl_min_memory_vector<unsigned> readIds;
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << names; }), readNames));
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << weights; }), readWeights));
    ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << ids; }), readIds));
    EXPECT_EQ(readNames.back(), "birch");
    ASSERT_EQ(readWeights.size(), 2u);
    EXPECT_EQ(readWeights.front(), 0.5);
    ASSERT_EQ(readIds.size(), 2u);
    EXPECT_EQ(readIds.capacity(), 2u);
    EXPECT_EQ(readIds[1], 9u);
}

TEST(PersistenceContainers, damagedCountsAndCapacitiesAreBounded)
{
    ctl_vector<int> three;
    three.push_back(1);
    three.push_back(2);
    three.push_back(3);
    Bytes bytes = written([&](PerOstream& out) { out << three; });
    // Count at 5, pending reserve at 9, capacity at 13.
    Bytes hugeCount = bytes;
    // Byte 8 is the high byte of the count at 5 to 8. The count becomes 0x10000003, which is
    // 268435459, the number expected in the message, and far more than the bytes left can hold.
    hugeCount[8] = 0x10;
    ctl_vector<int> read;
    std::string message;
    EXPECT_FALSE(readInto(hugeCount, read, &message));
    EXPECT_NE(message.find("vector size 268435459"), std::string::npos) << message;

    Bytes hugeCapacity = bytes;
    // The high byte of the capacity at 13 to 16. Unlike the count, a capacity that cannot be right
    // does not fail the read: the elements are all there, and the vector ends with room for its 3.
    hugeCapacity[16] = 0x7f;
    Bytes hugeReserve = bytes;
    // The high byte of the pending reserve at 9 to 12, which must not stop the read either.
    hugeReserve[12] = 0x7f;
    ctl_vector<int> readCapacity;
    ASSERT_TRUE(readInto(hugeCapacity, readCapacity));
    EXPECT_EQ(readCapacity.capacity(), 3u);
    ctl_vector<int> readReserve;
    ASSERT_TRUE(readInto(hugeReserve, readReserve));
    EXPECT_EQ(readReserve.size(), 3u);
}

TEST(PersistenceContainers, sharedCountedPointersComeBackSharedWithTheirCount)
{
    Counted counted;
    counted.a = CtlCountedPtr<Leaf>(new Leaf(6));
    counted.b = counted.a;
    // In the bytes below, id 0x64 appears twice because a is the first member of counted and
    // shares its address; b and c get 0x67 and 0x68. A member placed before a would change these
    // bytes. The empty c is written as tag 1 with id 0.
    const Bytes bytes = written([&](PerOstream& out) { out << counted; });
    // Object 100 holds three counted pointers; the first carries the holder (tag 3) and the
    // leaf, the second names the holder again, the third is empty.
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 "
                          "00 64 00 00 00 03 00 65 00 00 00 03 00 66 00 00 00 00 66 00 00 00 06 00 00 00 66 00 00 00 65 00 00 00 "
                          "00 67 00 00 00 01 65 00 00 00 "
                          "00 68 00 00 00 01 00 00 00 00");
    Counted read;
    // Set beforehand, so that the last check proves that reading an empty pointer clears an old
    // target.
    read.c = CtlCountedPtr<Leaf>(new Leaf(1));
    ASSERT_TRUE(readInto(bytes, read));
    ASSERT_TRUE(read.a.isSet());
    EXPECT_EQ(read.a.holder(), read.b.holder());
    // The count is not in the file. It is 2 because a and b were each attached to the holder while
    // being read.
    EXPECT_EQ(read.a.holder()->count(), 2u);
    EXPECT_EQ(read.a->value, 6);
    EXPECT_FALSE(read.c.isSet());
}

TEST(PersistenceContainers, intrusivePointersShareTheirObject)
{
    struct Pair
    {
        CtlIntrusiveCountedPtr<Token> first;
        CtlIntrusiveCountedPtr<Token> second;
    };
    // The counter is static and keeps its value between tests, so it starts from 0 here.
    Token::destroyed = 0;
    {
        // Both vectors live in this inner block, so their pointers are gone before the
        // destructions are counted.
        ctl_vector<CtlIntrusiveCountedPtr<Token>> tokens;
        Token* pToken = new Token;
        pToken->value = 12;
        tokens.push_back(CtlIntrusiveCountedPtr<Token>(pToken));
        tokens.push_back(tokens[0]);
        ctl_vector<CtlIntrusiveCountedPtr<Token>> read;
        ASSERT_TRUE(readInto(written([&](PerOstream& out) { out << tokens; }), read));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].get(), read[1].get());
        EXPECT_EQ(read[0]->count, 2u);
        EXPECT_EQ(read[0]->value, 12);
    }
    // One token was written and one was created by reading, each shared by two pointers. A total
    // of 1 would mean a leak, 3 a token deleted twice.
    EXPECT_EQ(Token::destroyed, 2);
}

TEST(PersistenceContainers, countedHoldersOfAnotherTypeAreRefused)
{
    Counted counted;
    counted.a = CtlCountedPtr<Leaf>(new Leaf(6));
    counted.b = counted.a;
    // The same bytes read with the second pointer counting an int: its holder id names the
    // holder of a leaf.
    Mixed read;
    std::string message;
    EXPECT_FALSE(readInto(written([&](PerOstream& out) { out << counted; }), read, &message));
    // Id 101 is the holder that came with the first pointer, 0x65 in the bytes of the sharing test
    // above.
    EXPECT_NE(message.find("names the id 101 of an object of another class"), std::string::npos) << message;
    // The failure leaves what was read before it in place: a keeps its leaf, and only b, where the
    // types differ, stays empty.
    EXPECT_TRUE(read.a.isSet());
    EXPECT_FALSE(read.b.isSet());
}
