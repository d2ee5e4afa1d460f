#pragma once
// A 3D segment from A to B of length L against three vertical volumes standing between bottom
// and top: a cylinder, a convex prism and a wall. Entry and exit are distances from A along the
// segment, 0 to L. The height band is tested first, before any square root.

class MexPoint2d;
class MexPoint3d;
class MexPolygon2d;

bool segmentThroughCylinder(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPoint2d& centre, float radius,
                            float bottom, float top, float& entry, float& exit);

// The polygon is convex.
bool segmentThroughPrism(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPolygon2d& polygon, float bottom,
                         float top, float& entry, float& exit);

// A vertical segment never meets a wall; entry and exit are the one crossing.
bool segmentThroughWall(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPoint2d& wallStart,
                        const MexPoint2d& wallEnd, float wallLength, float bottom, float top, float& entry,
                        float& exit);
