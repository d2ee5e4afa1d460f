/*
 * Checks reference-counted pointers, both with a separate holder for the count and with the count
 * kept in the object. Two small classes track their live instances in static counters, so a test
 * can tell when the last pointer has deleted its object. The tests copy, assign and reset
 * pointers, comparing the count after these steps. The counters are shared by the tests, so a test
 * has to release what it creates before it ends.
 */
#include "containers/constcountedptr.hpp"
#include "containers/countedptr.hpp"
#include "containers/intrusivecountedptr.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>

namespace
{
// Only the int constructor counts up, while the destructor always counts down. Copying a Shape
// would therefore unbalance alive, so the tests create shapes with new and copy only the pointers.
struct Shape
{
    static inline int alive = 0;
    int sides;
    explicit Shape(int n) : sides(n) { ++alive; }
    virtual ~Shape() { --alive; }
};

struct Square : Shape
{
    static inline int squaresAlive = 0;
    Square() : Shape(4) { ++squaresAlive; }
    ~Square() override { --squaresAlive; }
};

// Keeps its count behind another member, as counted classes may.
class Plan
{
public:
    static inline int alive = 0;
    Plan() { ++alive; }
    virtual ~Plan() { --alive; }
    void addReference() { ++references_; }
    // Returns the count after the decrement, so 0 tells the caller that the last reference has
    // gone. A new Plan starts at 0, and the first pointer brings it to 1.
    std::uint32_t removeReference() { return --references_; }
    std::uint32_t references() const { return references_; }
    double duration() const { return duration_; }

private:
    double duration_ = 2.5;
    std::uint32_t references_ = 0;
};
} // namespace

TEST(CountedPtr, NullHoldsNothing)
{
    const CtlCountedPtr<Shape> empty(nullptr);
    EXPECT_FALSE(empty.isSet());
    EXPECT_EQ(empty.holder(), nullptr);
    const CtlCountedPtr<Shape> copy(empty);
    EXPECT_EQ(copy.holder(), nullptr);
    EXPECT_FALSE(CtlCountedPtr<Shape>().isSet());
}

TEST(CountedPtr, LastCopyDeletesObjectAndHolder)
{
    // The optionals let the test end each pointer's life at a chosen line: reset() here destroys
    // the pointer itself, unlike the pointer's own reset() used in later tests.
    std::optional<CtlCountedPtr<Shape>> first(std::in_place, new Square);
    std::optional<CtlCountedPtr<Shape>> second(*first);
    std::optional<CtlCountedPtr<Shape>> third;
    third = *second;
    EXPECT_EQ(first->holder(), third->holder());
    EXPECT_EQ(first->holder()->count(), 3u);
    EXPECT_EQ((*third)->sides, 4);

    first.reset();
    second.reset();
    EXPECT_EQ(Shape::alive, 1);
    EXPECT_EQ(third->holder()->count(), 1u);
    third.reset();
    // Deleted through the virtual destructor.
    EXPECT_EQ(Shape::alive, 0);
    EXPECT_EQ(Square::squaresAlive, 0);
}

TEST(CountedPtr, AssignmentWithinOneHolderKeepsTheCount)
{
    CtlCountedPtr<Shape> a(new Shape(3));
    CtlCountedPtr<Shape> b(a);
    const CtlCountedPtr<Shape>& self = a;
    a = self;
    a = b;
    b = a;
    EXPECT_EQ(a.holder()->count(), 2u);

    // Assigning another holder releases the old object once its last pointer moves on.
    CtlCountedPtr<Shape> other(new Shape(5));
    // The old holder falls from 2 to 1 here and to 0 at the next line, which deletes the
    // three-sided shape. The new holder ends at 3: other, a and b.
    a = other;
    b = other;
    EXPECT_EQ(Shape::alive, 1);
    EXPECT_EQ(other.holder()->count(), 3u);
    EXPECT_EQ(b->sides, 5);

    b.reset();
    EXPECT_FALSE(b.isSet());
    EXPECT_EQ(other.holder()->count(), 2u);

    // A holder shared by hand (as reading does) counts one more reference.
    CtlCountedPtr<Shape> shared;
    shared.shareHolder(other.holder());
    EXPECT_EQ(other.holder()->count(), 3u);
}

TEST(CountedPtr, ConstPointerGivesConstAccess)
{
    CtlConstCountedPtr<Shape> a(new Shape(6));
    const CtlConstCountedPtr<Shape> b(a);
    static_assert(std::is_same_v<decltype(b.operator->()), const Shape*>);
    EXPECT_EQ(b->sides, 6);
    EXPECT_EQ(a.holder()->count(), 2u);
    a = CtlConstCountedPtr<Shape>();
    EXPECT_EQ(b.holder()->count(), 1u);
}

TEST(IntrusiveCountedPtr, CountLivesInTheObject)
{
    Plan* pPlan = new Plan;
    std::optional<CtlIntrusiveCountedPtr<Plan>> first(std::in_place, pPlan);
    CtlIntrusiveCountedPtr<Plan> second(*first);
    EXPECT_EQ(pPlan->references(), 2u);
    EXPECT_EQ(second->duration(), 2.5);
    {
        const CtlIntrusiveCountedPtr<Plan> third(second);
        EXPECT_EQ(pPlan->references(), 3u);
    }
    EXPECT_EQ(pPlan->references(), 2u);
    EXPECT_EQ(Plan::alive, 1);

    const CtlIntrusiveCountedPtr<Plan>& self = second;
    second = self;
    second = *first;
    EXPECT_EQ(pPlan->references(), 2u);
    first.reset();
    EXPECT_EQ(Plan::alive, 1);
    // The old Plan loses its last reference here and is deleted, so pPlan must not be read after
    // this line.
    second = CtlIntrusiveCountedPtr<Plan>(new Plan);
    EXPECT_EQ(Plan::alive, 1);
    EXPECT_EQ(second->references(), 1u);
    second.reset();
    EXPECT_EQ(Plan::alive, 0);
    EXPECT_FALSE(second.isSet());
}

TEST(CountedPtr, DebugPrintShowsHolderAndCount)
{
    const CtlCountedPtr<Shape> a(new Shape(3));
    const CtlCountedPtr<Shape> b(a);
    std::ostringstream out;
    out << b;
    // The address differs between runs, so only the fixed pieces of the text are searched for.
    EXPECT_NE(out.str().find("CtlCountedPtr 0x"), std::string::npos);
    EXPECT_NE(out.str().find(" count 2\n"), std::string::npos);
    EXPECT_NE(out.str().find(" end\n"), std::string::npos);
}
