/*
 * Reorders a triangle list greedily while simulating the vertex cache. Each output triangle may
 * scan the whole input, so the time can grow with the square of the triangle count.
 */
#include "render/vertexcacheorder.hpp"

#include "base/environment.hpp"

#include <algorithm>
#include <vector>

std::size_t renVertexCacheSize()
{
    // A negative setting becomes 0, which turns the simulated cache off and keeps the input order.
    static const std::size_t size = static_cast<std::size_t>(
        std::max<std::int32_t>(0, BaseEnvironment::instance().intValue("Render", "Vertex Cache Size", 16)));
    return size;
}

ctl_vector<std::uint16_t> renOrderForVertexCache(const ctl_vector<std::uint16_t>& indices, std::size_t cacheSize)
{
    const std::size_t nTriangles = indices.size() / 3;
    ctl_vector<std::uint16_t> ordered;
    ordered.reserve(nTriangles * 3);
    std::vector<bool> taken(nTriangles, false);
    // Newest first.
    std::vector<std::uint16_t> cache;
    cache.reserve(cacheSize + 1);
    auto cached = [&cache](std::uint16_t index) { return std::find(cache.begin(), cache.end(), index) != cache.end(); };

    for (std::size_t emitted = 0; emitted < nTriangles; ++emitted)
    {
        std::size_t best = nTriangles;
        // Starting below zero lets a triangle without hits be chosen, so best is a valid index
        // after the scan.
        int bestHits = -1;
        // Three hits cannot be beaten, so the scan stops there.
        for (std::size_t t = 0; t < nTriangles && bestHits < 3; ++t)
        {
            if (taken[t])
                continue;
            const int hits =
                int(cached(indices[3 * t])) + int(cached(indices[3 * t + 1])) + int(cached(indices[3 * t + 2]));
            if (hits > bestHits)
            {
                best = t;
                bestHits = hits;
            }
        }
        taken[best] = true;
        for (std::size_t corner = 0; corner < 3; ++corner)
        {
            const std::uint16_t index = indices[3 * best + corner];
            ordered.push_back(index);
            // A hit does not move its entry forward: age counts from insertion, not from last use.
            if (cacheSize != 0 && !cached(index))
            {
                cache.insert(cache.begin(), index);
                if (cache.size() > cacheSize)
                    cache.pop_back();
            }
        }
    }
    return ordered;
}
