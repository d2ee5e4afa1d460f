/*
 * Builds two kinds of object graph, writes them as seed inputs, and reads arbitrary bytes back as
 * either kind. The first byte links the two directions: perFuzzRead tests its lowest bit, and each
 * seed function puts the matching byte before what writtenBy returns. The classes at the top fill
 * FuzzGraph, and the field order of each perWrite has to agree with its perRead. FuzzCircle is
 * registered before a graph is written or read. A graph that was read is deleted at once, so its
 * destructor must sort out which leaves it owns.
 */
#include "persistence/fuzz/fuzzgraph.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/deque.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/list.hpp"
#include "persistence/minmemoryvector.hpp"
#include "persistence/nbvector.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"

#include <set>
#include <sstream>

namespace
{
// Base of the shapes held by counted pointers. The two virtual functions let code that has only a
// FuzzShape pointer find the real class name and the address of the whole object.
class FuzzShape
{
public:
    FuzzShape() = default;
    explicit FuzzShape(PerConstructor) {}
    virtual ~FuzzShape() = default;
    static const char* perClassName() { return "FuzzShape"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const FuzzShape& s) { out << s.name_ << s.sides_; }
    friend void perRead(PerIstream& in, FuzzShape& s) { in >> s.name_ >> s.sides_; }
    string name_;
    short sides_ = 0;
};

class FuzzCircle : public FuzzShape
{
public:
    using PerBase = FuzzShape;
    FuzzCircle() = default;
    explicit FuzzCircle(PerConstructor c) : FuzzShape(c) {}
    static const char* perClassName() { return "FuzzCircle"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const FuzzCircle& c)
    {
        // The cast selects the base's own form, so name_ and sides_ precede the circle's fields;
        // perRead takes them in the same order.
        out << static_cast<const FuzzShape&>(c) << c.radius_ << c.centre_;
    }
    friend void perRead(PerIstream& in, FuzzCircle& c)
    {
        in >> static_cast<FuzzShape&>(c) >> c.radius_ >> c.centre_;
    }
    double radius_ = 0;
    ctl_nb_vector<float> centre_;
};

class FuzzToken
{
public:
    virtual ~FuzzToken() = default;
    static const char* perClassName() { return "FuzzToken"; }
    // count_ stays out of the stream, since it belongs to the pointers alive in this process and
    // not to the token's value.
    friend void perWrite(PerOstream& out, const FuzzToken& t) { out << t.value_; }
    friend void perRead(PerIstream& in, FuzzToken& t) { in >> t.value_; }
    void addReference() { ++count_; }
    // Returns the count that remains, so 0 marks the last reference. Each call needs an earlier
    // addReference, or the unsigned count wraps.
    std::uint32_t removeReference() { return --count_; }
    std::uint32_t count_ = 0;
    bool value_ = false;
};

struct FuzzLeaf
{
    static const char* perClassName() { return "FuzzLeaf"; }
    friend void perWrite(PerOstream& out, const FuzzLeaf& l)
    {
        out << l.value_;
        // The sibling is written as a reference because the leaf does not own it; nothing in
        // FuzzLeaf deletes it.
        perWriteReference(out, l.pSibling_);
    }
    friend void perRead(PerIstream& in, FuzzLeaf& l)
    {
        in >> l.value_;
        perReadReference(in, l.pSibling_);
    }
    long value_ = 0;
    FuzzLeaf* pSibling_ = nullptr;
};

// Owns its label. The pointer vector and the favourite point at leaves of the leaf vector or of
// the counted pointers; a leaf that came with a pointer of the vector (as a damaged file may
// have it) is the graph's own.
struct FuzzGraph
{
    FuzzGraph() = default;
    // A copy would hold the same raw pointers, and both destructors would delete the label.
    FuzzGraph(const FuzzGraph&) = delete;
    FuzzGraph& operator=(const FuzzGraph&) = delete;
    ~FuzzGraph()
    {
        // Collects the leaves that other members own. This body runs before the members are
        // destroyed, so leaves_ and owned_ are still intact here.
        std::set<const FuzzLeaf*> others;
        for (const FuzzLeaf& leaf : leaves_)
            others.insert(&leaf);
        for (const CtlConstCountedPtr<FuzzLeaf>& pLeaf : owned_)
            if (pLeaf.isSet())
                others.insert(&*pLeaf);
        // A set, because pointers_ may hold one leaf several times and it must be deleted once. In
        // the seed graph this set stays empty: its three entries point at leaves of owned_ and
        // leaves_.
        std::set<FuzzLeaf*> own;
        for (FuzzLeaf* pLeaf : pointers_)
            if (pLeaf && !others.count(pLeaf))
                own.insert(pLeaf);
        for (FuzzLeaf* pLeaf : own)
            delete pLeaf;
        delete pLabel_;
    }
    static const char* perClassName() { return "FuzzGraph"; }
    friend void perWrite(PerOstream& out, const FuzzGraph& g)
    {
        // leaves_ and owned_ go before pointers_, so the leaves are met in their owners first and
        // the plain pointers come after them.
        out << g.leaves_ << g.owned_ << g.pointers_ << g.shapes_ << g.tokens_ << g.names_ << g.weights_ << g.pLabel_;
        perWriteReference(out, g.pFavourite_);
    }
    friend void perRead(PerIstream& in, FuzzGraph& g)
    {
        in >> g.leaves_ >> g.owned_ >> g.pointers_ >> g.shapes_ >> g.tokens_ >> g.names_ >> g.weights_;
        // The label is the graph's own: no other pointer may claim it.
        perReadOwnedPointer(in, g.pLabel_);
        // The favourite is only referred to, which is why the destructor leaves it alone.
        perReadReference(in, g.pFavourite_);
    }
    ctl_vector<FuzzLeaf> leaves_;
    ctl_min_memory_vector<CtlConstCountedPtr<FuzzLeaf>> owned_;
    ctl_pvector<FuzzLeaf> pointers_;
    ctl_vector<CtlCountedPtr<FuzzShape>> shapes_;
    ctl_list<CtlIntrusiveCountedPtr<FuzzToken>> tokens_;
    ctl_deque<string> names_;
    ctl_vector<double> weights_;
    string* pLabel_ = nullptr;
    FuzzLeaf* pFavourite_ = nullptr;
};

void registerFuzzClasses()
{
    // shapes_ reaches a FuzzCircle through its base class, so the class has to be known by name.
    // This runs for every non-empty input, so registerClass has to accept repeated calls.
    Persistence::instance().registerClass<FuzzCircle>();
}

template <class F>
std::string writtenBy(F&& write)
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner block destroys the stream before target.str() is taken, so anything it holds
        // back until then is included.
        PerOstream out(target);
        write(out);
    }
    return target.str();
}
} // namespace

bool perFuzzRead(const std::uint8_t* pData, std::size_t size)
{
    // An empty input has no selector byte, and size - 1 below would wrap around.
    if (size == 0)
        return false;
    registerFuzzClasses();
    std::istringstream source(std::string(reinterpret_cast<const char*>(pData) + 1, size - 1), std::ios::binary);
    PerIstream in(source);
    // Only the lowest bit counts: 0 and 2 pick the repository, 1 and 3 the graph.
    const bool repository = (pData[0] & 1) == 0;
    // A few items at most: each one is read until the data end or reading fails.
    for (int item = 0; item < 4 && !in.failed() && in.bytesLeft() > 0; ++item)
    {
        if (repository)
        {
            BaseProgressTaskRepository* pRepository = nullptr;
            in >> pRepository;
            // The pointer starts as null, so the delete does nothing if a failed read leaves it
            // unset.
            delete pRepository;
        }
        else
        {
            FuzzGraph* pGraph = nullptr;
            in >> pGraph;
            delete pGraph;
        }
    }
    // Bytes left over after the fourth item do not count as a fault.
    return !in.failed();
}

std::string perFuzzRepositorySeed()
{
    // Covers a sequence with two tasks, of which only the first has a measurement, and a sequence
    // without tasks.
    BaseProgressTaskRepository repository;
    auto* pSequence = new BaseProgressTaskSequence("Seed", 3);
    auto* pTask = new BaseProgressTask("Load", 0.5);
    pTask->addMeasurement(2, 1);
    pSequence->addTask(pTask);
    pSequence->addTask(new BaseProgressTask("Link", 1.5));
    repository.addSequence(pSequence);
    repository.addSequence(new BaseProgressTaskSequence("Empty", 1));
    // The zero byte selects the repository branch of perFuzzRead. The address is written because
    // that branch reads into a pointer.
    return std::string(1, '\0') + writtenBy([&](PerOstream& out) { out << &repository; });
}

std::string perFuzzGraphSeed()
{
    registerFuzzClasses();
    FuzzGraph graph;
    graph.leaves_.push_back(FuzzLeaf{-3, nullptr});
    graph.leaves_.push_back(FuzzLeaf{4, nullptr});
    // Set after both leaves are in place, since a growing vector may move its elements and leave
    // an earlier address dangling.
    graph.leaves_[1].pSibling_ = &graph.leaves_[0];
    auto* pLeaf = new FuzzLeaf{9, nullptr};
    graph.owned_.push_back(CtlConstCountedPtr<FuzzLeaf>(pLeaf));
    // Copies the counted pointer, so both entries share one leaf instead of each claiming pLeaf.
    graph.owned_.push_back(graph.owned_[0]);
    graph.pointers_.push_back(pLeaf);
    graph.pointers_.push_back(pLeaf);
    graph.pointers_.push_back(&graph.leaves_[1]);
    auto* pCircle = new FuzzCircle;
    pCircle->name_ = "ring";
    pCircle->radius_ = 2.5;
    pCircle->centre_.push_back(1.0f);
    pCircle->centre_.push_back(2.0f);
    graph.shapes_.push_back(CtlCountedPtr<FuzzShape>(pCircle));
    graph.shapes_.push_back(graph.shapes_[0]);
    graph.shapes_.push_back(CtlCountedPtr<FuzzShape>(new FuzzShape));
    auto* pToken = new FuzzToken;
    graph.tokens_.push_back(CtlIntrusiveCountedPtr<FuzzToken>(pToken));
    // Wraps the same raw pointer again, which works here because the count lives in the token
    // itself.
    graph.tokens_.push_back(CtlIntrusiveCountedPtr<FuzzToken>(pToken));
    graph.names_.push_back("north");
    graph.names_.push_back("");
    // A reserve of 8 beside a single element makes the two numbers differ in the seed.
    graph.weights_.setPendingReserve(8);
    graph.weights_.push_back(0.25);
    graph.pLabel_ = new string("seed");
    graph.pFavourite_ = pLeaf;
    const FuzzGraph* pGraph = &graph;
    // Two items: the second starts its ids at 100 again.
    const std::string bytes = writtenBy([&](PerOstream& out) { out << pGraph << pGraph; });
    // The byte 1 has its lowest bit set and so selects the graph branch, whose loop then reads
    // both items.
    return std::string(1, '\1') + bytes;
}
