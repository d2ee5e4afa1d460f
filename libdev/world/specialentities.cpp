/*
 * Implements entities with meshes built in code, a clipping rectangle that can be picked, and some
 * entities that store little beyond their base. A W4dCustom pairs its list of meshes with the LOD
 * table of its mesh object, and the two display makers fill its mesh 0 with a closed solid. A
 * W4dClipper keeps its state in ClipData: picking uses a cached transform that faces the camera,
 * while beginClip projects the rectangle to the screen and registers it until endClip.
 */
#include "world/specialentities.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/polygon2d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "render/camera.hpp"
#include "render/cliprectangle.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/viewportstate.hpp"
#include "world/camera.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/scene.hpp"

#include <algorithm>
#include <cmath>

// Custom

namespace
{
W4dMeshLODTable* tableOf(W4dEntity& entity)
{
    // The cast relies on the physical object being a W4dMeshObject, the kind the W4dCustom
    // constructor installs.
    auto* pObject = static_cast<W4dMeshObject*>(entity.physicalObject());
    return pObject ? pObject->lodTable().get() : nullptr;
}
} // namespace

W4dCustom::W4dCustom(W4dEntity* pParent, const MexTransform3d& localTransform, bool notSolid, float switchDistance)
    : W4dEntity(pParent, localTransform)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    meshes_.setPendingReserve(2);
    meshes_.push_back(mesh.operator->());
    W4dMeshObject::LODTablePtr table(new W4dMeshLODTable(new RenFixedMeshInstance(mesh), switchDistance));
    // A plain pointer for later level changes; the counted pointer given to the mesh object keeps
    // the table alive.
    pLODTable_ = table.get();
    auto* pObject = new W4dMeshObject(table);
    pObject->notSolid(notSolid ? 1 : 0);
    physicalObject(pObject);
}

// The base is built first, so tableOf can look up the table of this entity's own physical object
// instead of taking the source's pointer.
W4dCustom::W4dCustom(const W4dCustom& source, W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dEntity(source, pParent, localTransform), meshes_(source.meshes_), pLODTable_(tableOf(*this))
{
}

W4dCustom::W4dCustom(PerConstructor constructor) : W4dEntity(constructor) {}

W4dCustom::~W4dCustom() = default;

RenMesh& W4dCustom::mesh(std::uint32_t index)
{
    return *meshes_[index];
}

// Puts a new, empty mesh in the slot and gives the LOD table an instance of that same mesh, so
// geometry added through the returned reference belongs to that level. A reference obtained
// earlier for the index still means the old mesh.
RenMesh& W4dCustom::mesh(std::uint32_t index, float switchDistance)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    meshes_[index] = mesh.operator->();
    pLODTable_->level(index, new RenFixedMeshInstance(mesh), switchDistance);
    return *meshes_[index];
}

void perWrite(PerOstream& out, const W4dCustom& custom)
{
    // Only the base part is stored; meshes_ and pLODTable_ are not written here.
    out << static_cast<const W4dEntity&>(custom);
}

void perRead(PerIstream& in, W4dCustom& custom)
{
    in >> static_cast<W4dEntity&>(custom);
}

// Builds a closed ten-sided cylinder standing on baseCentre, not solid, from 46 vertices (two
// centres and eleven rings of four) and 40 triangles.
W4dCustom* w4dMakeCircleDisplay(W4dEntity* pParent, const MexPoint3d& baseCentre, float height, float radius,
                                const RenColour& colour)
{
    auto* pCustom = new W4dCustom(pParent, MexTransform3d(), true, 10000.0f);
    RenMesh& mesh = pCustom->mesh(0);
    const RenMaterial material(colour);
    const MexPoint2d uv(0, 0);
    const float cx = baseCentre.x();
    const float cy = baseCentre.y();
    const float bottom = baseCentre.z();
    const float top = bottom + height;
    const MexVec3 up(0, 0, 1);
    const MexVec3 down(0, 0, -1);
    const RenMeshVertex topCentre = mesh.addVertex(MexPoint3d(cx, cy, top), up, uv);
    const RenMeshVertex bottomCentre = mesh.addVertex(MexPoint3d(cx, cy, bottom), down, uv);
    // A vertex carries a single normal, so each rim point is added four times: top cap, upper
    // wall, lower wall and bottom cap, in that index order.
    const auto ring = [&](float c, float s, RenMeshVertex* pVertices) {
        const MexPoint3d upper(cx + radius * c, cy + radius * s, top);
        const MexPoint3d lower(cx + radius * c, cy + radius * s, bottom);
        const MexVec3 side(c, s, 0);
        pVertices[0] = mesh.addVertex(upper, up, uv);
        pVertices[1] = mesh.addVertex(upper, side, uv);
        pVertices[2] = mesh.addVertex(lower, side, uv);
        pVertices[3] = mesh.addVertex(lower, down, uv);
    };
    // topCentre is only a filler here; ring overwrites all four entries.
    RenMeshVertex previous[4] = {topCentre, topCentre, topCentre, topCentre};
    ring(1.0f, 0.0f, previous);
    for (int i = 1; i <= 10; ++i)
    {
        // Steps of 36 degrees: i = 1 gives about 0.628 radians, and i = 10 comes back to the
        // starting point with new vertices, which closes the wall.
        const double angle = i * 2.0 * M_PI * 0.1;
        RenMeshVertex next[4] = {topCentre, topCentre, topCentre, topCentre};
        ring(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), next);
        mesh.addTriangle(topCentre, previous[0], next[0], material);
        // Runs the opposite way round from the top fan, so that this cap faces down.
        mesh.addTriangle(bottomCentre, next[3], previous[3], material);
        mesh.addTriangle(next[1], previous[1], previous[2], material);
        mesh.addTriangle(previous[2], next[2], next[1], material);
        for (int k = 0; k < 4; ++k)
            previous[k] = next[k];
    }
    return pCustom;
}

// Builds a prism between the two heights: a wall for each edge, then two caps. The wall normals
// and the triangle order point outwards for a counterclockwise polygon.
W4dCustom* w4dMakePolygonDisplay(W4dEntity* pParent, const MexPolygon2d& polygon, float lowerZ, float upperZ,
                                 const RenColour& colour)
{
    auto* pCustom = new W4dCustom(pParent, MexTransform3d(), true, 10000.0f);
    RenMesh& mesh = pCustom->mesh(0);
    const RenMaterial material(colour);
    const MexPoint2d uv(0, 0);
    const std::size_t n = polygon.nVertices();
    for (std::size_t i = 0; i < n; ++i)
    {
        const MexPoint2d& p = polygon.vertex(i);
        // The remainder joins the last vertex to the first: with four vertices, i = 3 pairs vertex
        // 3 with vertex 0.
        const MexPoint2d& q = polygon.vertex((i + 1) % n);
        const float dx = q.x() - p.x();
        const float dy = q.y() - p.y();
        const float length = std::sqrt(dx * dx + dy * dy);
        // Skips edges too short to give a direction, which would otherwise divide by nearly zero
        // below; the negated test also drops a length that is not a number.
        if (!(length > 0.001f))
            continue;
        // An edge from (0, 0) to (4, 0) gets the normal (0, -1, 0), away from an interior that
        // lies on its left.
        const MexVec3 normal(dy / length, -dx / length, 0);
        const RenMeshVertex a = mesh.addVertex(MexPoint3d(p.x(), p.y(), lowerZ), normal, uv);
        const RenMeshVertex b = mesh.addVertex(MexPoint3d(p.x(), p.y(), upperZ), normal, uv);
        const RenMeshVertex c = mesh.addVertex(MexPoint3d(q.x(), q.y(), lowerZ), normal, uv);
        const RenMeshVertex d = mesh.addVertex(MexPoint3d(q.x(), q.y(), upperZ), normal, uv);
        mesh.addTriangle(a, c, b, material);
        mesh.addTriangle(c, d, b, material);
    }
    if (n > 2)
    {
        const MexVec3 up(0, 0, 1);
        const MexVec3 down(0, 0, -1);
        const MexPoint2d& p0 = polygon.vertex(0);
        // Both caps are fans around vertex 0, so five vertices give three triangles each. A fan
        // fits a convex outline.
        for (std::size_t k = 2; k < n; ++k)
        {
            const MexPoint2d& pk = polygon.vertex(k);
            const MexPoint2d& before = polygon.vertex(k - 1);
            // The last two corners are swapped compared with the upper cap, so this one faces
            // down.
            mesh.addTriangle(mesh.addVertex(MexPoint3d(p0.x(), p0.y(), lowerZ), down, uv),
                             mesh.addVertex(MexPoint3d(pk.x(), pk.y(), lowerZ), down, uv),
                             mesh.addVertex(MexPoint3d(before.x(), before.y(), lowerZ), down, uv), material);
            mesh.addTriangle(mesh.addVertex(MexPoint3d(p0.x(), p0.y(), upperZ), up, uv),
                             mesh.addVertex(MexPoint3d(before.x(), before.y(), upperZ), up, uv),
                             mesh.addVertex(MexPoint3d(pk.x(), pk.y(), upperZ), up, uv), material);
        }
    }
    return pCustom;
}

// Clipper

struct W4dClipper::ClipData
{
    float width = 1.0f;
    float height = 1.0f;
    W4dScene* pScene = nullptr;
    RenClipRectangle rectangle{0, 0, 1, 1};
    // The stamps of the camera and clipper transforms from which facing was last built.
    std::uint64_t cameraStamp = 0;
    std::uint64_t ownStamp = 0;
    MexTransform3d facing;
};

W4dClipper::W4dClipper(W4dEntity* pParent, const MexTransform3d& localTransform, W4dScene* pScene)
    : W4dEntity(pParent, localTransform), pData_(std::make_unique<ClipData>())
{
    pData_->pScene = pScene;
    // Both stamps start as those of default transforms, which agrees with facing while it is still
    // a default transform itself.
    pData_->cameraStamp = MexTransform3d().stamp();
    pData_->ownStamp = MexTransform3d().stamp();
    setFlag(W4dEntityImpl::CLIPPER_FLAG, true);
    refreshFacing();
}

// Leaves pData_ null: the width and height then read as 1, and the setters, beginClip and endClip
// do nothing.
W4dClipper::W4dClipper(PerConstructor constructor) : W4dEntity(constructor) {}

W4dClipper::~W4dClipper()
{
    // Covers destruction between beginClip and endClip, so the rectangle leaves its device before
    // its memory goes.
    if (pData_ && pData_->rectangle.isRegistered())
        pData_->rectangle.unregister();
}

// Rebuilds the cached facing transform when the camera or the clipper has moved, told by their
// stamps. It is const because picking calls it, and it needs pData_ to be set. Without a camera
// the old value stays.
void W4dClipper::refreshFacing() const
{
    ClipData& data = *pData_;
    if (!data.pScene || !data.pScene->pCamera())
        return;
    const MexTransform3d& camera = data.pScene->pCamera()->globalTransform();
    const MexTransform3d& own = globalTransform();
    if (camera.stamp() == data.cameraStamp && own.stamp() == data.ownStamp)
        return;
    data.facing = camera;
    // Orientation from the camera, position from the clipper: the rectangle turns to stay square
    // to the view.
    data.facing.setPosition(own.position());
    data.cameraStamp = camera.stamp();
    data.ownStamp = own.stamp();
}

bool W4dClipper::intersectsLine(const MexLine3d& line, float* pDistance, Accuracy) const
{
    // One read back from a file has no clip data: it is never hit.
    if (!pData_ || !pData_->pScene)
        return false;
    refreshFacing();
    const ClipData& data = *pData_;
    MexPoint3d a = line.end1();
    MexPoint3d b = line.end2();
    // In this space the rectangle lies in the plane x = 0, with its width along y and its height
    // along z.
    data.facing.transformInverse(a);
    data.facing.transformInverse(b);
    // Such a line runs parallel to the plane, and the division below would be by zero.
    if (a.x() == b.x())
        return false;
    // The fraction of the line at which x reaches 0: ends at x = 3 and x = -1 give 3 / 4, so a
    // line of length 8 reports the distance 6.
    const float s = a.x() / (a.x() - b.x());
    const MexPoint2d crossing(a.y() + s * (b.y() - a.y()), a.z() + s * (b.z() - a.z()));
    const MexAlignedBox2d box(-data.width / 2, -data.height / 2, data.width / 2, data.height / 2);
    if (!box.contains(crossing))
        return false;
    if (pDistance)
        *pDistance = s * line.length();
    return true;
}

float W4dClipper::clipValue0() const
{
    return pData_ ? pData_->width : 1.0f;
}

void W4dClipper::clipValue0(float width)
{
    if (pData_)
        pData_->width = width;
}

float W4dClipper::clipValue1() const
{
    return pData_ ? pData_->height : 1.0f;
}

void W4dClipper::clipValue1(float height)
{
    if (pData_)
        pData_->height = height;
}

void W4dClipper::beginClip(RenDevice* pDevice)
{
    if (!pData_ || !pData_->pScene || !pData_->pScene->pCamera())
        return;
    ClipData& data = *pData_;
    const MexPoint3d centre = globalTransform().position();
    // Two opposite corners are enough, because the minima and maxima below sort them on the
    // screen.
    MexPoint3d first(centre.x(), centre.y() - data.width / 2, centre.z() + data.height / 2);
    MexPoint3d second(centre.x(), centre.y() + data.width / 2, centre.z() - data.height / 2);
    const W4dCamera& camera = *data.pScene->pCamera();
    camera.globalTransform().transformInverse(first);
    camera.globalTransform().transformInverse(second);
    const RenViewportState& state = data.pScene->viewportState();
    const RenRect viewport{float(state.viewportX()), float(state.viewportY()), float(state.viewportWidth()),
                           float(state.viewportHeight())};
    const MexPoint2d p = camera.pRenCamera().project(first, viewport);
    const MexPoint2d q = camera.pRenCamera().project(second, viewport);
    // The corners' screen order follows the handedness of the coordinate system.
    const int x0 = static_cast<int>(std::floor(std::min(p.x(), q.x()) + 0.5f));
    // Adding a half before floor rounds to the nearest pixel on both sides of zero: -2.7 becomes
    // -3, where a bare cast of -2.2 would give -2.
    const int y0 = static_cast<int>(std::floor(std::min(p.y(), q.y()) + 0.5f));
    const int x1 = static_cast<int>(std::floor(std::max(p.x(), q.x()) + 0.5f));
    const int y1 = static_cast<int>(std::floor(std::max(p.y(), q.y()) + 0.5f));
    // The size comes from the rounded edges, so x0 = 10 and x1 = 50 give a width of 40.
    data.rectangle.setRectangle(x0, y0, x1 - x0, y1 - y0);
    data.rectangle.registerWith(pDevice);
}

void W4dClipper::endClip()
{
    // beginClip may have returned without registering, so the state is tested first.
    if (pData_ && pData_->rectangle.isRegistered())
        pData_->rectangle.unregister();
}

// Not even the base part is written, and perRead matches that by reading nothing.
void perWrite(PerOstream&, const W4dClipper&) {}

void perRead(PerIstream&, W4dClipper&) {}

// Generic kinds and sprites

W4dGeneric::W4dGeneric(W4dEntity* pParent, const MexTransform3d& localTransform, W4dEntity* pLink)
    : W4dEntity(pParent, localTransform), pLink_(pLink)
{
}

// The copy links to the same entity as the source, not to a copy of it.
W4dGeneric::W4dGeneric(const W4dGeneric& source, W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dEntity(source, pParent, localTransform), pLink_(source.pLink_)
{
}

void perWrite(PerOstream& out, const W4dGeneric& entity)
{
    // The link is not stored with the entity.
    out << static_cast<const W4dEntity&>(entity);
}

void perRead(PerIstream& in, W4dGeneric& entity)
{
    in >> static_cast<W4dEntity&>(entity);
}

void perWrite(PerOstream& out, const W4dGenericComposite& entity)
{
    out << static_cast<const W4dEntity&>(entity);
}

void perRead(PerIstream& in, W4dGenericComposite& entity)
{
    in >> static_cast<W4dEntity&>(entity);
}

void perWrite(PerOstream& out, const W4dSpinSprite& entity)
{
    out << static_cast<const W4dEntity&>(entity);
}

void perRead(PerIstream& in, W4dSpinSprite& entity)
{
    in >> static_cast<W4dEntity&>(entity);
}

bool W4dSprite3d::intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const
{
    // A nonzero noPick_ decides before the base is asked, and *pDistance is then left untouched.
    return noPick_ == 0 && W4dEntity::intersectsLine(line, pDistance, accuracy);
}

void perWrite(PerOstream& out, const W4dSprite3d& entity)
{
    out << static_cast<const W4dEntity&>(entity);
    perWriteRaw(out, entity.value_);
    // The flag takes a full 32-bit integer in the stream, written as 0 or 1; perRead takes any
    // nonzero value as true. noPick_ is not stored.
    perWriteRaw(out, static_cast<std::int32_t>(entity.flag_ ? 1 : 0));
}

void perRead(PerIstream& in, W4dSprite3d& entity)
{
    in >> static_cast<W4dEntity&>(entity);
    perReadRaw(in, entity.value_);
    std::int32_t flag = 0;
    perReadRaw(in, flag);
    entity.flag_ = flag != 0;
}
