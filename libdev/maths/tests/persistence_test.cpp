// The persistent forms of the maths values: golden bytes of the framing and round trips.
#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "maths/alignedbox2d.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/circle2d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/quad3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/sausage3d.hpp"
#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "persistence/persistence.hpp"
#include "persistence/tests/perfixture.hpp"

using pertest::hex;

namespace
{
// Runs write on a new PerOstream and returns the bytes. Object ids start again at 64 hex with each
// stream, so the expected bytes do not depend on earlier calls.
template <class F>
std::string written(F&& write)
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner scope destroys the writer before the target is read, so whatever it does on
        // destruction is already in the string.
        PerOstream out(target);
        write(out);
    }
    return target.str();
}

// T needs a default constructor, as reading fills an existing value. A failed read marks the test
// as failed but does not stop it, and the value is returned as it stands.
template <class T>
T readBack(const std::string& bytes)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    T value;
    in >> value;
    EXPECT_FALSE(in.failed()) << in.errorText();
    return value;
}

template <class T>
T roundTrip(const T& value)
{
    return readBack<T>(written([&](PerOstream& out) { out << value; }));
}

// Bodies that other classes carry inside their own.
struct Owner
{
    static const char* perClassName() { return "Owner"; }
    // The four bodies follow one another without frames of their own, so perRead must take them in
    // exactly this order.
    friend void perWrite(PerOstream& out, const Owner& o)
    {
        o.box.perWriteData(out);
        o.sphere.perWriteData(out);
        o.circle.perWriteData(out);
        o.transform.perWriteData(out);
    }
    friend void perRead(PerIstream& in, Owner& o)
    {
        o.box.perReadData(in);
        o.sphere.perReadData(in);
        o.circle.perReadData(in);
        o.transform.perReadData(in);
    }
    MexAlignedBox3d box;
    MexSphere3d sphere;
    MexCircle2d circle;
    MexTransform3d transform;
};

// The floats 1, 2 and 3 as stored, lowest byte first: 1.0f is 3f800000 hex.
const char* const one = "00 00 80 3f";
const char* const two = "00 00 00 40";
const char* const three = "00 00 40 40";
} // namespace

TEST(MexPersistence, GoldenBytes)
{
    // Unframed floats, and floats framed as "float" objects that share the id of the address
    // they lie at: a value's first member lies where the value does.
    EXPECT_EQ(hex(written([](PerOstream& out) { out << MexPoint3d(1, 2, 3); })),
              std::string("00 64 00 00 00 ") + one + " " + two + " " + three);
    // A frame is a tag byte and a four-byte id. The x coordinate lies at the point's own address
    // and repeats id 64; y lies elsewhere and gets 65.
    EXPECT_EQ(hex(written([](PerOstream& out) { out << MexPoint2d(1, 2); })),
              std::string("00 64 00 00 00 00 64 00 00 00 ") + one + " 00 65 00 00 00 " + two);
    // The vector part starts where the quaternion does, so 64 appears twice, followed by three
    // unframed zeros. w is framed separately as 65.
    EXPECT_EQ(hex(written([](PerOstream& out) { out << MexQuaternion(); })),
              "00 64 00 00 00 00 64 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 65 00 00 00 " + std::string(one));
    // Three frames share the first address: the angles, their first MexRadians and the float
    // inside it. The other two angles need two frames each, with ids 65 and 66.
    EXPECT_EQ(hex(written([](PerOstream& out) { out << MexEulerAngles(1.0f, 2.0f, 3.0f); })),
              std::string("00 64 00 00 00 00 64 00 00 00 00 64 00 00 00 ") + one + " 00 65 00 00 00 00 65 00 00 00 " +
                  two + " 00 66 00 00 00 00 66 00 00 00 " + three);

    // The transform: 48 unframed bytes after its frame.
    const std::string transform = written([](PerOstream& out) { out << MexTransform3d(MexPoint3d(1, 2, 3)); });
    // 5 bytes of frame and 12 floats of 4 bytes. A wrong size ends the test here, because the
    // substr calls below rely on the length.
    ASSERT_EQ(transform.size(), 53u);
    EXPECT_EQ(hex(transform.substr(0, 9)), std::string("00 64 00 00 00 ") + one);
    // The position comes last: 5 bytes of frame and nine floats of rotation put it at 5 + 36 = 41.
    EXPECT_EQ(hex(transform.substr(41)), std::string(one) + " " + two + " " + three);

    // In raw mode each framed value costs its tag alone.
    EXPECT_EQ(hex(written([](PerOstream& out) {
                  // Raw mode drops the ids, so the point takes three tags and two floats, 11 bytes
                  // in place of 23. The mode is set on the stream and is switched off again once
                  // the point is written.
                  Persistence::instance().setRawMode(out, true);
                  out << MexPoint2d(1, 2);
                  Persistence::instance().setRawMode(out, false);
              })),
              std::string("00 00 ") + one + " 00 " + two);

    // A pointer to a point not written yet carries it.
    const MexPoint3d p(1, 2, 3);
    // The pointer's tag comes first, then the point with its usual frame, then the point's id
    // again.
    EXPECT_EQ(hex(written([&](PerOstream& out) { out << &p; })),
              std::string("03 00 64 00 00 00 ") + one + " " + two + " " + three + " 64 00 00 00");
}

TEST(MexPersistence, RoundTrips)
{
    EXPECT_EQ(roundTrip(MexPoint2d(1.5f, -2)), MexPoint2d(1.5f, -2));
    const MexVec2 v = roundTrip(MexVec2(3, 4));
    EXPECT_EQ(v.x(), 3.0f);
    EXPECT_EQ(v.y(), 4.0f);
    EXPECT_EQ(roundTrip(MexVec3(1, 2, 3)), MexVec3(1, 2, 3));
    EXPECT_EQ(roundTrip(MexRadians(0.25f)).asScalar(), 0.25f);
    EXPECT_EQ(roundTrip(MexQuaternion(0.1f, 0.2f, 0.3f, 0.9f)), MexQuaternion(0.1f, 0.2f, 0.3f, 0.9f));
    const MexEulerAngles e = roundTrip(MexEulerAngles(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(e.elevation().asScalar(), 0.2f);
    EXPECT_EQ(e.roll().asScalar(), 0.3f);

    const MexLine3d line = roundTrip(MexLine3d(MexPoint3d(1, 2, 3), MexPoint3d(4, 5, 6)));
    EXPECT_EQ(line.end2(), MexPoint3d(4, 5, 6));
    // Reading does not work out a length: the -1 that a line built from two points carries comes
    // back as it was.
    EXPECT_EQ(line.cachedLength(), -1.0f);

    const MexSausage3d sausage = roundTrip(MexSausage3d(MexLine3d(MexPoint3d(), MexPoint3d(0, 0, 2), 2.0f), 0.5f));
    EXPECT_EQ(sausage.axis().end2(), MexPoint3d(0, 0, 2));
    EXPECT_EQ(sausage.axis().cachedLength(), 2.0f);
    EXPECT_EQ(sausage.radius(), 0.5f);

    MexAlignedBox2d box(1, 2, 3, 4);
    box.flag(true);
    const MexAlignedBox2d boxBack = roundTrip(box);
    EXPECT_EQ(boxBack.maxCorner(), MexPoint2d(3, 4));
    EXPECT_TRUE(boxBack.flag());

    const MexQuad3d quad = roundTrip(MexQuad3d(MexPoint3d(1, 0, 0), MexPoint3d(2, 0, 0), MexPoint3d(3, 0, 0),
                                               MexPoint3d(4, 0, 0)));
    // The four vertices differ, so a wrong order or count would show at the last index.
    EXPECT_EQ(quad.vertex(3), MexPoint3d(4, 0, 0));

    const MexTransform3d t(MexEulerAngles(0.3f, 0.2f, 0.1f), MexPoint3d(7, 8, 9));
    const MexTransform3d back = roundTrip(t);
    // Rows 0 to 2 are the rotation and row 3 is the position. Floats are stored bit for bit, so
    // the comparison is exact.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(back.element(row, column), t.element(row, column));
    // The stamp is not among the 48 stored bytes; the transform read back has a different one.
    EXPECT_NE(back.stamp(), t.stamp());
}

TEST(MexPersistence, BodiesInsideAnOwner)
{
    Owner owner;
    owner.box = MexAlignedBox3d(1, 2, 3, 4, 5, 6);
    // Setting just one of the two flags makes a swap between them visible, in the bytes and after
    // reading.
    owner.box.secondFlag(true);
    owner.sphere = MexSphere3d(MexPoint3d(1, 1, 1), 2.0f);
    owner.circle = MexCircle2d(MexPoint2d(3, 4), 5.0f);
    owner.transform = MexTransform3d(MexPoint3d(1, 2, 3));

    const std::string bytes = written([&](PerOstream& out) { out << owner; });
    // Owner frame 5; box: two points of 17 and two flag bytes; sphere 17 + 9; circle: point
    // 5 + 9 + 9, radius 9; transform 48.
    EXPECT_EQ(bytes.size(), 5u + 36u + 26u + 32u + 48u);
    // The flags follow the owner's frame and the two corners: 5 + 2 * 17 = 39.
    EXPECT_EQ(hex(bytes.substr(39, 2)), "00 01");

    Owner back = readBack<Owner>(bytes);
    EXPECT_EQ(back.box.maxCorner(), MexPoint3d(4, 5, 6));
    EXPECT_FALSE(back.box.firstFlag());
    EXPECT_TRUE(back.box.secondFlag());
    EXPECT_EQ(back.sphere.radius(), 2.0f);
    EXPECT_EQ(back.circle.centre(), MexPoint2d(3, 4));
    EXPECT_EQ(back.transform.position(), MexPoint3d(1, 2, 3));
}

TEST(MexPersistence, PointersCreateTheirObjects)
{
    const MexPoint3d p(1, 2, 3);
    const MexPoint2d q(4, 5);
    const MexTransform3d t(MexPoint3d(6, 7, 8));
    const MexSphere3d s(MexPoint3d(1, 2, 3), 4.0f);
    const std::string bytes = written([&](PerOstream& out) { out << &p << &q << &t << &s; });

    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    // The pointers start out null, so a non-null value afterwards shows that reading created the
    // object.
    MexPoint3d* pP = nullptr;
    MexPoint2d* pQ = nullptr;
    MexTransform3d* pT = nullptr;
    MexSphere3d* pS = nullptr;
    in >> pP >> pQ >> pT >> pS;
    // These checks end the test on failure, because the lines below dereference the pointers.
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pP, nullptr);
    ASSERT_NE(pQ, nullptr);
    ASSERT_NE(pT, nullptr);
    ASSERT_NE(pS, nullptr);
    EXPECT_EQ(*pP, p);
    EXPECT_EQ(*pQ, q);
    EXPECT_EQ(pT->position(), MexPoint3d(6, 7, 8));
    EXPECT_EQ(pS->radius(), 4.0f);
    // The objects made while reading belong to the caller, which has to delete them.
    delete pP;
    delete pQ;
    delete pT;
    delete pS;
}
