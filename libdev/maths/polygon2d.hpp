#pragma once
// A polygon in the ground plane, wound so that every turn is positive ((r - q) × (s - q) > 0,
// clockwise from above in the default convention): the inside of an edge from q along the unit
// direction d is where d × (p - q) > 0. Edge i runs from vertex i to vertex i + 1, the last one
// back to vertex 0. The tests use MexEpsilon and the codes of mexClassifySign.

#include <cstddef>
#include <iosfwd>

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

class MexAlignedBox2d;

class MexPolygon2d
{
public:
    // No cache, caching off.
    explicit MexPolygon2d(std::size_t nVertices);
    virtual ~MexPolygon2d();

    MexPolygon2d(const MexPolygon2d&) = delete;
    MexPolygon2d& operator=(const MexPolygon2d&) = delete;

    virtual const MexPoint2d& vertex(std::size_t i) const = 0;
    std::size_t nVertices() const { return nVertices_; }

    static const char* perClassName() { return "MexPolygon2d"; }
    virtual const char* perMostDerivedClassName() const { return "MexPolygon2d"; }
    virtual const void* perMostDerivedAddress() const { return this; }

    // Switching caching off deletes the cache; while it is off, operations that build the cache
    // for their own use delete it again before they return.
    void isCachingData(bool on);
    bool isCachingData() const { return isCachingData_; }
    // (Re)fills the edge lengths, creating the cache when absent.
    void computeCachedData() const;
    // The edge lengths, built when absent.
    const ctl_vector<float>& cachedData() const;

    void unitEdgeVectors(ctl_vector<MexVec2>& out) const;
    // The smallest box holding every vertex (flag clear).
    void boundary(MexAlignedBox2d& out) const;
    // A point within MexEpsilon outside an edge still counts as inside.
    bool contains(const MexPoint2d& p) const;
    // Whether the segment a-b meets the polygon: thorough tests it edge by edge (a segment wholly
    // inside counts), otherwise one pass over the vertices.
    bool intersects(const MexPoint2d& a, const MexPoint2d& b, bool thorough) const;
    // The squared distance to the boundary; 0 strictly inside.
    float sqrDistance(const MexPoint2d& p) const;
    // False when p lies outside an edge's line; otherwise out = its distance from the nearest line.
    bool insideDistance(const MexPoint2d& p, float& out) const;

protected:
    // The length of edge i: from the cache when present.
    float edgeLength(std::size_t i) const;
    const MexPoint2d& nextVertex(std::size_t i) const { return vertex(i + 1 == nVertices_ ? 0 : i + 1); }
    // Deletes the cache when caching is off.
    void dropUncachedData() const;

private:
    bool thoroughIntersects(const MexPoint2d& a, const MexPoint2d& b) const;
    bool onePassIntersects(const MexPoint2d& a, const MexPoint2d& b) const;

    std::size_t nVertices_;
    mutable ctl_vector<float>* pCachedData_ = nullptr;
    bool isCachingData_ = false;
};

// "2D poly: " address, each vertex, a line end.
std::ostream& operator<<(std::ostream& o, const MexPolygon2d& polygon);

// 0 when p lies more than MexEpsilon·h outside the line from a to b (where (b - a) × (p - a) is
// negative), 1 inside, 2 on it; 0 when a and b (nearly) coincide.
int mexSideOfLine(const MexPoint2d& a, const MexPoint2d& b, const MexPoint2d& p);

// One edge (from start along the unit direction d for length) against the segment a-b. code gets
// the side code both ends share, or 3 when they differ. Mode 1 widens the edge by MexEpsilon at
// both ends and accepts ends on its line; other modes narrow it and do not.
bool mexEdgeIntersectsSegment(const MexPoint2d& start, const MexVec2& d, float length, const MexPoint2d& a,
                              const MexPoint2d& b, int& code, int mode);
