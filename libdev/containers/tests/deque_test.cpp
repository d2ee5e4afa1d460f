/*
 * Checks ctl_deque from two sides: the layout of its blocks and block table, and its behaviour as
 * a sequence. The layout tests store page-sized elements, so that few pushes are needed to reach
 * the ends of the table. The behaviour test applies the same random operations to ctl_deque and
 * std::deque and compares the two at intervals. An element type that counts its live instances
 * shows whether elements are constructed and destroyed in pairs.
 */
#include "containers/deque.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <random>

namespace
{
// One element fills a block, so that the block table fills after a few hundred elements.
using Page = std::array<char, 4096>;

// Declaring the copy constructor suppresses the implicit move constructor, so moves copy and are
// counted too. Assignment creates no object and leaves alive unchanged.
struct Counted
{
    static inline int alive = 0;
    int value;
    Counted(int v = 0) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --alive; }
    bool operator==(const Counted& other) const { return value == other.value; }
};

// Compares the size first, so that indexing stays in range, then walks by iterator and by index
// together, since they reach an element in different ways. A failed ASSERT leaves only this
// helper; the calling test goes on.
template <typename Deque>
void expectSame(const Deque& deque, const std::deque<int>& expected, int step)
{
    ASSERT_EQ(deque.size(), expected.size()) << "step " << step;
    auto it = deque.begin();
    for (std::size_t i = 0; i < expected.size(); ++i, ++it)
    {
        ASSERT_EQ(it->value, expected[i]) << "step " << step << " index " << i;
        ASSERT_EQ(deque[i].value, expected[i]) << "step " << step << " index " << i;
    }
    ASSERT_TRUE(it == deque.end());
    ASSERT_EQ(static_cast<std::size_t>(deque.end() - deque.begin()), expected.size());
}
} // namespace

TEST(Deque, BlockTableStartsAtTheMiddleAndDoublesTheEntriesInUse)
{
    ctl_deque<Page> deque;
    EXPECT_EQ(deque.tableEntries(), 0u);
    deque.push_back(Page{});
    EXPECT_EQ(deque.tableEntries(), 1024u);
    EXPECT_EQ(deque.firstBlockEntry(), 512u);

    // Fill to the last entry of the table; the next block at the back replaces it.
    while (deque.firstBlockEntry() + deque.blocksInUse() < 1024)
        deque.push_back(Page{});
    EXPECT_EQ(deque.tableEntries(), 1024u);
    // With the first block still at entry 512, the loop ends at 512 blocks in use. The next push
    // then gives a table of 2 * 512 = 1024 entries with the first block at 256: the size is the
    // same, but there is room again at both ends.
    const std::size_t inUse = deque.blocksInUse();
    deque.push_back(Page{});
    EXPECT_EQ(deque.tableEntries(), 2 * inUse);
    EXPECT_EQ(deque.firstBlockEntry(), inUse / 2);

    ctl_deque<Page> front;
    front.push_front(Page{});
    EXPECT_EQ(front.firstBlockEntry(), 511u);
    while (front.firstBlockEntry() != 0)
        front.push_front(Page{});
    const std::size_t frontInUse = front.blocksInUse();
    front.push_front(Page{});
    EXPECT_EQ(front.tableEntries(), 2 * frontInUse);
    // A quarter of the new table is free before the first entry in use.
    EXPECT_EQ(front.firstBlockEntry(), frontInUse - frontInUse / 2 - 1);
}

TEST(Deque, BlocksHoldFourKilobytesOfElements)
{
    ctl_deque<std::int32_t> deque;
    for (int i = 0; i < 1023; ++i)
        deque.push_back(i);
    // 1024 four-byte values fit in 4096 bytes. The 1024th fills the first block, and a second one
    // is in use at once, before any element is stored in it.
    EXPECT_EQ(deque.blocksInUse(), 1u);
    deque.push_back(1023);
    EXPECT_EQ(deque.blocksInUse(), 2u);
    const std::int32_t* pFirst = &deque.front();
    for (int i = 0; i < 5000; ++i)
        deque.push_back(i);
    // Elements never move when blocks are added.
    EXPECT_EQ(&deque.front(), pFirst);
}

TEST(Deque, BehavesAsTheStandardDeque)
{
    // The fixed seed makes each run draw the same sequence, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random(1234);
    {
        ctl_deque<Counted> deque;
        std::deque<int> expected;
        for (int step = 0; step < 20000; ++step)
        {
            const int value = static_cast<int>(random() % 1000);
            // Pushes and insertions outweigh removals: on average a step adds about 0.44 elements,
            // so the deque grows to several thousand and spans many blocks.
            switch (random() % 8)
            {
            case 0:
            case 1:
                deque.push_back(Counted(value));
                expected.push_back(value);
                break;
            case 2:
            case 3:
                deque.push_front(Counted(value));
                expected.push_front(value);
                break;
            case 4:
                if (!expected.empty())
                {
                    deque.pop_back();
                    expected.pop_back();
                }
                break;
            case 5:
                if (!expected.empty())
                {
                    deque.pop_front();
                    expected.pop_front();
                }
                break;
            case 6:
            {
                // The modulus is size + 1, so that inserting at the end is covered as well.
                const std::size_t at = expected.empty() ? 0 : random() % (expected.size() + 1);
                deque.insert(deque.begin() + static_cast<std::ptrdiff_t>(at), 3, Counted(value));
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), 3, value);
                break;
            }
            default:
                if (expected.size() > 4)
                {
                    // More than 4 elements keep the modulus above zero. As at is at most size - 5
                    // and n at most 3, the range stays inside the deque; n = 0 erases nothing.
                    const std::size_t at = random() % (expected.size() - 4);
                    const auto n = static_cast<std::ptrdiff_t>(random() % 4);
                    deque.erase(deque.begin() + static_cast<std::ptrdiff_t>(at),
                                deque.begin() + static_cast<std::ptrdiff_t>(at) + n);
                    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at),
                                   expected.begin() + static_cast<std::ptrdiff_t>(at) + n);
                }
                break;
            }
            if (step % 500 == 0)
                expectSame(deque, expected, step);
        }
        expectSame(deque, expected, -1);
        // Slots without an element must hold no constructed object, and temporaries must be gone,
        // for the two numbers to agree.
        EXPECT_EQ(Counted::alive, static_cast<int>(expected.size()));

        const ctl_deque<Counted> copy(deque);
        EXPECT_TRUE(copy == deque);
        ctl_deque<Counted> assigned{Counted(1), Counted(2)};
        assigned = copy;
        EXPECT_TRUE(assigned == deque);
        assigned.resize(3);
        EXPECT_EQ(assigned.size(), 3u);
        EXPECT_EQ(assigned.back().value, expected[2]);
        ctl_deque<Counted> moved(std::move(assigned));
        EXPECT_EQ(moved.size(), 3u);
        EXPECT_THROW(moved.at(3), std::out_of_range);
        deque.clear();
        EXPECT_TRUE(deque.empty());
        deque.push_front(Counted(5));
        EXPECT_EQ(deque.front().value, 5);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Deque, QueueUseKeepsTheTableSmall)
{
    ctl_deque<Page> queue;
    for (int i = 0; i < 3000; ++i)
    {
        Page page{};
        page[0] = static_cast<char>(i);
        queue.push_back(page);
        if (queue.size() > 3)
        {
            queue.pop_front();
            // At i = 3 the fourth page goes in and page 0 comes out, leaving 1, 2 and 3, so the
            // front is i - 2. Both sides are cast to char, so the comparison holds for values
            // beyond its range too.
            ASSERT_EQ(queue.front()[0], static_cast<char>(i - 2));
        }
    }
    EXPECT_EQ(queue.size(), 3u);
    // Three thousand pushes would run past the table's end many times over. Its size has to follow
    // the few blocks in use, not the number of pushes.
    EXPECT_LE(queue.tableEntries(), 1024u);
}
