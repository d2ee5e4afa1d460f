// Vertex data: growth, find-or-add, accessors, bounds, windows, the shared stores and the
// persistent form, on a headless device.

#include "geometryfixture.hpp"

#include "render/colour.hpp"
#include "render/impl/devicei.hpp"
#include "render/vertexdata.hpp"
#include "render/vertexdatasubset.hpp"
#include "render/vertexstore.hpp"

#include "maths/alignedbox3d.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/vertexbuffer.hpp"

#include <cstring>
#include <sstream>
#include <vector>

namespace gfx = platform::gfx;

namespace
{
// Helpers to compare raw buffers and to send vertex data through the persistent form and back,
// with the stream open to damage in between.
class RenVertexDataTest : public RenGeometryTest
{
protected:
    void SetUp() override
    {
        RenGeometryTest::SetUp();
        // Reading creates vertex data from the class name in the stream, so the classes must be
        // registered before a test reads one.
        renRegisterVertexDataClasses();
    }

    // The bytes of the whole buffer.
    static std::vector<std::uint8_t> bufferBytes(const RenIVertexDataBase& data)
    {
        // Sized by capacity and not by vertex count, so unused records at the end are compared
        // too.
        std::vector<std::uint8_t> bytes(std::size_t(data.capacity()) * data.stride());
        std::uint8_t* p = nullptr;
        // Offset and size 0 lock the whole buffer. The buffer must not be locked by the caller.
        EXPECT_EQ(data.vertexBuffer()->lock(0, 0, &p, gfx::lock::readOnly), gfx::ok);
        std::memcpy(bytes.data(), p, bytes.size());
        data.vertexBuffer()->unlock();
        return bytes;
    }

    static std::string written(const RenIVertexDataPtr& pointer)
    {
        std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
        {
            // The inner block ends the writer before the bytes are taken from the buffer.
            PerOstream out(buffer);
            out << pointer;
        }
        return buffer.str();
    }

    // Where the fields of the data begin: the flags, format and stride.
    static std::size_t bodyOffset(const std::string& bytes, std::uint32_t flags, std::uint32_t fvf, std::uint32_t stride)
    {
        // Searches for the three values as consecutive 32-bit fields, which puts the format at +4
        // and the stride at +8 from the result. Returns npos if they do not occur, so callers
        // check that first.
        const std::uint32_t fields[3] = {flags, fvf, stride};
        return bytes.find(std::string(reinterpret_cast<const char*>(fields), sizeof fields));
    }

    // Reads a pointer, then one more float written after it.
    // With unsized, from a source that does not tell its size.
    static RenIVertexDataPtr read(const std::string& bytes, std::string* pError = nullptr, float* pAfter = nullptr,
                                  bool unsized = false)
    {
        std::stringstream buffer(bytes, std::ios::in | std::ios::binary);
        UnsizedSource unsizedSource(bytes);
        std::istream unsizedStream(&unsizedSource);
        // The cast gives both branches the common type std::istream, which the conditional needs
        // to yield a reference.
        PerIstream in(unsized ? unsizedStream : static_cast<std::istream&>(buffer));
        RenIVertexDataPtr pointer;
        in >> pointer;
        if (pAfter)
            in >> *pAfter;
        // With pError the caller judges the outcome and an empty text means success. Without it a
        // failed read fails the test.
        if (pError)
            *pError = in.failed() ? in.errorText() : "";
        else
            EXPECT_FALSE(in.failed()) << in.errorText();
        return pointer;
    }
};

RenIColouredVertex colouredAt(float x, float y, float z, std::uint32_t colour)
{
    // The texture coordinates repeat x and y. This constructor sets no colour of the caller's, so
    // it is stored afterwards.
    RenIColouredVertex v(MexPoint3d(x, y, z), MexVec3(0, 0, -1), MexPoint2d(x, y));
    v.colour = colour;
    return v;
}
} // namespace

TEST_F(RenVertexDataTest, FindOrAddMatchesPositionNormalDirectionAndExactUv)
{
    // The arguments after the device are the capacity in records and the usage flags.
    RenIBasicVertexData data(&idevice(), 4, 2);
    const MexPoint3d p(1, 2, 3);
    ASSERT_EQ(data.findOrAddVertex(p, MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.5f)), 0);
    struct Case
    {
        const char* what;
        MexPoint3d position;
        MexVec3 normal;
        MexPoint2d uv;
        std::uint16_t expected;
    };
    // The order matters: a case without a match appends a vertex, and later indices build on that.
    // Normals match by direction whatever their sign or length, so (0, 0, -2) finds (0, 0, 1). A
    // position may be off by 0.00005 but not by 0.001, while a texture coordinate off by 0.00001
    // already makes a new vertex.
    const Case cases[] = {
        {"same", p, MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.5f), 0},
        {"opposite normal", p, MexVec3(0, 0, -2), MexPoint2d(0.5f, 0.5f), 0},
        {"position within tolerance", MexPoint3d(1.00005f, 2, 3), MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.5f), 0},
        {"position outside tolerance", MexPoint3d(1.001f, 2, 3), MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.5f), 1},
        {"uv off by a little", p, MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.50001f), 2},
        {"another normal", p, MexVec3(0, 1, 0), MexPoint2d(0.5f, 0.5f), 3},
        {"the second again", MexPoint3d(1.001f, 2, 3), MexVec3(0, 0, 1), MexPoint2d(0.5f, 0.5f), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data.findOrAddVertex(c.position, c.normal, c.uv), c.expected) << c.what;
    // The first vertex and the three cases that found no match.
    EXPECT_EQ(data.nVertices(), 4);

    // A fifth vertex grows the buffer and keeps what was there.
    EXPECT_EQ(data.findOrAddVertex(MexPoint3d(9, 9, 9), MexVec3(1, 0, 0), MexPoint2d(0, 0)), 4);
    // Growth doubles the capacity, from 4 to 8.
    EXPECT_EQ(data.capacity(), 8);
    MexVec3 position;
    // Indices 1 and 2 were filled before the growth, so their values show that the records were
    // copied to the new buffer.
    data.position(1, position);
    EXPECT_FLOAT_EQ(position.x(), 1.001f);
    MexPoint2d uv;
    data.uv(2, uv);
    EXPECT_FLOAT_EQ(uv.y(), 0.50001f);
}

TEST_F(RenVertexDataTest, GrowthStopsAt65535Records)
{
    RenIBasicVertexData data(&idevice(), 40000, 2);
    // Marks all records as used without writing them, so the next append has to grow the buffer.
    data.setVertexCount(40000);
    {
        RenIBasicVertexData::WriteLock appender(data);
        // The buffer is replaced while the lock is held. The lock must then cover the new buffer,
        // so the fresh record can be read through the same object at index 40000.
        ASSERT_TRUE(appender.appendRecord(RenIBasicVertex(MexPoint3d(7, 0, 0), MexVec3(0, 0, 1), MexPoint2d())));
        EXPECT_TRUE(appender.isLocked());
        EXPECT_EQ(appender[40000].x, 7.0f);
    }
    // Doubling 40000 would give 80000; the capacity stops at 65535 instead.
    EXPECT_EQ(data.capacity(), 65535);
    EXPECT_EQ(data.nVertices(), 40001);
    EXPECT_FALSE(data.isLocked());

    data.setVertexCount(65535);
    {
        // The block ends the appender before the last check. findOrAddVertex also answers NO_INDEX
        // for a locked buffer, and that would hide the limit tested here.
        const std::unique_ptr<RenIVertexDataBase::Appender> pAppender = data.newAppender();
        EXPECT_FALSE(pAppender->appendVertex(MexPoint3d(1, 1, 1), MexVec3(0, 0, 1), MexPoint2d()));
    }
    EXPECT_EQ(data.nVertices(), 65535);
    EXPECT_EQ(data.capacity(), 65535);
    // A full data reports NO_INDEX and leaves count and capacity as they were.
    EXPECT_EQ(data.findOrAddVertex(MexPoint3d(5, 5, 5), MexVec3(0, 0, 1), MexPoint2d()), RenIVertexDataBase::NO_INDEX);
}

TEST_F(RenVertexDataTest, AccessorsByKind)
{
    RenIBasicVertexData basic(&idevice(), 2, 2);
    basic.findOrAddVertex(MexPoint3d(1, 2, 3), MexVec3(0, 1, 0), MexPoint2d(0.25f, 0.75f));
    // Starts as transparent black, so the white found below must have been written by the call.
    RenColour colour(0, 0, 0, 0);
    basic.colour(0, colour);
    EXPECT_TRUE(colour.isNearlyEqual(RenColour(1, 1, 1, 1)));
    // Basic records have no colour field: setting one has no effect and reading gives white.
    basic.setColour(0, RenColour::red());
    basic.colour(0, colour);
    EXPECT_TRUE(colour.isNearlyEqual(RenColour(1, 1, 1, 1)));
    basic.setNormal(0, MexVec3(1, 0, 0));
    MexVec3 normal;
    basic.normal(0, normal);
    EXPECT_EQ(normal, MexVec3(1, 0, 0));

    const std::vector<RenIColouredVertex> records = {colouredAt(0, 0, 0, 0xFF000000u)};
    RenIColouredVertexData coloured(&idevice(), records, 2);
    // Data made from records gets exactly their number as capacity, with no room to spare.
    EXPECT_EQ(coloured.capacity(), 1);
    EXPECT_EQ(coloured.nVertices(), 1);
    // The colour's own alpha is not stored: the device alpha factor makes the alpha byte.
    coloured.setColour(0, RenColour(1.5f, 0.5f, -1, 0.5f));
    // Red 1.5 is clamped to FF, green 0.5 becomes 127.5 and rounds to 80, and blue -1 is clamped
    // to 00. Alpha is FF from the device factor of 1, not the 0.5 passed in. The temporary lock
    // ends with the statement, so the next setColour can lock again.
    EXPECT_EQ(RenIColouredVertexData::ReadLock(coloured)[0].colour, 0xFFFF8000u);
    renSetAlphaFactor(0.5f);
    coloured.setColour(0, RenColour(0, 0, 1, 1));
    // The factor is global, so it is put back at once, before other code stores a colour.
    renSetAlphaFactor(1.0f);
    EXPECT_EQ(RenIColouredVertexData::ReadLock(coloured)[0].colour, 0x800000FFu);
    coloured.colour(0, colour);
    // The factor 0.5 was stored as the byte 0x80, so alpha reads back as 128 / 255 and not as
    // exactly 0.5.
    EXPECT_TRUE(colour.isNearlyEqual(RenColour(0, 0, 1, 128 / 255.0f)));

    // TL records share one normal among all TL data.
    RenITLVertexData tl(&idevice(), 2, 2);
    RenITLVertexData other(&idevice(), 2, 2);
    tl.setNormal(0, MexVec3(0, 0, 1));
    // Set through one data and read through the other. Neither has a vertex yet, so the index
    // plays no part here.
    other.normal(1, normal);
    EXPECT_EQ(normal, MexVec3(0, 0, 1));
    // The shared normal outlives both objects and is cleared for the tests that follow.
    renSetTLVertexNormal(MexVec3(0, 0, 0));

    std::ostringstream text;
    coloured.findOrAddVertex(MexPoint3d(1, 0, 0), MexVec3(0, 0, 1), MexPoint2d());
    coloured.findOrAddVertex(MexPoint3d(2, 0, 0), MexVec3(0, 0, 1), MexPoint2d());
    // The length printed is the vertex count, one record from the start and two added, and not the
    // capacity.
    text << coloured;
    EXPECT_EQ(text.str(), "RenIVertexData<RenIColouredVertex>, length=3\n");
}

TEST_F(RenVertexDataTest, BoundsAndCentroidOfARange)
{
    const std::vector<RenIColouredVertex> records = {colouredAt(-1, 4, 2, 0), colouredAt(3, -2, 0, 0),
                                                     colouredAt(1, 1, 1, 0), colouredAt(100, 100, 100, 0)};
    RenIColouredVertexData data(&idevice(), records, 2);
    MexAlignedBox3d box;
    // The range is given by first and last index, both included: 0 to 2 covers three records and
    // leaves out the one at 100, which would stretch the box at once.
    data.boundingBox(box, 0, 2);
    EXPECT_EQ(box.minCorner(), MexPoint3d(-1, -2, 0));
    EXPECT_EQ(box.maxCorner(), MexPoint3d(3, 4, 2));
    MexPoint3d centre;
    data.centroid(centre, 0, 2);
    EXPECT_FLOAT_EQ(centre.x(), 1.0f);
    EXPECT_FLOAT_EQ(centre.y(), 1.0f);
    EXPECT_FLOAT_EQ(centre.z(), 1.0f);

    // A buffer locked elsewhere cannot be read: the box stays and the centroid is the origin.
    std::uint8_t* p = nullptr;
    // Locks the device buffer directly, behind the data's back, so its own attempts to lock must
    // fail.
    ASSERT_EQ(data.vertexBuffer()->lock(0, 0, &p, 0), gfx::ok);
    // Filled with values that occur in no record, so a box written by mistake would show.
    MexAlignedBox3d untouched(9, 9, 9, 10, 10, 10);
    data.boundingBox(untouched, 0, 3);
    EXPECT_EQ(untouched.minCorner(), MexPoint3d(9, 9, 9));
    data.centroid(centre, 0, 3);
    EXPECT_EQ(centre, MexPoint3d(0, 0, 0));
    // Without a lock nothing can be searched or appended, so the answer is NO_INDEX and the count
    // stays 4.
    EXPECT_EQ(data.findOrAddVertex(MexPoint3d(), MexVec3(0, 0, 1), MexPoint2d()), RenIVertexDataBase::NO_INDEX);
    EXPECT_EQ(data.nVertices(), 4);
    data.vertexBuffer()->unlock();
}

TEST_F(RenVertexDataTest, SelectFormatSetsTheShaderAndMaterialSource)
{
    RenIColouredVertexData coloured(&idevice(), 2, 2);
    RenIBlend4VertexData blended(&idevice(), 2, 2);
    startTrace();
    blended.selectFormat(idevice());
    coloured.selectFormat(idevice());
    coloured.selectFormat(idevice());
    // The second selection of the coloured format sends nothing, because shader and material
    // source are already current.
    EXPECT_EQ(tracedEntries("setVertexShader"), (std::vector<std::string>{"setVertexShader 0x11a", "setVertexShader 0x152"}));
    // The values sent are the diffuseMaterialSource of the two kinds, 0 for the blended and 1 for
    // the coloured record.
    EXPECT_EQ(tracedEntries("setRenderState 145"),
              (std::vector<std::string>{"setRenderState 145 0", "setRenderState 145 1"}));
}

TEST_F(RenVertexDataTest, PersistedDataReadsBackByteForByte)
{
    RenIVertexDataPtr pointer(new RenIColouredVertexData(
        &idevice(), std::vector<RenIColouredVertex>{colouredAt(1, 2, 3, 0x80FF0000u), colouredAt(4, 5, 6, 0xFF00FF00u)},
        2));
    // Capacity 5 with only 2 vertices shows that the unused records are written as well.
    pointer->growTo(5);
    const std::string bytes = written(pointer);
    // Inside the frames: flags, format, stride, count, capacity, then all five records.
    const std::size_t body = bodyOffset(bytes, 2, 0x152, 36);
    ASSERT_NE(body, std::string::npos);
    // Three 32-bit fields take 12 bytes, two 16-bit counts 4, five records of 36 bytes 180 and the
    // closing id 4, which makes 200.
    EXPECT_EQ(bytes.size() - body, 12 + 4 + 5 * 36 + 4u); // and the pointer's closing id
    std::uint16_t counts[2];
    std::memcpy(counts, bytes.data() + body + 12, 4);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 5);
    EXPECT_NE(bytes.find("RenIVertexDataTRenIColouredVertex"), std::string::npos);

    // The local variable hides the member function of the same name, hence the explicit this.
    const RenIVertexDataPtr read = this->read(bytes);
    ASSERT_TRUE(read.isSet());
    ASSERT_NE(dynamic_cast<RenIColouredVertexData*>(read.get()), nullptr);
    // The reader keeps no reference of its own once the pointer is handed out.
    EXPECT_EQ(read->referenceCount(), 1u);
    EXPECT_EQ(read->nVertices(), 2);
    EXPECT_EQ(read->capacity(), 5);
    EXPECT_EQ(read->usageFlags(), 2u);
    EXPECT_EQ(bufferBytes(*read), bufferBytes(*pointer));
}

TEST_F(RenVertexDataTest, UnlockableDataPersistsEmptyAndFailedCreationKeepsTheStreamInStep)
{
    RenIVertexDataPtr pointer(new RenIBasicVertexData(&idevice(), 3, 2));
    pointer->findOrAddVertex(MexPoint3d(1, 1, 1), MexVec3(0, 0, 1), MexPoint2d());
    std::uint8_t* p = nullptr;
    // With the buffer locked here, writing cannot read the records and stores a data without any.
    ASSERT_EQ(pointer->vertexBuffer()->lock(0, 0, &p, 0), gfx::ok);
    const std::string empty = written(pointer);
    pointer->vertexBuffer()->unlock();
    const RenIVertexDataPtr readEmpty = read(empty);
    ASSERT_TRUE(readEmpty.isSet());
    // An empty data comes back as an object without a buffer, so callers must expect a null
    // vertexBuffer().
    EXPECT_EQ(readEmpty->vertexBuffer(), nullptr);
    EXPECT_EQ(readEmpty->capacity(), 0);
    EXPECT_EQ(readEmpty->nVertices(), 0);
    // Appending to it makes a buffer.
    EXPECT_EQ(readEmpty->findOrAddVertex(MexPoint3d(2, 2, 2), MexVec3(0, 0, 1), MexPoint2d()), 0);
    EXPECT_NE(readEmpty->vertexBuffer(), nullptr);

    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        // The float after the data serves as a marker: it reads as 2.5 only if the reader consumed
        // exactly the bytes of the data.
        out << pointer << 2.5f;
    }
    // Armed after everything is written, so the one failing creation is the buffer made during the
    // read.
    gfx::Faults::instance().failResourceCreations(1);
    std::string error;
    float after = 0;
    const RenIVertexDataPtr readFailed = read(buffer.str(), &error, &after);
    // A buffer that cannot be created is not a stream error. The records are still read past, and
    // the result is a data with no buffer and no vertices.
    EXPECT_EQ(error, "");
    EXPECT_EQ(after, 2.5f);
    ASSERT_TRUE(readFailed.isSet());
    EXPECT_EQ(readFailed->vertexBuffer(), nullptr);
    EXPECT_EQ(readFailed->nVertices(), 0);
}

TEST_F(RenVertexDataTest, DamagedSizesAreRefused)
{
    RenIVertexDataPtr pointer(new RenIBasicVertexData(&idevice(), 2, 2));
    pointer->findOrAddVertex(MexPoint3d(1, 1, 1), MexVec3(0, 0, 1), MexPoint2d());
    const std::string bytes = written(pointer);
    const std::size_t body = bodyOffset(bytes, 2, 0x112, 32);
    ASSERT_NE(body, std::string::npos);
    struct Case
    {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> value;
        const char* error;
    };
    // Offsets count from the flags: format at 4, stride at 8, count at 12, capacity at 14. Values
    // are little-endian, so 0x52, 0x01 is 0x152. The last case claims 65535 records of 32 bytes,
    // 2,097,120 bytes, which the short stream does not hold.
    const Case cases[] = {
        {"stride", body + 8, {0xFF, 0xFF, 0, 0}, "vertex data of stride 65535 and format 0x112 where 32 and 0x112"},
        {"format", body + 4, {0x52, 0x01, 0, 0}, "vertex data of stride 32 and format 0x152 where 32 and 0x112"},
        {"count above capacity", body + 12, {3, 0}, "vertex data of 3 records in a capacity of 2"},
        {"capacity beyond the file", body + 14, {0xFF, 0xFF}, "vertex data of 65535 records does not fit"},
    };
    for (const Case& c : cases)
        for (const bool unsized : {false, true})
        {
            // A fresh copy for each run, so only one field is wrong at a time. The length stays
            // the same, as bytes are overwritten in place.
            std::string damaged = bytes;
            std::memcpy(damaged.data() + c.offset, c.value.data(), c.value.size());
            std::string error;
            // Each case runs with and without a known source size, since an excessive capacity has
            // to be refused even when there is no size to compare it with.
            const RenIVertexDataPtr read = this->read(damaged, &error, nullptr, unsized);
            EXPECT_NE(error.find(c.error), std::string::npos)
                << c.what << (unsized ? " from a source of unknown size: " : ": ") << error;
        }
}

TEST_F(RenVertexDataTest, WindowsShareTheirDataThroughPersistence)
{
    RenIVertexDataPtr data(new RenIBasicVertexData(&idevice(), 50, 2));
    // A window is a data, its first index and its count. Both windows here start empty.
    RenIVertexDataSubSet first(data, 0, 0);
    EXPECT_EQ(first.addVertex(MexPoint3d(0, 0, 0), MexVec3(0, 0, 1), MexPoint2d()), 0);
    EXPECT_EQ(first.addVertex(MexPoint3d(1, 0, 0), MexVec3(0, 0, 1), MexPoint2d()), 1);
    // The opposite normal matches the first vertex, so index 0 comes back and the count stays 2.
    EXPECT_EQ(first.addVertex(MexPoint3d(0, 0, 0), MexVec3(0, 0, -1), MexPoint2d()), 0);
    EXPECT_EQ(first.count(), 2);

    // Starts at 2, right behind the two vertices of the first window, so that its vertices lie
    // together in the shared data.
    RenIVertexDataSubSet second(data, 2, 0);
    // Builds two crossed quads of four vertices along the line. The first is offset by 0.5 along
    // y, the second by 0.5 along z, and each takes the other direction as its normal.
    EXPECT_EQ(second.addLineBox(MexPoint3d(0, 0, 0), MexPoint3d(10, 0, 0), MexVec3(0, 1, 0), MexVec3(0, 0, 1), 0.5f), 2);
    EXPECT_EQ(second.count(), 8);
    EXPECT_EQ(data->nVertices(), 10);
    ctl_vector<MexPoint3d> positions;
    second.collectPositions(positions);
    ASSERT_EQ(positions.size(), 8u);
    EXPECT_EQ(positions[0], MexPoint3d(0, 0.5f, 0));
    EXPECT_EQ(positions[2], MexPoint3d(10, -0.5f, 0));
    EXPECT_EQ(positions[5], MexPoint3d(10, 0, 0.5f));
    EXPECT_EQ(positions[7], MexPoint3d(0, 0, -0.5f));
    MexVec3 normal;
    // These indices count in the whole data: 2 is the window's vertex 0 in the first quad, and 6
    // is its vertex 4 in the second.
    data->normal(2, normal);
    EXPECT_EQ(normal, MexVec3(0, 0, 1));
    data->normal(6, normal);
    EXPECT_EQ(normal, MexVec3(0, 1, 0));
    MexAlignedBox3d box;
    second.boundingBox(box);
    EXPECT_EQ(box.minCorner(), MexPoint3d(0, -0.5f, -0.5f));
    EXPECT_EQ(box.maxCorner(), MexPoint3d(10, 0.5f, 0.5f));

    // Both windows in one item, as a mesh file holds its meshes.
    ctl_vector<RenIVertexDataSubSet*> windows;
    windows.push_back(&first);
    windows.push_back(&second);
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << windows;
    }
    ctl_vector<RenIVertexDataSubSet*> readWindows;
    {
        PerIstream in(buffer);
        in >> readWindows;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_EQ(readWindows.size(), 2u);
    // Reading a vector of raw pointers allocates the windows, and the reader's caller owns them.
    const std::unique_ptr<RenIVertexDataSubSet> pReadFirst(readWindows[0]);
    const std::unique_ptr<RenIVertexDataSubSet> pReadSecond(readWindows[1]);
    const RenIVertexDataSubSet& readFirst = *pReadFirst;
    const RenIVertexDataSubSet& readSecond = *pReadSecond;
    ASSERT_TRUE(readFirst.vertexData().isSet());
    // The data is stored once for both windows, so they share one object again after reading, with
    // one reference from each.
    EXPECT_EQ(readFirst.vertexData().get(), readSecond.vertexData().get());
    EXPECT_EQ(readFirst.vertexData()->referenceCount(), 2u);
    EXPECT_EQ(readSecond.first(), 2);
    EXPECT_EQ(readSecond.count(), 8);
    EXPECT_EQ(readFirst.count(), 2);
}

TEST_F(RenVertexDataTest, SharedStoresAppendAndStartAnewWhenFull)
{
    // The stores are shared by the whole program, so the test starts them afresh to get known
    // counts.
    RenVertexStores::instance().resetAll();
    RenVertexStore<RenIBasicVertex>& store = renVertexStores().basic();
    EXPECT_EQ(store.pData()->capacity(), 50);
    EXPECT_EQ(store.pData()->usageFlags(), 2u);
    const std::vector<RenIBasicVertex> three(3, RenIBasicVertex(MexPoint3d(1, 2, 3), MexVec3(0, 0, 1), MexPoint2d()));
    EXPECT_EQ(store.appendRecords(three), 0);
    // The result is the index of the first record appended, here 3 behind the earlier three.
    EXPECT_EQ(store.appendRecords(three), 3);
    const RenIVertexDataPtr held = store.data();
    EXPECT_EQ(held->nVertices(), 6);

    // What does not fit in 65,535 records goes into a new data; the old lives on where held.
    const std::vector<RenIBasicVertex> many(65532, three[0]);
    // 6 + 65532 = 65538 exceeds the limit, so the whole batch goes to a new data and starts at 0.
    // It is never split, which keeps the records of one call consecutive.
    EXPECT_EQ(store.appendRecords(many), 0);
    EXPECT_NE(store.data().get(), held.get());
    EXPECT_EQ(store.data()->nVertices(), 65532);
    EXPECT_EQ(held->nVertices(), 6);
    // The store has let go of the old data; only the pointer held here keeps it alive.
    EXPECT_EQ(held->referenceCount(), 1u);
    // Drops the large data so that later users of the stores begin with empty ones.
    RenVertexStores::instance().resetAll();
    EXPECT_EQ(renVertexStores().coloured().data()->nVertices(), 0);
}
