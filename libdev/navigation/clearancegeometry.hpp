#pragma once
// The geometric questions every obstacle answers for a moving disc: how far it may sweep before
// touching, the tangents that graze it, how far along a ray it is left behind, and the outline
// that rings it. Discs, barriers (segments, given by their ends, unit direction and length) and
// convex polygons wound counter-clockwise (interior on the left of every edge). Directions are
// unit vectors; tolerances are MexEpsilon unless a value is given.

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

class MexPolygon2d;
class MexConvexPolygon2d;

// A disc of radius r moving from o along d for length L against the disc (c, s): the travel to
// first contact. Moving away from a disc that it overlaps is never a hit.
bool sweepDiscAgainstDisc(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPoint2d& c, float s,
                          float& distance);

// The same against the segment a-b (unit direction u, length S). A disc that already overlaps it
// hits at 0 only when it heads for the segment's line from its side.
bool sweepDiscAgainstSegment(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPoint2d& a,
                             const MexPoint2d& b, const MexVec2& u, float S, float& distance);

// The same against a convex polygon. Uses process-wide scratch: not re-entrant, one thread only.
bool sweepDiscAgainstPolygon(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPolygon2d& polygon,
                             float& distance);

// Tangent directions and lengths from p to the disc (c, R); returns the depth of p inside (0 outside).
float tangentsToDisc(const MexPoint2d& p, float R, const MexPoint2d& c, MexVec2& direction1, float& length1,
                     MexVec2& direction2, float& length2);

// The same for the capsule of radius r around the segment a-b.
float tangentsToSegment(const MexPoint2d& p, float r, const MexPoint2d& a, const MexPoint2d& b, const MexVec2& u,
                        float S, MexVec2& direction1, float& length1, MexVec2& direction2, float& length2);

// The same for the polygon grown by r.
float tangentsToPolygon(const MexPoint2d& p, float r, const MexConvexPolygon2d& polygon, MexVec2& direction1,
                        float& length1, MexVec2& direction2, float& length2);

// The travel along d after which a disc of radius r at p is clear of the disc (c, s).
bool exitDistanceFromDisc(const MexPoint2d& p, float r, const MexVec2& d, const MexPoint2d& c, float s,
                          float& distance);

// The same against the polygon grown by r: the last crossing of its boundary.
bool exitDistanceFromPolygon(const MexPoint2d& p, const MexVec2& d, float r, const MexPolygon2d& polygon,
                             float& distance);

// The ray o + t·d, 0 ≤ t ≤ L, against the segment a + s·u, 0 ≤ s ≤ S; t on a hit. Parallel: no hit.
bool raySegmentIntersection(const MexPoint2d& o, const MexVec2& d, float L, const MexPoint2d& a, const MexVec2& u,
                            float S, float& t);

// The ray from o along d against the rectangle around the segment a-b grown by r: the nearest side.
bool sweepDiscAgainstRectangle(const MexPoint2d& o, const MexVec2& d, float r, const MexPoint2d& a,
                               const MexPoint2d& b, float& distance);

// Whether p lies within r of the segment a + s·u, 0 ≤ s ≤ S (rounded ends).
bool segmentPassesNearPoint(const MexPoint2d& a, const MexVec2& u, float S, const MexPoint2d& p, float r);

// Outlines appended to out, counter-clockwise. circleOutline needs outer > inner.
void circleOutline(const MexPoint2d& c, float r, float inner, float outer, ctl_vector<MexPoint2d>& out);
void polygonOutline(const MexPolygon2d& polygon, float margin, ctl_vector<MexPoint2d>& out);
void barrierOutline(const MexPoint2d& a, const MexPoint2d& b, float margin, ctl_vector<MexPoint2d>& out);

// The perimeter-weighted centre of the outline.
MexPoint2d outlineCentre(const MexPolygon2d& polygon);

// Squared distance from p to the segment a + s·u, 0 ≤ s ≤ S.
float sqrDistanceToSegment(const MexPoint2d& p, const MexPoint2d& a, const MexVec2& u, float S);
