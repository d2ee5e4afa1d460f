#pragma once
// Orders triangles for a small first-in-first-out cache of transformed vertices: each step takes
// the first remaining triangle with the most corners in the cache (the first triangle when none
// has any), and its corners not yet cached enter the cache, the oldest leaving.

#include "containers/vector.hpp"

#include <cstddef>
#include <cstdint>

// The cache size: "Render"/"Vertex Cache Size" of the developer environment (default 16), read
// once per run.
std::size_t renVertexCacheSize();

// indices holds whole triangles, three corners each; the result holds the same triangles, each
// with its corners in their original order.
ctl_vector<std::uint16_t> renOrderForVertexCache(const ctl_vector<std::uint16_t>& indices, std::size_t cacheSize);
