// A graph of 100,000 small objects, each sharing one of 1,000 materials through a counted
// pointer, held by a vector of counted pointers: written and read with the persistence streams,
// and the same graph with cereal's binary archive and std::shared_ptr tracking. Built with
// VL2_PERSISTENCE_SIDE (a program with the program allocator) it runs both; without, cereal alone
// (a program with the standard allocator, as cereal's users build theirs).

#include <benchmark/benchmark.h>

#ifdef VL2_PERSISTENCE_SIDE
#include "persistence/countedptr.hpp"
#include "persistence/vector.hpp"
#endif
#include <cereal/archives/binary.hpp>
#include <cereal/types/memory.hpp>
#include <cereal/types/vector.hpp>

#include <memory>
#include <sstream>
#include <vector>

namespace
{
// The read benchmarks compare the size of what came back with this count, so a graph cut short
// ends in an error and not in a fast time.
constexpr int NODES = 100000;
// Must share no factor with the 7 used in makeGraph and makeStdGraph: then i * 7 % 1000 runs
// through all 1,000 materials in each 1,000 nodes, and every material ends up with 100 owners.
constexpr int MATERIALS = 1000;

#ifdef VL2_PERSISTENCE_SIDE
// The two friends are found through their Material argument alone. perRead has to take the fields
// in the order perWrite puts them, here and in the types below.
struct Material
{
    static const char* perClassName() { return "Material"; }
    friend void perWrite(PerOstream& out, const Material& m) { out << m.shininess; }
    friend void perRead(PerIstream& in, Material& m) { in >> m.shininess; }
    float shininess = 0;
};

struct Node
{
    static const char* perClassName() { return "Node"; }
    friend void perWrite(PerOstream& out, const Node& n) { out << n.id << n.weight << n.material; }
    friend void perRead(PerIstream& in, Node& n) { in >> n.id >> n.weight >> n.material; }
    int id = 0;
    float weight = 0;
    // Points to a material that 99 other nodes also hold, so this field is what makes the streams
    // deal with shared objects.
    CtlCountedPtr<Material> material;
};

// The same node with its values in raw mode, as classes write values that nothing points to.
struct RawNode
{
    static const char* perClassName() { return "RawNode"; }
    friend void perWrite(PerOstream& out, const RawNode& n)
    {
        // Raw mode is a setting of the stream that stays until it is changed, so it is put on for
        // the two plain values and taken off again before the pointer.
        Persistence::instance().setRawMode(out, true);
        out << n.id << n.weight;
        Persistence::instance().setRawMode(out, false);
        out << n.material;
    }
    friend void perRead(PerIstream& in, RawNode& n)
    {
        // Switches at the same two points as perWrite, so that each field is read in the mode it
        // was written in.
        Persistence::instance().setRawMode(in, true);
        in >> n.id >> n.weight;
        Persistence::instance().setRawMode(in, false);
        in >> n.material;
    }
    int id = 0;
    float weight = 0;
    CtlCountedPtr<Material> material;
};

template <class N>
struct GraphOf
{
    // Node and RawNode graphs answer with the same name, so the name cannot tell them apart;
    // BM_PersistenceRead writes and reads with one N.
    static const char* perClassName() { return "Graph"; }
    friend void perWrite(PerOstream& out, const GraphOf& g) { out << g.nodes; }
    friend void perRead(PerIstream& in, GraphOf& g) { in >> g.nodes; }
    ctl_vector<CtlCountedPtr<N>> nodes;
};

// Builds the same graph for either node type. The materials' vector ends with the function, which
// leaves the nodes as the owners of the materials.
template <class N>
GraphOf<N> makeGraph()
{
    std::vector<CtlCountedPtr<Material>> materials;
    for (int i = 0; i < MATERIALS; ++i)
    {
        materials.emplace_back(new Material);
        materials.back()->shininess = float(i);
    }
    GraphOf<N> graph;
    for (int i = 0; i < NODES; ++i)
    {
        auto* pNode = new N;
        pNode->id = i;
        pNode->weight = float(i) * 0.5f;
        // Neighbouring nodes get different materials: nodes 0, 1 and 2 take 0, 7 and 14, and node
        // 143 takes 1001 % 1000 = 1. The largest product, 699,993, fits an int.
        pNode->material = materials[std::size_t(i * 7 % MATERIALS)];
        graph.nodes.emplace_back(pNode);
    }
    return graph;
}

// The write benchmark times this whole function, the stream's set-up and the string's copy
// included; the read benchmark calls it once, before its loop, for its input.
template <class G>
std::string perBytes(const G& graph)
{
    std::ostringstream target(std::ios::binary);
    PerOstream out(target);
    out << graph;
    return target.str();
}

template <class N>
void BM_PersistenceWrite(benchmark::State& state)
{
    const GraphOf<N> graph = makeGraph<N>();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = perBytes(graph).size();
    state.counters["bytes"] = double(bytes);
}

template <class N>
void BM_PersistenceRead(benchmark::State& state)
{
    // The graph is a temporary that is gone after this statement, so the loop runs with just the
    // bytes kept.
    const std::string bytes = perBytes(makeGraph<N>());
    for (auto _ : state)
    {
        // Reading uses up the source, so each pass needs a new one. The graph is local to the pass
        // too, which puts freeing its nodes and materials into the measured time.
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        GraphOf<N> graph;
        in >> graph;
        if (in.failed() || graph.nodes.size() != NODES)
            state.SkipWithError("the graph does not read back");
        benchmark::DoNotOptimize(graph.nodes.data());
    }
}
#endif

struct StdMaterial
{
    // One function serves both directions: cereal calls it with an output or an input archive, so
    // the written and the read order cannot drift apart.
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(shininess);
    }
    float shininess = 0;
};

struct StdNode
{
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(id, weight, material);
    }
    int id = 0;
    float weight = 0;
    // cereal writes the object at the first pointer to it that an archive meets and a short id at
    // later ones, so nodes that shared a material share it again after reading.
    std::shared_ptr<StdMaterial> material;
};

// Has to stay in step with makeGraph, in counts, values and the choice of material, or the two
// libraries would be timed on different graphs.
std::vector<std::shared_ptr<StdNode>> makeStdGraph()
{
    std::vector<std::shared_ptr<StdMaterial>> materials;
    for (int i = 0; i < MATERIALS; ++i)
    {
        materials.push_back(std::make_shared<StdMaterial>());
        materials.back()->shininess = float(i);
    }
    std::vector<std::shared_ptr<StdNode>> nodes;
    for (int i = 0; i < NODES; ++i)
    {
        auto node = std::make_shared<StdNode>();
        node->id = i;
        node->weight = float(i) * 0.5f;
        node->material = materials[std::size_t(i * 7 % MATERIALS)];
        nodes.push_back(node);
    }
    return nodes;
}

std::string cerealBytes(const std::vector<std::shared_ptr<StdNode>>& nodes)
{
    std::ostringstream target(std::ios::binary);
    {
        // The inner block destroys the archive before the string is taken, because cereal promises
        // complete output only after an archive's destruction.
        cereal::BinaryOutputArchive archive(target);
        archive(nodes);
    }
    return target.str();
}

void BM_CerealWrite(benchmark::State& state)
{
    const auto nodes = makeStdGraph();
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = cerealBytes(nodes).size();
    state.counters["bytes"] = double(bytes);
}

void BM_CerealRead(benchmark::State& state)
{
    const std::string bytes = cerealBytes(makeStdGraph());
    for (auto _ : state)
    {
        std::istringstream source(bytes, std::ios::binary);
        std::vector<std::shared_ptr<StdNode>> nodes;
        {
            cereal::BinaryInputArchive archive(source);
            archive(nodes);
        }
        if (nodes.size() != NODES)
            state.SkipWithError("the graph does not read back");
        benchmark::DoNotOptimize(nodes.data());
    }
}
} // namespace

#ifdef VL2_PERSISTENCE_SIDE
BENCHMARK(BM_PersistenceWrite<Node>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistenceRead<Node>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistenceWrite<RawNode>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistenceRead<RawNode>)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_CerealWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CerealRead)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
