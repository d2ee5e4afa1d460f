/*
 * Checks the containers by what can be seen from outside: capacities, sizes, contents, printed
 * text, the number of containers attached to a shared allocator and the number of live elements.
 * Many expected capacities rest on two facts: a ctl_vector that grows by push_back starts with
 * 4096 bytes' worth of elements, and int has 4 bytes. The allocator and the count of Tracked
 * objects are state shared across tests, so a test that uses such a type has to destroy its
 * containers before it ends.
 */
#include "containers/deque.hpp"
#include "containers/list.hpp"
#include "containers/min_memory_vector.hpp"
#include "containers/nb_vector.hpp"
#include "containers/polymorphicmap.hpp"
#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
// Element types of their own, so that no other test's containers share their allocators.
struct Tally
{
    int value = 0;
};

// Counts its live objects, so that a container that forgets a destructor or runs one twice leaves
// alive at the wrong number. The declared copy constructor suppresses the implicit move, so moving
// a Tracked copies it and is counted the same way.
struct Tracked
{
    static inline int alive = 0;
    int value;
    // The default argument lets resize() build elements without being given a value.
    Tracked(int v = 0) : value(v) { ++alive; }
    Tracked(const Tracked& other) : value(other.value) { ++alive; }
    // Assignment creates no object, so alive stays as it is.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
    bool operator==(const Tracked& other) const { return value == other.value; }
};

// An element of a chosen size, for the table of allocator counts.
template <std::size_t N>
using Bytes = std::array<char, N>;

// Appends 0 to n - 1 behind whatever the vector already holds; it does not clear it first.
template <typename Vector>
void fill(Vector& vector, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        vector.push_back(static_cast<typename Vector::value_type>(i));
}
} // namespace

TEST(SharedAllocator, OneObjectPerTypeWhileContainersLive)
{
    // The test counts from zero, so it stops here if a container of Tally is already alive.
    ASSERT_EQ(CtlSharedAllocator::current<Tally>(), nullptr);
    // The optionals give ten places where a container can be built and destroyed at a chosen
    // moment.
    std::optional<ctl_vector<Tally>> vectors[10];
    for (auto& vector : vectors)
        vector.emplace();
    const CtlSharedAllocator* pShared = CtlSharedAllocator::current<Tally>();
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(CtlSharedAllocator::attachedCount<Tally>(), 10u);

    vectors[3]->push_back(Tally{3});
    // The copy attaches to the same allocator object, which makes eleven, and it alone keeps that
    // object alive after the resets below.
    const ctl_vector<Tally> copy(*vectors[3]);
    EXPECT_EQ(CtlSharedAllocator::attachedCount<Tally>(), 11u);
    EXPECT_EQ(CtlSharedAllocator::current<Tally>(), pShared);

    for (auto& vector : vectors)
        vector.reset();
    EXPECT_EQ(CtlSharedAllocator::attachedCount<Tally>(), 1u);
}

TEST(SharedAllocator, GoneAfterTheLastAndMadeAnewWithTheNext)
{
    {
        // The containers sit behind pointers, so when this std::vector grows it moves the pointers
        // only and the attached count is not disturbed.
        std::vector<std::unique_ptr<ctl_vector<Tracked>>> vectors;
        for (int i = 0; i < 10; ++i)
            vectors.push_back(std::make_unique<ctl_vector<Tracked>>());
        EXPECT_EQ(CtlSharedAllocator::attachedCount<Tracked>(), 10u);
        EXPECT_NE(CtlSharedAllocator::current<Tracked>(), nullptr);
    }
    EXPECT_EQ(CtlSharedAllocator::attachedCount<Tracked>(), 0u);
    EXPECT_EQ(CtlSharedAllocator::current<Tracked>(), nullptr);

    const ctl_vector<Tracked> eleventh;
    EXPECT_EQ(CtlSharedAllocator::attachedCount<Tracked>(), 1u);
    EXPECT_NE(CtlSharedAllocator::current<Tracked>(), nullptr);
}

TEST(SharedAllocator, CountsFollowTheElementSize)
{
    struct Case
    {
        // Serves the failure messages only; the size under test is that of the Bytes type.
        std::size_t size;
        std::size_t initialCount;
        std::size_t maxCount;
        std::unique_ptr<CtlSharedAllocator> pAllocator;
    };
    // Each initialCount is 4096 / size rounded down, but at least 1: 4096 / 12 gives 341, while
    // 5000 gives 1 instead of 0. Each maxCount is 0xFFFFFFFF / size rounded down, such as
    // 0x15555555 for 12.
    const Case cases[] = {
        {4, 1024, 0x3FFFFFFF, std::make_unique<CtlTypedSharedAllocator<Bytes<4>>>()},
        {8, 512, 0x1FFFFFFF, std::make_unique<CtlTypedSharedAllocator<Bytes<8>>>()},
        {12, 341, 0x15555555, std::make_unique<CtlTypedSharedAllocator<Bytes<12>>>()},
        {16, 256, 0x0FFFFFFF, std::make_unique<CtlTypedSharedAllocator<Bytes<16>>>()},
        {24, 170, 0x0AAAAAAA, std::make_unique<CtlTypedSharedAllocator<Bytes<24>>>()},
        {36, 113, 0x071C71C7, std::make_unique<CtlTypedSharedAllocator<Bytes<36>>>()},
        {88, 46, 0x02E8BA2E, std::make_unique<CtlTypedSharedAllocator<Bytes<88>>>()},
        {5000, 1, 858993, std::make_unique<CtlTypedSharedAllocator<Bytes<5000>>>()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.pAllocator->initialCount(), c.initialCount) << "element size " << c.size;
        EXPECT_EQ(c.pAllocator->maxCount(), c.maxCount) << "element size " << c.size;
        EXPECT_EQ(c.pAllocator->initialWordCount(), 1024u);
    }
    std::ostringstream print;
    print << *cases[0].pAllocator;
    // Looks only for the part from " start" on. The maximum appears in decimal: 1073741823 is the
    // 0x3FFFFFFF of the table.
    EXPECT_NE(print.str().find(" start\ninitialCount 1024 initialWordCount 1024 maxCount 1073741823\n"),
              std::string::npos)
        << print.str();

    // This machine's pointers and engine strings.
    EXPECT_EQ(CtlTypedSharedAllocator<void*>().initialCount(), 4096 / sizeof(void*));
    EXPECT_EQ(CtlTypedSharedAllocator<string>().initialCount(), 4096 / sizeof(string));
}

TEST(VectorGrowth, FirstGrowthIsFourKilobytesThenDoubling)
{
    ctl_vector<std::int32_t> ints;
    EXPECT_EQ(ints.capacity(), 0u);
    EXPECT_EQ(ints.data(), nullptr);
    ints.push_back(1);
    EXPECT_EQ(ints.capacity(), 1024u);
    // With the element already there this makes 1024, exactly full, so the next push_back is the
    // first that must grow.
    fill(ints, 1023);
    EXPECT_EQ(ints.capacity(), 1024u);
    ints.push_back(1024);
    EXPECT_EQ(ints.capacity(), 2048u);
    EXPECT_EQ(ints.size(), 1025u);
    // The leading 1 shifts the filled values by one place, so index 1023 holds 1022 after the move
    // to larger storage.
    EXPECT_EQ(ints[1023], 1022);

    // With 16-byte strings this is 256. It is computed because the size of a string depends on the
    // size of a pointer.
    const std::size_t stringsFirst = 4096 / sizeof(string);
    ctl_vector<string> strings;
    // The <= pushes one string more than the first block holds, which forces the doubling checked
    // after the loop.
    for (std::size_t i = 0; i <= stringsFirst; ++i)
    {
        strings.push_back(string("s"));
        if (i == 0)
        {
            EXPECT_EQ(strings.capacity(), stringsFirst);
        }
    }
    EXPECT_EQ(strings.capacity(), 2 * stringsFirst);

    // Erasing never shrinks.
    ints.erase(ints.begin() + 1, ints.end());
    EXPECT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints.capacity(), 2048u);
    ints.clear();
    EXPECT_EQ(ints.capacity(), 2048u);
}

TEST(VectorGrowth, InsertingManyTakesSizePlusTheLarger)
{
    struct Case
    {
        std::size_t inserted;
        std::size_t capacity;
    };
    // All start full with 4 elements, and the new capacity is 4 + max(4, inserted): 4 + 10 = 14
    // for ten, 4 + 4 = 8 for one, three or four.
    const Case cases[] = {{10, 14}, {3, 8}, {4, 8}, {1, 8}};
    for (const Case& c : cases)
    {
        ctl_vector<int> full;
        full.reserve(4);
        fill(full, 4);
        ASSERT_EQ(full.capacity(), 4u);
        const std::vector<int> extra(c.inserted, 7);
        full.insert(full.begin() + 2, extra.begin(), extra.end());
        EXPECT_EQ(full.capacity(), c.capacity) << "inserting " << c.inserted;
        EXPECT_EQ(full.size(), 4 + c.inserted);
        EXPECT_EQ(full[1], 1);
        EXPECT_EQ(full[2], 7);
        EXPECT_EQ(full.back(), 3);
    }
    ctl_vector<int> copies;
    // The same rule from empty gives 0 + max(0, 3) = 3, and the next insertion gives 3 + max(3, 2)
    // = 6. The first 4096 bytes of push_back do not apply here.
    copies.insert(copies.end(), 3, 9);
    EXPECT_EQ(copies.capacity(), 3u);
    copies.insert(copies.begin(), 2, 8);
    EXPECT_EQ(copies.capacity(), 6u);
    EXPECT_EQ(copies, (ctl_vector<int>{8, 8, 9, 9, 9}));
}

TEST(VectorGrowth, PendingReserveIsTakenAtTheNextInsertion)
{
    ctl_vector<int> vector;
    vector.setPendingReserve(200);
    EXPECT_EQ(vector.capacity(), 0u);
    EXPECT_EQ(vector.data(), nullptr);
    // Takes the 200 that were asked for, not the 1024 ints of an ordinary first growth, and uses
    // up the request.
    vector.push_back(1);
    EXPECT_EQ(vector.capacity(), 200u);
    EXPECT_EQ(vector.pendingReserve(), 0u);

    // Below the capacity it only resets.
    vector.setPendingReserve(16);
    vector.insert(vector.begin(), 0);
    EXPECT_EQ(vector.capacity(), 200u);
    EXPECT_EQ(vector.pendingReserve(), 0u);
    EXPECT_EQ(vector, (ctl_vector<int>{0, 1}));

    // Above it, the elements move and an insertion position is kept as an index.
    vector.setPendingReserve(500);
    const int more[] = {5, 6};
    vector.insert(vector.begin() + 1, std::begin(more), std::end(more));
    EXPECT_EQ(vector.capacity(), 500u);
    EXPECT_EQ(vector, (ctl_vector<int>{0, 5, 6, 1}));

    // A copy carries the pending reserve; assignment too.
    ctl_vector<int> pending;
    pending.setPendingReserve(64);
    const ctl_vector<int> copy(pending);
    EXPECT_EQ(copy.pendingReserve(), 64u);
    // Takes over the request of 64 but keeps its own block of 500, as assigning an empty vector
    // needs no new storage.
    vector = pending;
    EXPECT_EQ(vector.pendingReserve(), 64u);
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(vector.capacity(), 500u);
}

TEST(VectorStorage, CopyAndAssignmentTakeExactlyWhatTheyNeed)
{
    ctl_vector<int> source;
    fill(source, 5);
    ASSERT_EQ(source.capacity(), 1024u);
    const ctl_vector<int> copy(source);
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(copy, source);

    const ctl_vector<int> empty;
    const ctl_vector<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.capacity(), 0u);

    ctl_vector<int> small;
    // Two places are too few for five elements, so the assignment has to allocate and takes
    // exactly 5. The vector with 100 places below keeps its block instead.
    small.reserve(2);
    small = source;
    EXPECT_EQ(small.capacity(), 5u);
    ctl_vector<int> large;
    large.reserve(100);
    fill(large, 50);
    large = source;
    EXPECT_EQ(large.capacity(), 100u);
    EXPECT_EQ(large.size(), 5u);

    large.reserve(50);
    EXPECT_EQ(large.capacity(), 100u);
    large.reserve(101);
    EXPECT_EQ(large.capacity(), 101u);

    // The block moves over with its capacity of 101; a copy would have come out with 5.
    ctl_vector<int> moved(std::move(large));
    EXPECT_EQ(moved.capacity(), 101u);
    EXPECT_EQ(moved, source);
}

TEST(VectorStorage, ElementsAreBuiltAndDestroyedOnce)
{
    {
        ctl_vector<Tracked> vector;
        for (int i = 0; i < 5; ++i)
            vector.emplace_back(i);
        // Inserting an element of the vector itself while it grows.
        vector.reserve(5);
        // The copy has no spare room, so the next insertion must move the elements.
        ctl_vector<Tracked> full(vector);
        ASSERT_EQ(full.capacity(), 5u);
        // The argument refers to an element in the block being replaced, so its value has to be
        // saved before that block goes. The result is 4, 0, 1, 2, 3, 4 with capacity 5 + 5.
        full.insert(full.begin(), full[4]);
        EXPECT_EQ(full.capacity(), 10u);
        EXPECT_EQ(full.front().value, 4);
        EXPECT_EQ(full[1].value, 0);
        // This time there is room, but shifting the tail moves the very element that the argument
        // refers to.
        full.insert(full.begin() + 1, full.back());
        EXPECT_EQ(full[1].value, 4);
        full.erase(full.begin(), full.begin() + 2);
        EXPECT_EQ(full, vector);
        full.resize(8);
        EXPECT_EQ(full.size(), 8u);
        // Shrinking leaves the fill value unused; the next call appends two nines, giving 0, 1, 9,
        // 9.
        full.resize(2, Tracked(9));
        full.resize(4, Tracked(9));
        EXPECT_EQ(full[3].value, 9);
        full.pop_back();
        // Five in vector and three left in full. The Tracked(9) temporaries ended with their
        // statements and no longer count.
        EXPECT_EQ(Tracked::alive, 5 + 3);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(MinMemoryVector, NoSlackBeyondItsSize)
{
    ctl_min_memory_vector<int> vector(7);
    EXPECT_EQ(vector.capacity(), 7u);
    vector.push_back(7);
    EXPECT_EQ(vector.capacity(), 8u);
    vector.insert(vector.begin(), 3, -1);
    EXPECT_EQ(vector.capacity(), 11u);
    EXPECT_EQ(vector[0], -1);
    EXPECT_EQ(vector[10], 7);

    vector.erase(vector.begin());
    EXPECT_EQ(vector.capacity(), 11u);
    // After the erase ten elements sit in eleven places, and the copy takes only ten.
    const ctl_min_memory_vector<int> copy(vector);
    EXPECT_EQ(copy.capacity(), 10u);
    ctl_min_memory_vector<int> reserved;
    reserved.reserve(3);
    EXPECT_EQ(reserved.capacity(), 3u);
    reserved = copy;
    EXPECT_EQ(reserved.capacity(), 10u);
    reserved.clear();
    EXPECT_EQ(reserved.size(), 0u);

    ctl_min_memory_vector<int> grown;
    // Each push_back adds exactly one place, where a ctl_vector<int> would start with 1024.
    grown.push_back(1);
    EXPECT_EQ(grown.capacity(), 1u);
    grown.push_back(2);
    EXPECT_EQ(grown.capacity(), 2u);
}

TEST(ContainerTemplates, NamesAndAddressesThroughTheVirtualTable)
{
    struct Point
    {
        float x, y, z;
    };
    ctl_vector<int> vector;
    ctl_pvector<int> pvector;
    ctl_nb_vector<Point> nbvector;
    ctl_min_memory_vector<int> minvector;
    ctl_list<int> list;
    ctl_deque<int> deque;

    EXPECT_STREQ(vector.perMostDerivedClassName(), "ctl_vector");
    // The virtual call names the ctl_vector base even on a ctl_pvector or ctl_nb_vector; their own
    // names come from the static perClassName() below.
    EXPECT_STREQ(pvector.perMostDerivedClassName(), "ctl_vector");
    EXPECT_STREQ(nbvector.perMostDerivedClassName(), "ctl_vector");
    EXPECT_STREQ(minvector.perMostDerivedClassName(), "ctl_min_memory_vector");
    EXPECT_STREQ(list.perMostDerivedClassName(), "ctl_list");
    EXPECT_STREQ(deque.perMostDerivedClassName(), "ctl_deque");
    EXPECT_STREQ(ctl_pvector<int>::perClassName(), "ctl_pvector");
    EXPECT_STREQ(ctl_nb_vector<Point>::perClassName(), "ctl_nb_vector");

    const ctl_vector<int*>& asVector = pvector;
    EXPECT_EQ(asVector.perMostDerivedAddress(), &pvector);
    EXPECT_EQ(minvector.perMostDerivedAddress(), &minvector);
    EXPECT_EQ(deque.perMostDerivedAddress(), &deque);

    // Deleted through a base pointer, the derived part goes too.
    std::unique_ptr<ctl_vector<int*>> pOwned = std::make_unique<ctl_pvector<int>>();
    int value = 3;
    // The vector stores only the address and does not own the int, a local variable that must
    // survive the reset.
    pOwned->push_back(&value);
    pOwned.reset();
    EXPECT_EQ(value, 3);
}

TEST(ContainerTemplates, ListDequeAndMapWorkOverSharedAllocators)
{
    ctl_list<string> list{"b", "c"};
    list.push_front("a");
    list.remove("b");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), "a");
    const ctl_list<string> listCopy(list);
    EXPECT_EQ(listCopy.back(), "c");

    ctl_deque<int> deque;
    // Zero goes in at both ends, so there are 10000 elements, running from -4999 to 4999.
    for (int i = 0; i < 5000; ++i)
    {
        deque.push_back(i);
        deque.push_front(-i);
    }
    EXPECT_EQ(deque.size(), 10000u);
    EXPECT_EQ(deque.front(), -4999);
    EXPECT_EQ(deque.back(), 4999);
    EXPECT_NE(CtlSharedAllocator::current<int>(), nullptr);

    std::unique_ptr<CtlPolymorphicMap<string, int>> pMap = std::make_unique<CtlPolymorphicMap<string, int>>();
    (*pMap)["two"] = 2;
    pMap->emplace("one", 1);
    // "one" was added after "two" yet comes first, since the map orders its entries by key.
    EXPECT_EQ(pMap->begin()->first, "one");
    EXPECT_EQ(pMap->defaultValue(), 0);
    EXPECT_EQ((CtlPolymorphicMap<int, string>().defaultValue()), "");
}

TEST(ContainerTemplates, DebugPrintFramesTheElements)
{
    ctl_vector<int> vector{4, 5};
    std::ostringstream out;
    out << vector;
    std::ostringstream address;
    // Builds the expected address by hand: 16 hexadecimal digits padded with zeros. std::hex
    // writes no prefix, so "0x" is added in the next line.
    address << std::hex << std::setw(16) << std::setfill('0') << reinterpret_cast<std::uintptr_t>(&vector);
    const std::string frame = "ctl_vector 0x" + address.str();
    // The size comes first, then one element per line, and the closing line repeats the name and
    // address.
    EXPECT_EQ(out.str(), frame + " start\nsize 2\n4\n5\n" + frame + " end\n");
}
