// Route expansions per millisecond on a 1,000-beacon graph (a jittered 40 x 25 lattice over the
// flat 640 x 640 space of the fuzz harnesses with its four neighbours and one diagonal joined), corner to corner and between
// 64 fixed random pairs: NavRouteSearch, against a plain A* over the same graph written with the
// standard library (adjacency vectors, a binary heap, the same straight-line heuristic).

#include "navigation/beacon.hpp"
#include "navigation/fuzz/fuzzspace.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/routesearch.hpp"

#include "maths/point2d.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace
{
// The lattice holds 40 * 25 = 1,000 beacons. A beacon's index is row * 40 + column, so 0 is one
// corner and 999 the opposite one.
constexpr int COLUMNS = 40;
constexpr int ROWS = 25;
constexpr float SIDE = 640.0f;
constexpr int PAIRS = 64;

// The input shared by both benchmarks, as plain numbers from which each builds its own kind of
// graph. Arcs and pairs name beacons by their place in points, and sizes runs parallel to points,
// so the order of points must stay as it was when the arcs were made.
struct Layout
{
    std::vector<std::pair<float, float>> points;
    std::vector<float> sizes;
    std::vector<std::pair<int, int>> arcs;
    std::vector<std::pair<int, int>> pairs;
};

const Layout& layout()
{
    // Built on the first call only, which falls outside the timed loops, so both benchmarks search
    // one and the same layout.
    static const Layout made = [] {
        Layout l;
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> jitter(-4.0f, 4.0f);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        // Cells are 640 / 40 = 16 wide and 640 / 25 = 25.6 deep. A jitter of at most 4 either way
        // leaves column neighbours at least 8 apart in x, so no two beacons fall together.
        const float dx = SIDE / COLUMNS;
        const float dy = SIDE / ROWS;
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column)
            {
                l.points.emplace_back((static_cast<float>(column) + 0.5f) * dx + jitter(random),
                                      (static_cast<float>(row) + 0.5f) * dy + jitter(random));
                l.sizes.push_back(size(random));
            }
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column)
            {
                // Joining only towards higher columns and rows lists each arc once, and the bounds
                // tests stop at the last column and row. That gives 39 * 25 + 40 * 24 + 39 * 24 =
                // 2,871 arcs.
                const int at = row * COLUMNS + column;
                if (column + 1 < COLUMNS)
                    l.arcs.emplace_back(at, at + 1);
                if (row + 1 < ROWS)
                    l.arcs.emplace_back(at, at + COLUMNS);
                if (column + 1 < COLUMNS && row + 1 < ROWS)
                    l.arcs.emplace_back(at, at + COLUMNS + 1);
            }
        std::uniform_int_distribution<int> pick(0, COLUMNS * ROWS - 1);
        // The corner pair takes the first of the 64 places, so 63 random pairs follow. A random
        // pair may have equal ends or repeat an earlier one.
        l.pairs.emplace_back(0, COLUMNS * ROWS - 1);
        while (static_cast<int>(l.pairs.size()) < PAIRS)
            l.pairs.emplace_back(pick(random), pick(random));
        return l;
    }();
    return made;
}

// Every 1 clearance: arcs narrower than it carry the penalty in both searches.
constexpr float CLEARANCE = 1.0f;

void BM_NavRouteSearch(benchmark::State& state)
{
    NavManager space(new FuzzFlatTerrain, new FuzzRaces, 10.0f, false);
    NavBeaconGraph& graph = space.impl().groundGraph();
    const Layout& l = layout();
    // Filled in the order of points, so that the layout's indices find the right beacon for the
    // arcs and the searches below.
    std::vector<NavBeacon*> beacons;
    for (std::size_t i = 0; i < l.points.size(); ++i)
        beacons.push_back(graph.addBeacon(MexPoint2d(l.points[i].first, l.points[i].second), l.sizes[i]));
    for (const auto& [a, b] : l.arcs)
        graph.addArc(beacons[static_cast<std::size_t>(a)], beacons[static_cast<std::size_t>(b)]);

    std::uint64_t expansions = 0;
    std::size_t pathBeacons = 0;
    for (auto _ : state)
        for (const auto& [from, to] : l.pairs)
        {
            // The search object is made anew for each pair inside the timed loop, so its setup is
            // measured too, as the plain search is measured with the refilling of its arrays.
            NavRouteSearch search(&graph, beacons[static_cast<std::size_t>(from)],
                                  beacons[static_cast<std::size_t>(to)], CLEARANCE);
            search.run(1.0e9);
            expansions += search.lastExpansions();
            pathBeacons += search.path().size();
            benchmark::DoNotOptimize(search.path().data());
        }
    // Thousandths of the expansions per second: expansions per millisecond.
    state.counters["expansions_per_ms"] =
        benchmark::Counter(static_cast<double>(expansions) / 1000.0, benchmark::Counter::kIsRate);
    state.counters["expansions_per_search"] =
        static_cast<double>(expansions) / static_cast<double>(state.iterations() * PAIRS);
    state.counters["path_beacons"] = static_cast<double>(pathBeacons) / static_cast<double>(state.iterations() * PAIRS);
}
BENCHMARK(BM_NavRouteSearch)->Unit(benchmark::kMillisecond);

// The anchor: A* with a binary heap of (f, beacon) and lazy deletion.
struct PlainGraph
{
    struct Edge
    {
        int to;
        float cost;
    };
    std::vector<std::pair<float, float>> points;
    std::vector<std::vector<Edge>> edges;

    // Serves both as the base cost of an edge and as the estimate to the goal. With a penalty of
    // zero or more no edge costs less than its straight length, so the estimate does not exceed
    // the true remaining cost.
    float distance(int a, int b) const
    {
        const float dx = points[static_cast<std::size_t>(a)].first - points[static_cast<std::size_t>(b)].first;
        const float dy = points[static_cast<std::size_t>(a)].second - points[static_cast<std::size_t>(b)].second;
        return std::sqrt(dx * dx + dy * dy);
    }
};

// Returns the number of expansions and leaves the route in path, from the goal back to the start.
// The work arrays belong to the caller so that repeated searches reuse their memory. If the goal
// is not reached, its parent stays -1 and path holds the goal alone.
std::uint64_t plainAStar(const PlainGraph& graph, int start, int goal, std::vector<float>& g, std::vector<int>& parent,
                         std::vector<char>& closed, std::vector<int>& path)
{
    const std::size_t n = graph.points.size();
    g.assign(n, INFINITY);
    parent.assign(n, -1);
    closed.assign(n, 0);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    g[static_cast<std::size_t>(start)] = 0.0f;
    open.emplace(graph.distance(start, goal), start);
    std::uint64_t expansions = 0;
    while (!open.empty())
    {
        const int at = open.top().second;
        open.pop();
        // A beacon is pushed again whenever its cost falls, and its older entries stay in the
        // heap. Pushed at 30 and then at 25, it is expanded at 25, and the entry at 30 is dropped
        // here uncounted.
        if (closed[static_cast<std::size_t>(at)])
            continue;
        closed[static_cast<std::size_t>(at)] = 1;
        ++expansions;
        // The goal has been counted by now, so a search whose start is its goal returns 1.
        if (at == goal)
            break;
        for (const PlainGraph::Edge& edge : graph.edges[static_cast<std::size_t>(at)])
        {
            const float cost = g[static_cast<std::size_t>(at)] + edge.cost;
            if (cost < g[static_cast<std::size_t>(edge.to)])
            {
                g[static_cast<std::size_t>(edge.to)] = cost;
                parent[static_cast<std::size_t>(edge.to)] = at;
                open.emplace(cost + graph.distance(edge.to, goal), edge.to);
            }
        }
    }
    path.clear();
    for (int at = goal; at != -1; at = parent[static_cast<std::size_t>(at)])
        path.push_back(at);
    return expansions;
}

void BM_PlainAStar(benchmark::State& state)
{
    const Layout& l = layout();
    PlainGraph graph;
    graph.points = l.points;
    graph.edges.resize(l.points.size());
    for (const auto& [a, b] : l.arcs)
    {
        float cost = graph.distance(a, b);
        // The narrower end decides: sizes 0.8 and 2.0 give 0.8, below the clearance of 1, so the
        // arc pays the penalty.
        if (std::min(l.sizes[static_cast<std::size_t>(a)], l.sizes[static_cast<std::size_t>(b)]) < CLEARANCE)
            cost += NavRouteSearch::penalty;
        // Arcs can be walked both ways, but edges lists only those leaving a beacon, so each arc
        // is stored at both ends.
        graph.edges[static_cast<std::size_t>(a)].push_back({b, cost});
        graph.edges[static_cast<std::size_t>(b)].push_back({a, cost});
    }
    std::vector<float> g;
    std::vector<int> parent;
    std::vector<char> closed;
    std::vector<int> path;
    std::uint64_t expansions = 0;
    std::size_t pathBeacons = 0;
    for (auto _ : state)
        for (const auto& [from, to] : l.pairs)
        {
            expansions += plainAStar(graph, from, to, g, parent, closed, path);
            pathBeacons += path.size();
            benchmark::DoNotOptimize(path.data());
        }
    state.counters["expansions_per_ms"] =
        benchmark::Counter(static_cast<double>(expansions) / 1000.0, benchmark::Counter::kIsRate);
    state.counters["expansions_per_search"] =
        static_cast<double>(expansions) / static_cast<double>(state.iterations() * PAIRS);
    state.counters["path_beacons"] = static_cast<double>(pathBeacons) / static_cast<double>(state.iterations() * PAIRS);
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
