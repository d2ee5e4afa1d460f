// Object graphs: sharing, derived classes through base pointers, references and fix-ups.

#include "persistence/persistence.hpp"
#include "perfixture.hpp"

#include <gtest/gtest.h>

using pertest::Bytes;
using pertest::hex;
using pertest::Leaf;
using pertest::written;

namespace
{
// Two pointers and a back-link that carries only an id.
struct Pair
{
    static const char* perClassName() { return "Pair"; }
    friend void perWrite(PerOstream& out, const Pair& p)
    {
        out << p.pFirst << p.pSecond;
        // A reference puts an id in the file and not the object. The pointers come first here, so
        // a leaf they share has its id by then; Forward covers the opposite order.
        perWriteReference(out, p.pLink);
    }
    friend void perRead(PerIstream& in, Pair& p)
    {
        in >> p.pFirst >> p.pSecond;
        perReadReference(in, p.pLink);
    }
    Leaf* pFirst = nullptr;
    Leaf* pSecond = nullptr;
    Leaf* pLink = nullptr;
};

class Shape
{
public:
    explicit Shape(int sides) : sides_(sides) {}
    // Gives the reader a way to create a shape without values; perRead then fills in the sides.
    // There is no default constructor it could use instead.
    explicit Shape(PerConstructor) {}
    // Has to be virtual, since a Square that was read is deleted through a Shape pointer.
    virtual ~Shape() = default;
    static const char* perClassName() { return "Shape"; }
    // These two virtual functions tell the writer the real class and the start of the whole object
    // behind a base pointer. A derived class that does not override the name is taken for its
    // base.
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const Shape& s) { out << s.sides_; }
    friend void perRead(PerIstream& in, Shape& s) { in >> s.sides_; }
    int sides() const { return sides_; }

private:
    int sides_ = 0;
};

class Square : public Shape
{
public:
    using PerBase = Shape;
    explicit Square(double side) : Shape(4), side_(side) {}
    explicit Square(PerConstructor c) : Shape(c) {}
    static const char* perClassName() { return "Square"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const Square& s)
    {
        // The cast selects the function for Shape, so the base part is written as a nested object
        // in front of the square's own member. perRead must keep the same order.
        out << static_cast<const Shape&>(s) << s.side_;
    }
    friend void perRead(PerIstream& in, Square& s)
    {
        in >> static_cast<Shape&>(s) >> s.side_;
    }
    double side() const { return side_; }

private:
    double side_ = 0;
};

// May run any number of times, as a second registration under the same name changes nothing.
void registerShapes()
{
    Persistence::instance().registerClass<Square>();
}

struct Holder
{
    static const char* perClassName() { return "Holder"; }
    // The leaf goes out in place first, so the pointer after it finds the leaf already known and
    // writes its id alone.
    friend void perWrite(PerOstream& out, const Holder& h) { out << h.leaf << h.pLeaf; }
    friend void perRead(PerIstream& in, Holder& h) { in >> h.leaf >> h.pLeaf; }
    Leaf leaf;
    Leaf* pLeaf = nullptr;
};

struct Forward
{
    static const char* perClassName() { return "Forward"; }
    friend void perWrite(PerOstream& out, const Forward& f)
    {
        perWriteReference(out, f.pLink);
        out << f.pOwner;
    }
    friend void perRead(PerIstream& in, Forward& f)
    {
        perReadReference(in, f.pLink);
        // Keeps what the link holds before the leaf has been read. The test uses it to show that
        // the link is filled in later and not at once.
        f.linkBeforeEnd = f.pLink;
        in >> f.pOwner;
    }
    Leaf* pLink = nullptr;
    Leaf* pOwner = nullptr;
    Leaf* linkBeforeEnd = nullptr;
};

// Read as a Forward is, and looks at its link once the item is over.
struct Watched
{
    static const char* perClassName() { return "Forward"; }
    friend void perRead(PerIstream& in, Watched& w)
    {
        perReadReference(in, w.pLink);
        in >> w.pOwner;
        // The reader keeps the address of this object until the item ends, so the object must stay
        // where it is until then. This line is reached after a failed read too, because errors are
        // recorded in the stream and the function runs on.
        Persistence::instance().atItemEnd(in, &Watched::atEnd, &w);
    }
    // A static function with an untyped context, so that it can be passed as a plain function
    // pointer.
    static void atEnd(PerIstream& in, void* context)
    {
        Watched& w = *static_cast<Watched*>(context);
        ++w.ends;
        w.linkAtEnd = w.pLink;
        w.failedAtEnd = in.failed();
    }
    Leaf* pLink = nullptr;
    Leaf* pOwner = nullptr;
    int ends = 0;
    Leaf* linkAtEnd = nullptr;
    bool failedAtEnd = false;
};

struct TwiceInPlace
{
    static const char* perClassName() { return "TwiceInPlace"; }
    // Writes the member a twice and b not at all, while perRead fills a and then b. One object
    // thus turns up at two places, and pA has to choose between them.
    friend void perWrite(PerOstream& out, const TwiceInPlace& t) { out << t.a << t.a << t.pA; }
    friend void perRead(PerIstream& in, TwiceInPlace& t) { in >> t.a >> t.b >> t.pA; }
    Leaf a;
    Leaf b;
    Leaf* pA = nullptr;
};

struct Twice
{
    static const char* perClassName() { return "Twice"; }
    // Differs from perClassName(), which makes the writer look up the registered function instead
    // of calling perWrite below.
    const char* perMostDerivedClassName() const { return "TwiceRegistered"; }
    friend void perWrite(PerOstream&, const Twice&) {}
    friend void perRead(PerIstream&, Twice&) {}
};

class Reading
{
public:
    explicit Reading(const Bytes& bytes) : source_(pertest::stringOf(bytes), std::ios::binary), in_(source_) {}
    PerIstream& in() { return in_; }

private:
    // Must be declared before in_, which is built on it and has to be destroyed before it.
    std::istringstream source_;
    PerIstream in_;
};
} // namespace

TEST(PersistenceGraph, oneObjectThroughTwoPointersIsWrittenOnce)
{
    Leaf leaf(5);
    Pair pair;
    pair.pFirst = &leaf;
    pair.pSecond = &leaf;
    const Bytes bytes = written([&](PerOstream& out) { out << pair; });
    // pair 100; first pointer 3, leaf 101, its value shares 101, closing 101; second pointer 1
    // and 101; the back-link is null.
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 03 00 65 00 00 00 00 65 00 00 00 05 00 00 00 65 00 00 00 "
                          "01 65 00 00 00 02 00 00 00 00");

    // Also with ids another writer might give: 5,000,000 for the leaf instead of 101.
    Bytes farIds = bytes;
    // The four places where the leaf's id stands: the leaf itself, its value, the closing id and
    // the second pointer. 5,000,000 is 0x4C4B40, so the bytes are 40 4b 4c and the top byte stays
    // 0. A reader that used ids as indices would fail here.
    for (std::size_t at : {7u, 12u, 20u, 25u})
    {
        farIds[at] = 0x40;
        farIds[at + 1] = 0x4b;
        farIds[at + 2] = 0x4c;
    }
    for (const Bytes& file : {bytes, farIds})
    {
        Reading reading(file);
        Pair read;
        reading.in() >> read;
        ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
        ASSERT_NE(read.pFirst, nullptr);
        EXPECT_EQ(read.pFirst, read.pSecond);
        EXPECT_EQ(read.pFirst->value, 5);
        // One delete for both pointers, as they were just found to be equal.
        delete read.pFirst;
    }
}

TEST(PersistenceGraph, objectInPlaceThenThroughPointerIsNotWrittenAgain)
{
    Holder holder;
    holder.leaf.value = 8;
    holder.pLeaf = &holder.leaf;
    const Bytes bytes = written([&](PerOstream& out) { out << holder; });
    Reading reading(bytes);
    Holder read;
    reading.in() >> read;
    ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
    // The pointer leads into the holder itself, so reading allocated nothing and nothing is
    // deleted here.
    EXPECT_EQ(read.pLeaf, &read.leaf);
    EXPECT_EQ(read.leaf.value, 8);
}

TEST(PersistenceGraph, derivedObjectThroughBasePointerComesBackDerived)
{
    // Needed for both directions: the writer names the class only if it is registered, and the
    // reader creates the object from that name.
    registerShapes();
    Square square(2.5);
    const Shape* pShape = &square;
    const Bytes bytes = written([&](PerOstream& out) { out << pShape; });
    // Tag 4, the name "Square", the square in place under id 100 with its Shape part nested
    // under the same id (the side count lies after the virtual table: 101), then the pointer's id.
    EXPECT_EQ(hex(bytes), "04 06 00 00 00 53 71 75 61 72 65 00 64 00 00 00 00 64 00 00 00 00 65 00 00 00 04 00 00 00 "
                          "00 66 00 00 00 00 00 00 00 00 00 04 40 64 00 00 00");

    Reading reading(bytes);
    Shape* pRead = nullptr;
    reading.in() >> pRead;
    ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
    ASSERT_NE(pRead, nullptr);
    const auto* pSquare = dynamic_cast<const Square*>(pRead);
    ASSERT_NE(pSquare, nullptr);
    EXPECT_EQ(pSquare->sides(), 4);
    EXPECT_EQ(pSquare->side(), 2.5);
    delete pRead;
}

TEST(PersistenceGraph, registeringTwiceKeepsTheFirstFunctions)
{
    // Static, because lambdas without captures are needed to convert to function pointers, and
    // those can still reach a static variable.
    static int calls = 0;
    Persistence::instance().registerClass(
        "TwiceRegistered", [](PerOstream&, const void*) { ++calls; }, nullptr);
    Persistence::instance().registerClass(
        "TwiceRegistered", [](PerOstream&, const void*) { calls += 100; }, nullptr);
    Twice twice;
    const Twice* pTwice = &twice;
    written([&](PerOstream& out) { out << pTwice; });
    // Tells the outcomes apart: 1 means the first function ran, 100 the second, 101 both, and 0
    // that perWrite was used instead.
    EXPECT_EQ(calls, 1);
}

TEST(PersistenceGraph, referenceBeforeItsObjectResolvesAtTheEndOfTheItem)
{
    Leaf leaf(3);
    Forward forward;
    forward.pLink = &leaf;
    forward.pOwner = &leaf;
    const Bytes bytes = written([&](PerOstream& out) { out << forward; });
    // The reference gives the leaf id 101 before the leaf is written.
    EXPECT_EQ(hex(bytes), "00 64 00 00 00 02 65 00 00 00 03 00 65 00 00 00 00 65 00 00 00 03 00 00 00 65 00 00 00");

    Reading reading(bytes);
    Forward read;
    reading.in() >> read;
    ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
    // The reader cannot know the leaf at this point, so it leaves null and remembers the place,
    // which it fills in at the end of the item.
    EXPECT_EQ(read.linkBeforeEnd, nullptr);
    ASSERT_NE(read.pOwner, nullptr);
    EXPECT_EQ(read.pLink, read.pOwner);
    delete read.pOwner;
}

TEST(PersistenceGraph, anItemEndActionRunsOnceAfterTheFixUpsAlsoWhenTheItemFails)
{
    Leaf leaf(3);
    Forward forward;
    forward.pLink = &leaf;
    forward.pOwner = &leaf;
    const Bytes bytes = written([&](PerOstream& out) { out << forward; });
    {
        Reading reading(bytes);
        Watched read;
        reading.in() >> read;
        ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
        EXPECT_EQ(read.ends, 1);
        EXPECT_FALSE(read.failedAtEnd);
        ASSERT_NE(read.linkAtEnd, nullptr) << "the reference is set before the action runs";
        EXPECT_EQ(read.linkAtEnd, read.pOwner);
        delete read.pOwner;
    }
    // Cuts off the four bytes of the closing id and two of the leaf's value, so the read breaks
    // inside the leaf.
    Reading reading(Bytes(bytes.begin(), bytes.end() - 6));
    Watched read;
    reading.in() >> read;
    EXPECT_TRUE(reading.in().failed());
    EXPECT_EQ(read.ends, 1);
    EXPECT_TRUE(read.failedAtEnd);
    // The leaf was not completed, so the waiting reference is not filled in, and the action sees
    // null and not a half-read object.
    EXPECT_EQ(read.linkAtEnd, nullptr);
    delete read.pOwner;
}

TEST(PersistenceGraph, objectWrittenInPlaceTwiceResolvesToTheFirstPlace)
{
    TwiceInPlace twice;
    twice.a.value = 4;
    twice.pA = &twice.a;
    const Bytes bytes = written([&](PerOstream& out) { out << twice; });
    Reading reading(bytes);
    TwiceInPlace read;
    reading.in() >> read;
    ASSERT_FALSE(reading.in().failed()) << reading.in().errorText();
    EXPECT_EQ(read.b.value, 4);
    // Both copies carry one id. The first address seen under it stays the target, and the second
    // place just receives the value.
    EXPECT_EQ(read.pA, &read.a);
}

TEST(PersistenceGraph, anUnregisteredDerivedClassIsWrittenAsItsBaseAndMarksTheTarget)
{
    class Unregistered : public Shape
    {
    public:
        Unregistered() : Shape(3) {}
        // Names a class that is not registered, but leaves the address function as it is in Shape.
        const char* perMostDerivedClassName() const override { return "Unregistered"; }
    };
    Unregistered triangle;
    const Shape* pShape = &triangle;
    // The target is kept outside the writer's block so that its state and bytes can be examined
    // once the writer is gone.
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pShape;
    }
    // The bytes are complete and readable as a Shape, yet the derived class is lost; the failed
    // state of the target is how the caller learns of it.
    EXPECT_TRUE(target.fail());
    EXPECT_EQ(hex(pertest::bytesOf(target.str())), "03 00 64 00 00 00 00 65 00 00 00 03 00 00 00 64 00 00 00");
}
