// Deep graphs: what the writer writes reads back, up to the one nesting limit both sides keep;
// past it the writer writes nothing. Counts from sources of unknown size are checked against
// the bytes that are there.

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "perfixture.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <streambuf>

using pertest::Bytes;
using pertest::readInto;
using pertest::written;

namespace
{
// The pointer to the next link is written from inside this one, so a chain of n links nests n
// objects deep.
struct Link
{
    static const char* perClassName() { return "Link"; }
    friend void perWrite(PerOstream& out, const Link& link) { out << link.value << link.pNext; }
    friend void perRead(PerIstream& in, Link& link) { in >> link.value >> link.pNext; }
    ~Link()
    {
        // Walks the chain in a loop and detaches each link before deleting it, so destructors do
        // not call one another 20000 levels deep.
        for (Link* p = pNext; p;)
        {
            Link* pAfter = p->pNext;
            p->pNext = nullptr;
            delete p;
            p = pAfter;
        }
    }
    int value = 0;
    Link* pNext = nullptr;
};

// Builds from the tail, so the head has the value 0 and the values rise along the chain: for 3 the
// links are made as 2, 1, 0. A length of 0 gives null. Deleting the head frees the whole chain.
Link* makeChain(int n)
{
    Link* pHead = nullptr;
    for (int i = n; i-- > 0;)
    {
        auto* pLink = new Link;
        pLink->value = i;
        pLink->pNext = pHead;
        pHead = pLink;
    }
    return pHead;
}

// A scene node as entities write themselves: parent, first child and both siblings as pointers,
// so that the children of one node nest one inside the next.
struct Node
{
    static const char* perClassName() { return "Node"; }
    friend void perWrite(PerOstream& out, const Node& n)
    {
        out << n.id << n.pParent << n.pFirstChild << n.pPrevious << n.pNext;
    }
    friend void perRead(PerIstream& in, Node& n)
    {
        in >> n.id >> n.pParent >> n.pFirstChild >> n.pPrevious >> n.pNext;
    }
    // Puts the child in front, so children stand in the reverse order of adding. The child must be
    // new: its own pPrevious is left as it is and has to be null already.
    void addChild(Node* pChild)
    {
        pChild->pParent = this;
        pChild->pNext = pFirstChild;
        if (pFirstChild)
            pFirstChild->pPrevious = pChild;
        pFirstChild = pChild;
    }
    // Goes down by recursion but along the siblings in a loop, so a long row of children costs no
    // stack. The node itself is not deleted, which allows a root on the stack.
    void deleteChildren()
    {
        for (Node* p = pFirstChild; p;)
        {
            Node* pAfter = p->pNext;
            p->deleteChildren();
            delete p;
            p = pAfter;
        }
        pFirstChild = nullptr;
    }
    int id = 0;
    Node* pParent = nullptr;
    Node* pFirstChild = nullptr;
    Node* pPrevious = nullptr;
    Node* pNext = nullptr;
};

// A level of cells, each linked to its four neighbours.
struct Cell
{
    static const char* perClassName() { return "Cell"; }
    friend void perWrite(PerOstream& out, const Cell& c)
    {
        out << c.index;
        // The slots are right, down, left and up, in this order. The first cell pulls in its right
        // neighbour, that one the next, and so on, so the cells nest far deeper than the 32 of one
        // side.
        for (const Cell* p : c.neighbours)
            out << p;
    }
    friend void perRead(PerIstream& in, Cell& c)
    {
        in >> c.index;
        for (Cell*& p : c.neighbours)
            in >> p;
    }
    int index = 0;
    Cell* neighbours[4] = {};
};

struct Level
{
    static constexpr int SIDE = 32;
    static const char* perClassName() { return "Level"; }
    friend void perWrite(PerOstream& out, const Level& l) { out << l.pCorner; }
    friend void perRead(PerIstream& in, Level& l) { in >> l.pCorner; }
    Cell* pCorner = nullptr;
};

// A source that cannot report its size (it cannot seek), as a pipe.
class UnseekableBuffer : public std::streambuf
{
public:
    // Keeps its own copy, since the read area must stay alive as long as the buffer. The seek
    // functions are left at their defaults in std::streambuf, which report failure.
    explicit UnseekableBuffer(const Bytes& bytes) : bytes_(bytes.begin(), bytes.end())
    {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::vector<char> bytes_;
};

// Takes 256 bytes in memory but stores one double, so a count that looks modest for the file can
// ask for a great deal of memory.
struct Big
{
    static const char* perClassName() { return "Big"; }
    friend void perWrite(PerOstream& out, const Big& b) { out << b.values[0]; }
    friend void perRead(PerIstream& in, Big& b) { in >> b.values[0]; }
    double values[32] = {};
};

struct Thrower
{
    static const char* perClassName() { return "Thrower"; }
    friend void perWrite(PerOstream& out, const Thrower& t) { out << t.value; }
    // Writing works as usual, so valid bytes exist and the exception comes from the class and not
    // from damaged data.
    friend void perRead(PerIstream&, Thrower&) { throw std::runtime_error("refused by the class"); }
    int value = 0;
};
} // namespace

TEST(PersistenceNesting, aChainOf20000LinksRoundTrips)
{
    const int n = 20000;
    Link* pChain = makeChain(n);
    const Bytes bytes = written([&](PerOstream& out) { out << static_cast<const Link*>(pChain); });
    // Freed before reading, so nothing in the result can lean on the original chain.
    delete pChain;

    Link* pRead = nullptr;
    std::string message;
    ASSERT_TRUE(readInto(bytes, pRead, &message)) << message;
    int count = 0;
    // Checks the order as well as the length: the link at position count must carry that number.
    for (const Link* p = pRead; p; p = p->pNext, ++count)
        ASSERT_EQ(p->value, count);
    EXPECT_EQ(count, n);
    delete pRead;
}

TEST(PersistenceNesting, aRootWith10000ChildrenRoundTrips)
{
    const int n = 10000;
    Node root;
    for (int i = 0; i < n; ++i)
    {
        auto* pChild = new Node;
        pChild->id = i + 1;
        root.addChild(pChild);
    }
    const Bytes bytes = written([&](PerOstream& out) { out << root; });
    root.deleteChildren();

    Node read;
    std::string message;
    ASSERT_TRUE(readInto(bytes, read, &message)) << message;
    int count = 0;
    const Node* pPrevious = nullptr;
    for (const Node* p = read.pFirstChild; p; pPrevious = p, p = p->pNext, ++count)
    {
        // The child added last stands first, so the ids run from 10000 down to 1.
        ASSERT_EQ(p->id, n - count);
        // The root was read in place, and the parent pointers must find that very object by its
        // id.
        ASSERT_EQ(p->pParent, &read);
        ASSERT_EQ(p->pPrevious, pPrevious);
    }
    EXPECT_EQ(count, n);
    read.deleteChildren();
}

TEST(PersistenceNesting, aLevelOf32By32LinkedCellsRoundTrips)
{
    const int side = Level::SIDE;
    // Sized once and not changed afterwards, because the cells point at one another inside it.
    std::vector<Cell> cells(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            Cell& c = cells[std::size_t(y * side + x)];
            c.index = y * side + x;
            // Cell 33, at x 1 and y 1, gets 34, 65, 32 and 1. At the edges the slot is null, so
            // cell 0 has just 1 and 32.
            c.neighbours[0] = x + 1 < side ? &cells[std::size_t(y * side + x + 1)] : nullptr;
            c.neighbours[1] = y + 1 < side ? &cells[std::size_t((y + 1) * side + x)] : nullptr;
            c.neighbours[2] = x > 0 ? &cells[std::size_t(y * side + x - 1)] : nullptr;
            c.neighbours[3] = y > 0 ? &cells[std::size_t((y - 1) * side + x)] : nullptr;
        }
    Level level;
    level.pCorner = &cells[0];
    const Bytes bytes = written([&](PerOstream& out) { out << level; });

    Level read;
    std::string message;
    ASSERT_TRUE(readInto(bytes, read, &message)) << message;
    // Walk the rows through the links and collect every cell once.
    std::vector<Cell*> found(cells.size(), nullptr);
    // The outer loop goes down the first column and the inner one to the right, which meets each
    // of the 1024 cells once and uses just the first two slots. The other two are checked below.
    for (Cell* pRow = read.pCorner; pRow; pRow = pRow->neighbours[1])
        for (Cell* p = pRow; p; p = p->neighbours[0])
        {
            ASSERT_GE(p->index, 0);
            ASSERT_LT(p->index, side * side);
            found[std::size_t(p->index)] = p;
        }
    for (int i = 0; i < side * side; ++i)
    {
        ASSERT_NE(found[std::size_t(i)], nullptr) << i;
        const Cell& c = *found[std::size_t(i)];
        EXPECT_EQ(c.neighbours[2], i % side ? found[std::size_t(i - 1)] : nullptr) << i;
        EXPECT_EQ(c.neighbours[3], i >= side ? found[std::size_t(i - side)] : nullptr) << i;
    }
    // The reader made each cell separately on the heap. The corner is left out here and deleted
    // after the loop, so each goes once.
    for (Cell* p : found)
        if (p != read.pCorner)
            delete p;
    delete read.pCorner;
}

TEST(PersistenceNesting, theWriterWritesUpToTheReadersLimitAndNothingBeyond)
{
    // A pointer and its object in place: two brackets per link. The outermost link is
    // written in place.
    const int atLimit = int(PER_MAX_NESTING / 2);
    Link* pChain = makeChain(atLimit);
    const Bytes bytes = written([&](PerOstream& out) { out << *pChain; });
    Link read;
    std::string message;
    EXPECT_TRUE(readInto(bytes, read, &message)) << message;

    // One link more.
    Link* pLonger = new Link;
    // From here on the longer chain owns the shorter one. pChain stays usable until pLonger is
    // deleted at the end, which frees both.
    pLonger->pNext = pChain;
    std::ostringstream target(std::ios::binary);
    std::string error;
    bool failed = false;
    {
        PerOstream out(target);
        out << *pLonger;
        // Asked before the writer is destroyed; the target is examined afterwards, when the writer
        // can add nothing more.
        failed = out.failed();
        error = out.errorText();
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(target.fail());
    // The writer must hold an item back until it is complete, or the brackets before the limit
    // would already be in the target.
    EXPECT_TRUE(target.str().empty());
    EXPECT_NE(error.find("nested more than 100000 deep"), std::string::npos) << error;

    // Written to a file: no file is left behind, and an earlier file stays as it was.
    const std::string path = (testsupport::workDir() / "deep.bin").string();
    error.clear();
    EXPECT_FALSE(perWriteFile(path, [&](PerOstream& out) { out << *pLonger; }, &error));
    EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
    // The name used while writing; a failed write must remove this file as well.
    EXPECT_FALSE(std::filesystem::exists(path + ".writing"));

    ASSERT_TRUE(perWriteFile(path, [&](PerOstream& out) { out << *pChain; }));
    const auto size = std::filesystem::file_size(path);
    EXPECT_EQ(size, bytes.size());
    // Now a good file exists under the same name. Its unchanged size shows that the failed write
    // did not replace or shorten it.
    EXPECT_FALSE(perWriteFile(path, [&](PerOstream& out) { out << *pLonger; }));
    EXPECT_EQ(std::filesystem::file_size(path), size);
    delete pLonger;
}

TEST(PersistenceNesting, anExceptionOfAClassReachesTheCaller)
{
    Thrower thrower;
    const Bytes bytes = written([&](PerOstream& out) { out << thrower; });
    Thrower read;
    // An exception from a class's own read function passes through the reader and is not turned
    // into a failed state of the stream.
    EXPECT_THROW(readInto(bytes, read), std::runtime_error);
}

TEST(PersistenceNesting, countsFromASourceOfUnknownSizeAreCheckedAgainstItsBytes)
{
    ctl_vector<Big> two(2);
    two[1].values[0] = 2.5;
    const Bytes bytes = written([&](PerOstream& out) { out << two; });

    {
        UnseekableBuffer buffer(bytes);
        std::istream source(&buffer);
        PerIstream in(source);
        // Makes sure the test takes the intended path, where the reader cannot compare a count
        // with a known size.
        EXPECT_FALSE(in.knowsSize());
        ctl_vector<Big> read;
        in >> read;
        ASSERT_FALSE(in.failed()) << in.errorText();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].values[0], 2.5);
    }

    // Count at 5: 0x3FFFFFF elements of 256 bytes would be 16 GiB reserved up front.
    Bytes damaged = bytes;
    // Written lowest byte first, the four bytes give 0x03FFFFFF, which is the 67108863 in the
    // message below.
    damaged[5] = 0xFF;
    damaged[6] = 0xFF;
    damaged[7] = 0xFF;
    damaged[8] = 0x03;
    UnseekableBuffer buffer(damaged);
    std::istream source(&buffer);
    PerIstream in(source);
    ctl_vector<Big> read;
    in >> read;
    EXPECT_TRUE(in.failed());
    EXPECT_NE(std::string(in.errorText()).find("vector size 67108863 does not fit in the data left"),
              std::string::npos)
        << in.errorText();
    // The count was refused before the vector grew, so no elements are left from the attempt.
    EXPECT_TRUE(read.empty());
}

TEST(PersistenceNesting, aStreamGivesBackWhatItReadAhead)
{
    // Two items read by two streams over one source, one after the other.
    const Bytes bytes = written([](PerOstream& out) {
        out << 7u;
        out << string("next");
    });
    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    unsigned value = 0;
    {
        PerIstream in(source);
        in >> value;
    }
    EXPECT_EQ(value, 7u);
    // The first item takes nine bytes: one for the tag, four for the id and four for the value.
    // The stream may have read further ahead, so its destructor has to set the source back to this
    // point.
    EXPECT_EQ(static_cast<std::size_t>(source.tellg()), 9u);
    string text;
    // Begins at byte 9. Had the first stream kept what it read ahead, this one would start in the
    // wrong place or find no data.
    PerIstream in(source);
    in >> text;
    EXPECT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(text, "next");
}
