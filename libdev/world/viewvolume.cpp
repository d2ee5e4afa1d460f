/*
 * Decides whether spheres, entities and four-cornered polygons can be seen by a camera, working in
 * camera space where x is depth. The base class holds the tests common to both projections and
 * asks the derived classes for plane distances, edges, and sphere and box tests. rebuild() must
 * run before the tests and again when the camera's distances or view size change, whereas the
 * camera's position is read afresh at each test. seesPolygon() first classifies the corners, then
 * tries the volume's edges if that settles nothing, and the two steps share the polygon stored in
 * the object.
 */
#include "world/viewvolume.hpp"

#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"

#include <cmath>

W4dViewVolume::~W4dViewVolume() = default;

W4dEntity* W4dViewVolume::buildDisplay(const char*)
{
    return nullptr;
}

void W4dViewVolume::rebuild()
{
    const RenCamera& camera = pCamera_->pRenCamera();
    // The distances come first because rebuildPlanes() may place corners with them.
    hither_ = float(camera.nearDistance());
    yon_ = float(camera.farDistance());
    rebuildPlanes();
    // Switching the display on or off takes effect only here. If buildDisplay() returns null,
    // pDisplay_ stays null and the next rebuild asks again.
    if (displayOn_ && !pDisplay_)
        pDisplay_ = buildDisplay("camera_a.tga");
    else if (!displayOn_ && pDisplay_)
    {
        delete pDisplay_;
        pDisplay_ = nullptr;
    }
}

bool W4dViewVolume::pointTest(const MexPoint3d& point, int ignoredPlane) const
{
    // A positive distance means outside, so a point exactly on a plane counts as inside.
    for (int plane = 0; plane < N_PLANES; ++plane)
        if (plane != ignoredPlane && planeDistance(plane, point) > 0.0f)
            return false;
    return true;
}

int W4dViewVolume::entityTest(const W4dEntity& entity, bool precise) const
{
    const RenBoundingVolume* pVolume = nullptr;
    // A composite is judged by its own bounding volume, even when it also has a physical object.
    // An entity with neither has nothing to test and is reported as outside.
    if (entity.isComposite())
        pVolume = &entity.boundingVolume();
    else if (entity.hasPhysicalObject())
        pVolume = &entity.physicalObject()->boundingVolume();
    if (!pVolume)
        return OUTSIDE;
    const MexTransform3d& global = entity.globalTransform();
    const MexTransform3d& camera = pCamera_->globalTransform();
    MexPoint3d centre = pVolume->sphere().centre();
    global.transform(centre);
    camera.transformInverse(centre);
    // Only the centre is transformed; the radius is used as stored, so the result relies on both
    // transforms keeping lengths.
    const SphereResult result = sphereTest(centre, pVolume->sphere().radius());
    // The box is tried only where the sphere leaves doubt. It can turn a crossing into outside,
    // but never into wholly inside, because boxTest() returns 0 or 1.
    if (result != CROSSING || !precise)
        return result;
    const MexPoint3d& low = pVolume->box().minCorner();
    const MexPoint3d& high = pVolume->box().maxCorner();
    MexPoint3d corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // The three bits of i choose low or high for x, y and z: i = 5 is binary 101 and gives
        // high x, low y, high z.
        corners[i].set(i & 1 ? high.x() : low.x(), i & 2 ? high.y() : low.y(), i & 4 ? high.z() : low.z());
        global.transform(corners[i]);
        camera.transformInverse(corners[i]);
    }
    return boxTest(corners);
}

// Fills polygon_, distances_ and inside_ as it goes. An early SEEN leaves the later corners as
// they were before the call, so edgesCrossPolygon() should follow only a result reached after all
// four were stored, as UNDECIDED is.
W4dViewVolume::Classification W4dViewVolume::classifyPolygon(const MexPoint3d vertices[4])
{
    for (int v = 0; v < 4; ++v)
    {
        polygon_[v] = vertices[v];
        bool all = true;
        for (int plane = 0; plane < N_PLANES; ++plane)
        {
            distances_[v][plane] = planeDistance(plane, vertices[v]);
            inside_[v][plane] = distances_[v][plane] <= 0.0f;
            all = all && inside_[v][plane];
        }
        if (all)
            return SEEN;
    }
    // Four corners outside the same plane put the whole polygon outside it. Corners outside
    // different planes prove nothing, since the polygon may still span the volume.
    for (int plane = 0; plane < N_PLANES; ++plane)
        if (!inside_[0][plane] && !inside_[1][plane] && !inside_[2][plane] && !inside_[3][plane])
            return NOT_SEEN;
    for (int v = 0; v < 4; ++v)
    {
        const int w = (v + 1) % 4;
        for (int plane = 0; plane < N_PLANES; ++plane)
        {
            if (inside_[v][plane] == inside_[w][plane])
                continue;
            const float dv = distances_[v][plane];
            const float dw = distances_[w][plane];
            // The two ends lie on different sides, one distance above 0 and the other not, so the
            // divisor cannot be 0. Distances of -2 and 6 give f = -2 / -8 = 0.25, a quarter of the
            // way from v to w.
            const float f = dv / (dv - dw);
            const MexPoint3d& a = polygon_[v];
            const MexPoint3d& b = polygon_[w];
            const MexPoint3d crossing(a.x() + (b.x() - a.x()) * f, a.y() + (b.y() - a.y()) * f,
                                      a.z() + (b.z() - a.z()) * f);
            // The crossing lies on this plane by construction, and rounding could put it just
            // outside, so only the other planes are tested.
            if (pointTest(crossing, plane))
                return SEEN;
        }
    }
    // No corner is inside and no polygon edge enters, yet the polygon may be large enough to
    // surround the volume's cross-section.
    return UNDECIDED;
}

bool W4dViewVolume::edgesCrossPolygon() const
{
    const MexPoint3d& v0 = polygon_[0];
    MexVec3 normal;
    MexVec3::crossProduct(MexVec3(v0, polygon_[1]), MexVec3(v0, polygon_[2]), normal);
    // If the first three corners lie on one line there is no plane to intersect, and the polygon
    // counts as not crossed.
    if (normal.length() <= 0.0f)
        return false;
    normal.normalise();
    MexVec3 inward[4];
    // The normal crossed with an edge points into the polygon. Reversing the corner order flips
    // both the normal and the edges, so either winding works, but the polygon must be flat and
    // convex. Only the signs are used, so these vectors need no unit length.
    for (int v = 0; v < 4; ++v)
        MexVec3::crossProduct(normal, MexVec3(polygon_[v], polygon_[(v + 1) % 4]), inward[v]);
    auto inPolygon = [&](const MexPoint3d& p) {
        for (int v = 0; v < 4; ++v)
            if (MexVec3(polygon_[v], p).dotProduct(inward[v]) < 0.0f)
                return false;
        return true;
    };
    for (int i = 0; i < 8; ++i)
    {
        MexPoint3d start;
        MexVec3 direction;
        float length = 0.0f;
        edge(i, &start, &direction, &length);
        const float distance = MexVec3(v0, start).dotProduct(normal);
        // The edge starts practically on the polygon's plane, so its start is itself the crossing
        // point and no division is needed.
        if (std::fabs(distance) < 0.0001f)
        {
            if (inPolygon(start))
                return true;
            continue;
        }
        const float along = normal.dotProduct(direction);
        // An edge parallel to the plane never reaches it, and dividing by such a small value would
        // give a useless t.
        if (std::fabs(along) <= 0.0001f)
            continue;
        // The direction has unit length, so t is a distance along the edge. A start 6 above the
        // plane with along = -0.5 gives t = 12, which counts only if the edge is at least 12 long.
        const float t = -distance / along;
        if (t < 0.0f || t > length)
            continue;
        const MexPoint3d p(start.x() + direction.x() * t, start.y() + direction.y() * t,
                           start.z() + direction.z() * t);
        if (inPolygon(p))
            return true;
    }
    return false;
}

bool W4dViewVolume::seesPolygon(const MexPoint3d worldCorners[4])
{
    const MexTransform3d& camera = pCamera_->globalTransform();
    MexPoint3d corners[4];
    for (int i = 0; i < 4; ++i)
    {
        // The corners are copied before being moved to camera space, so the caller's array keeps
        // its world coordinates.
        corners[i] = worldCorners[i];
        camera.transformInverse(corners[i]);
    }
    switch (classifyPolygon(corners))
    {
    case SEEN:
        return true;
    case NOT_SEEN:
        return false;
    case UNDECIDED:
        break;
    }
    return edgesCrossPolygon();
}

// Perspective

void W4dPerspectiveViewVolume::rebuildPlanes()
{
    const RenCamera& camera = pCamera_->pRenCamera();
    double v = 0.0;
    double h = 0.0;
    if (camera.isPerspective())
    {
        const auto& perspective = static_cast<const RenPerspectiveCamera&>(camera);
        v = perspective.verticalFieldOfView().asScalar();
        h = perspective.horizontalFieldOfView().asScalar();
    }
    // Half the field of view gives the half extent per unit of depth. A horizontal view of 90
    // degrees gives ty = 1, so at depth 500 the corners lie at y = 500 and -500. If the camera is
    // not a perspective one, both angles stay 0 and the volume shrinks to a line along x.
    const float ty = float(std::tan(h / 2.0));
    const float tz = float(std::tan(v / 2.0));
    // Corners around the rectangle: (+y, +z), (-y, +z), (-y, -z), (+y, -z).
    static const float sy[4] = {1, -1, -1, 1};
    static const float sz[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i)
    {
        near_[i].set(hither_, hither_ * ty * sy[i], hither_ * tz * sz[i]);
        far_[i].set(yon_, yon_ * ty * sy[i], yon_ * tz * sz[i]);
        edges_[i] = MexVec3(MexPoint3d(0, 0, 0), far_[i]);
        // Read before the edge is normalised. One value serves all four edges because the far
        // corners are equally distant from the eye.
        edgeLength_ = edges_[i].length();
        edges_[i].normalise();
    }
    // Outward side normals: +y, -y, +z, -z.
    normals_[0] = MexVec3(-ty, 1, 0);
    normals_[1] = MexVec3(-ty, -1, 0);
    normals_[2] = MexVec3(-tz, 0, 1);
    normals_[3] = MexVec3(-tz, 0, -1);
    // Unit normals make the dot products true distances, which sphereTest() compares with a
    // radius.
    for (MexVec3& n : normals_)
        n.normalise();
}

// The side planes pass through the eye, which is the origin, so a dot product alone gives the
// distance. Plane 4 lies at x = 0, not at hither_, so polygons closer than the near distance can
// still count as seen.
float W4dPerspectiveViewVolume::planeDistance(int plane, const MexPoint3d& p) const
{
    if (plane < 4)
        return normals_[plane].dotProduct(MexVec3(p.x(), p.y(), p.z()));
    if (plane == 4)
        return -p.x();
    return p.x() - yon_;
}

// Edges 0 to 3 run from the eye to the far corners, and 4 to 7 go round the far rectangle; the
// remainder closes the ring, so edge 7 joins corner 3 to corner 0.
void W4dPerspectiveViewVolume::edge(int i, MexPoint3d* pStart, MexVec3* pDirection, float* pLength) const
{
    if (i < 4)
    {
        pStart->set(0, 0, 0);
        *pDirection = edges_[i];
        *pLength = edgeLength_;
        return;
    }
    const MexPoint3d& a = far_[i - 4];
    const MexPoint3d& b = far_[(i - 3) % 4];
    *pStart = a;
    *pDirection = MexVec3(a, b);
    *pLength = pDirection->length();
    pDirection->normalise();
}

// With radius 2, a side distance of 3 is outside, -1 crosses, and -3 is inside that plane. A
// sphere beside a corner of the volume can miss it and still be reported as crossing, which errs
// towards drawing.
W4dViewVolume::SphereResult W4dPerspectiveViewVolume::sphereTest(const MexPoint3d& c, float r) const
{
    if (c.x() + r < hither_ || c.x() - r > yon_)
        return OUTSIDE;
    bool inside = c.x() - r > hither_ && c.x() + r < yon_;
    const MexVec3 v(c.x(), c.y(), c.z());
    for (const MexVec3& n : normals_)
    {
        const float d = n.dotProduct(v);
        if (d > r)
            return OUTSIDE;
        inside = inside && d < -r;
    }
    return inside ? INSIDE : CROSSING;
}

// Rejects the box only if all eight corners lie beyond the same plane. A box outside for a mixture
// of reasons still gives 1, so the answer means possibly visible.
int W4dPerspectiveViewVolume::boxTest(const MexPoint3d corners[8]) const
{
    for (const MexVec3& n : normals_)
    {
        bool allOut = true;
        for (int i = 0; i < 8 && allOut; ++i)
            allOut = n.dotProduct(MexVec3(corners[i].x(), corners[i].y(), corners[i].z())) > 0.0f;
        if (allOut)
            return 0;
    }
    bool beyond = true;
    bool before = true;
    for (int i = 0; i < 8; ++i)
    {
        beyond = beyond && corners[i].x() >= yon_;
        before = before && corners[i].x() <= hither_;
    }
    return beyond || before ? 0 : 1;
}

// Orthographic

void W4dOrthographicViewVolume::rebuildPlanes()
{
    // With a perspective camera the extents keep their earlier values, 0 if none were ever set.
    const RenCamera& camera = pCamera_->pRenCamera();
    if (!camera.isPerspective())
    {
        const auto& ortho = static_cast<const RenOrthographicCamera&>(camera);
        halfWidth_ = float(ortho.viewWidth());
        halfHeight_ = float(ortho.viewHeight());
    }
}

// The planes are parallel to the axes, so no normals are needed. With halfWidth_ 10 and y = 12,
// plane 0 gives 2, outside, and plane 1 gives -22, inside.
float W4dOrthographicViewVolume::planeDistance(int plane, const MexPoint3d& p) const
{
    switch (plane)
    {
    case 0:
        return p.y() - halfWidth_;
    case 1:
        return -p.y() - halfWidth_;
    case 2:
        return p.z() - halfHeight_;
    case 3:
        return -p.z() - halfHeight_;
    case 4:
        return -p.x();
    default:
        return p.x() - yon_;
    }
}

void W4dOrthographicViewVolume::edge(int i, MexPoint3d* pStart, MexVec3* pDirection, float* pLength) const
{
    static const float sy[4] = {1, -1, -1, 1};
    static const float sz[4] = {1, 1, -1, -1};
    // The side edges are parallel and start at x = 0, the same front plane as in planeDistance(),
    // so each is yon_ long.
    if (i < 4)
    {
        pStart->set(0, halfWidth_ * sy[i], halfHeight_ * sz[i]);
        pDirection->set(1, 0, 0);
        *pLength = yon_;
        return;
    }
    const int a = i - 4;
    const int b = (i - 3) % 4;
    pStart->set(yon_, halfWidth_ * sy[a], halfHeight_ * sz[a]);
    *pDirection = MexVec3(0, halfWidth_ * (sy[b] - sy[a]), halfHeight_ * (sz[b] - sz[a]));
    *pLength = pDirection->length();
    pDirection->normalise();
}

W4dViewVolume::SphereResult W4dOrthographicViewVolume::sphereTest(const MexPoint3d& c, float r) const
{
    if (c.x() + r < hither_ || c.x() - r > yon_ || std::fabs(c.y()) - r > halfWidth_ ||
        std::fabs(c.z()) - r > halfHeight_)
        return OUTSIDE;
    // The absolute value tests both opposite sides at once. With halfWidth_ 10, y = -11 and radius
    // 2, 11 - 2 is not above 10 and 11 + 2 is not below it, so the sphere crosses.
    const bool inside = c.x() - r > hither_ && c.x() + r < yon_ && std::fabs(c.y()) + r < halfWidth_ &&
                        std::fabs(c.z()) + r < halfHeight_;
    return inside ? INSIDE : CROSSING;
}

// A precise entity test therefore gains nothing here: a crossing sphere stays a crossing.
int W4dOrthographicViewVolume::boxTest(const MexPoint3d[8]) const
{
    return 1;
}

W4dEntity* W4dOrthographicViewVolume::buildDisplay(const char*)
{
    return nullptr;
}
