/*
 * Builds, measures, draws and persists a mesh made of triangle groups, TTF polygons and STF
 * polygons. Vertices sit in a subset of a vertex store, so indices inside the mesh count from the
 * subset's first vertex while the groups hold store indices; code passing between the two adds or
 * subtracts first(). Changes to positions or polygons just mark the bounds, which boundingVolume()
 * recomputes when asked. Groups, then TTFs, then STFs is the order shared by materials() and
 * renderImpl(), and override materials depend on it.
 */
#include "render/mesh.hpp"

#include "render/boundingvolume.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/ttfimpl.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"
#include "render/spintfpolygon.hpp"
#include "render/statistics.hpp"
#include "render/tolerance.hpp"
#include "render/trigroup.hpp"
#include "render/ttfpolygon.hpp"
#include "render/vertexdata.hpp"
#include "render/vertexdatasubset.hpp"

#include "base/environment.hpp"
#include "persistence/minmemoryvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/degrees.hpp"
#include "maths/radians.hpp"
#include "maths/sphere3d.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
// The line boxes' width: "Line Width" of the developer settings when it is a number above 0.
float lineWidth()
{
    // The setting is read once, at the first line drawn, and later changes to it have no effect.
    // The whole text must be a number: "0.5" gives 0.5, while "0.5cm", "-1" and an empty text give
    // 0.1.
    static const float width = [] {
        const string text = BaseEnvironment::instance().stringValue("Render", "Line Width", "");
        float value = 0;
        const char* end = text.c_str() + text.length();
        const auto [ptr, error] = std::from_chars(text.c_str(), end, value);
        return (error == std::errc() && ptr == end && text.length() > 0 && value > 0) ? value : 0.1f;
    }();
    return width;
}

MexVec3 normalised(const MexVec3& v)
{
    MexVec3 result(v);
    result.normalise();
    return result;
}

MexVec3 cross(const MexVec3& a, const MexVec3& b)
{
    MexVec3 result;
    MexVec3::crossProduct(a, b, result);
    return result;
}
} // namespace

// Turns the mesh's index into the store's: with first() at 100, vertex 3 is 103 in the store. The
// vertex refers to its mesh and owns nothing, so it must not outlive the mesh, and the mesh must
// have vertex data.
std::uint16_t RenMeshVertex::storeIndex() const
{
    return static_cast<std::uint16_t>(pMesh_->pVertices_->first() + index_);
}

MexPoint3d RenMeshVertex::position() const
{
    MexVec3 p;
    pMesh_->pVertices_->vertexData()->position(storeIndex(), p);
    return MexPoint3d(p.x(), p.y(), p.z());
}

// Positions feed the bounds, so they have to be marked here; setNormal() and setUV() have no such
// need.
void RenMeshVertex::setPosition(const MexPoint3d& position)
{
    pMesh_->pVertices_->vertexData()->setPosition(storeIndex(), position);
    pMesh_->markBoundsOutOfDate();
}

MexVec3 RenMeshVertex::normal() const
{
    MexVec3 n;
    pMesh_->pVertices_->vertexData()->normal(storeIndex(), n);
    return n;
}

void RenMeshVertex::setNormal(const MexVec3& normal)
{
    pMesh_->pVertices_->vertexData()->setNormal(storeIndex(), normal);
}

MexPoint2d RenMeshVertex::uv() const
{
    MexPoint2d result;
    pMesh_->pVertices_->vertexData()->uv(storeIndex(), result);
    return result;
}

void RenMeshVertex::setUV(const MexPoint2d& uv)
{
    pMesh_->pVertices_->vertexData()->setUV(storeIndex(), uv);
}

// The bounding volume exists from the start and perRead() replaces a missing one, because
// updateBounds() and boundingVolume() use the pointer unchecked.
RenMesh::RenMesh() : pBoundingVolume_(new RenBasicBoundingVolume())
{
    triGroups_.reserve(1);
    ttfs_.reserve(1);
    stfs_.reserve(1);
}

RenMesh::RenMesh(PerConstructor) : RenMesh()
{
}

// The mesh owns the objects its three lists point to, which is why polygons are cloned or handed
// over when they are added.
RenMesh::~RenMesh()
{
    for (RenITriList* pGroup : triGroups_)
        delete pGroup;
    for (RenTTFPolygon* pPolygon : ttfs_)
        delete pPolygon;
    for (RenSpinTFPolygon* pPolygon : stfs_)
        delete pPolygon;
    delete pVertices_;
    delete pBoundingVolume_;
}

void RenMesh::create(CtlCountedPtr<RenMesh>& out)
{
    out = CtlCountedPtr<RenMesh>(new RenMesh());
}

// Makes a deep copy with vertices of its own. Assigning out at once gives the new mesh an owner
// while it is being filled, but it also releases what out held before, so out must not be the last
// holder of source.
void RenMesh::createCopy(CtlCountedPtr<RenMesh>& out, const RenMesh& source)
{
    RenMesh* pCopy = new RenMesh();
    out = CtlCountedPtr<RenMesh>(pCopy);
    pCopy->name_ = source.name_;
    // The bounds are not copied; the first boundingVolume() call on the copy works them out.
    pCopy->boundsOutOfDate_ = true;
    for (const RenTTFPolygon* pPolygon : source.ttfs_)
        pCopy->ttfs_.insert(pCopy->ttfs_.end(), pPolygon->clone());
    for (const RenSpinTFPolygon* pPolygon : source.stfs_)
        pCopy->stfs_.insert(pCopy->stfs_.end(), new RenSpinTFPolygon(*pPolygon));
    // Groups are built on vertex data, so without any there is nothing left to copy after the
    // polygons.
    if (!source.pVertices_)
        return;

    // Just the source's own range is cloned, and it starts at 0 in the new store, so the indices
    // below have to be lowered by first.
    const std::uint16_t first = source.pVertices_->first();
    const std::uint16_t count = source.pVertices_->count();
    const RenIVertexDataPtr data(source.pVertices_->vertexData()->cloneRange(first, count));
    pCopy->pVertices_ = new RenIVertexDataSubSet(data, 0, data->nVertices());
    ctl_vector<std::uint32_t> faces;
    ctl_vector<RenMaterial> materials;
    for (const RenITriList* pGroup : source.triGroups_)
    {
        faces.clear();
        pGroup->appendTo(faces, materials);
        RenITriList* pGroupCopy = new RenITriList(data.get(), pGroup->material(), pGroup->usageFlags(),
                                                  pGroup->nTriangles());
        {
            // With first at 100, the entries 3, 103, 104, 105 become a triangle of 3, 4, 5. The
            // loop condition leaves out an incomplete last entry.
            RenITriGroup::Builder builder(*pGroupCopy, false);
            // Per triangle: 3, then its indices in the source's data.
            for (std::size_t i = 0; i + 3 < faces.size(); i += 4)
                builder.addTriangle(static_cast<std::uint16_t>(faces[i + 1] - first),
                                    static_cast<std::uint16_t>(faces[i + 2] - first),
                                    static_cast<std::uint16_t>(faces[i + 3] - first));
            builder.finish();
        }
        // Culling and lighting are not constructor arguments, so they are carried over by hand.
        pGroupCopy->setBackFaceCulled(pGroup->backFaceCulled());
        pGroupCopy->setLightingFlag(pGroup->lightingFlag());
        pCopy->triGroups_.insert(pCopy->triGroups_.end(), pGroupCopy);
    }
}

// Vertex data is made at the first vertex, triangle or line. Until then pVertices_ is null, and
// the readers that allow an empty mesh test for it.
void RenMesh::createVertexDataIfMissing()
{
    if (pVertices_)
        return;
    RenIVertexDataPtr data(new RenIBasicVertexData(RenIDevice::pRenIDev(), 128, 2));
    pVertices_ = new RenIVertexDataSubSet(data, 0, 0);
}

// The bounds are marked only when the count grew, as a call that adds no vertex cannot widen them.
// The subset returns a store index, which is turned into the mesh's own by subtracting first().
RenMeshVertex RenMesh::addVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
{
    createVertexDataIfMissing();
    const std::uint16_t before = pVertices_->count();
    const std::uint16_t index = pVertices_->addVertex(position, normal, uv);
    if (pVertices_->count() != before)
        boundsOutOfDate_ = true;
    return RenMeshVertex(this, static_cast<std::uint16_t>(index - pVertices_->first()));
}

RenMeshVertex RenMesh::addVertex(const MexPoint3d& position, const MexPoint2d& uv)
{
    return addVertex(position, MexVec3(0, 0, 1), uv);
}

// Puts the triangle into the first group of an equal material, or into a new one at the end, so
// group order follows the first use of each material. The vertices must come from this mesh, since
// its first() is added to their indices. The bounds need no mark because no position changes.
void RenMesh::addTriangle(const RenMeshVertex& a, const RenMeshVertex& b, const RenMeshVertex& c,
                          const RenMaterial& material)
{
    createVertexDataIfMissing();
    RenITriList* pGroup = nullptr;
    for (RenITriList* pCandidate : triGroups_)
        if (pCandidate->material() == material)
        {
            pGroup = pCandidate;
            break;
        }
    if (!pGroup)
    {
        pGroup = new RenITriList(pVertices_->vertexData().get(), material, 2, 40);
        triGroups_.insert(triGroups_.end(), pGroup);
    }
    const std::uint16_t first = pVertices_->first();
    RenITriGroup::Builder builder(*pGroup, false);
    // If the group could not be locked, the triangle is left out; finish() is called either way.
    if (builder.isLocked())
        builder.addTriangle(static_cast<std::uint16_t>(first + a.index()), static_cast<std::uint16_t>(first + b.index()),
                            static_cast<std::uint16_t>(first + c.index()));
    builder.finish();
}

// Draws the line as two flat four-cornered faces around it. A line shorter than the tolerance on
// all three axes is skipped, which also keeps a zero vector from being normalised.
void RenMesh::addLine(const MexPoint3d& from, const MexPoint3d& to, const RenMaterial& material)
{
    const float t = renTolerance();
    if (std::fabs(from.x() - to.x()) < t && std::fabs(from.y() - to.y()) < t && std::fabs(from.z() - to.z()) < t)
        return;

    const MexVec3 d = normalised(MexVec3(from, to));
    // u is a helper that must not be parallel to d. Adding 1 to z is enough unless d points near
    // +z or -z; when it gives less than 30 degrees, 1 is added to x instead. For d = (0, 0, 1) the
    // first try is parallel to d, and the second gives (1, 0, 1) normalised, 45 degrees away. The
    // test for -1 avoids the zero vector that d = (0, 0, -1) would otherwise give.
    MexVec3 u = normalised(MexVec3(d.x(), d.y(), d.z() == -1.0f ? d.z() - 1 : d.z() + 1));
    if (u.angleBetween(d).asScalar() < MexRadians(MexDegrees(30)).asScalar())
        u = normalised(MexVec3(d.x() == -1.0f ? d.x() - 1 : d.x() + 1, d.y(), d.z()));
    // Unit vectors across the line, so the boxes are as wide whatever its direction.
    const MexVec3 c = normalised(cross(d, u));
    // For a line along x, c comes out along the y axis and u along the z axis, so both are at
    // right angles to the line and to each other.
    u = normalised(cross(d, c));

    createVertexDataIfMissing();
    RenITriList* pGroup = nullptr;
    // The faces are flat and must be seen from both sides, so a group of the same material that
    // culls back faces will not do.
    for (RenITriList* pCandidate : triGroups_)
        if (pCandidate->material() == material && !pCandidate->backFaceCulled())
        {
            pGroup = pCandidate;
            break;
        }
    if (!pGroup)
    {
        pGroup = new RenITriList(pVertices_->vertexData().get(), material, 2, 32);
        pGroup->setBackFaceCulled(false);
        triGroups_.insert(triGroups_.end(), pGroup);
    }

    const std::uint16_t b = pVertices_->addLineBox(from, to, u, c, lineWidth());
    RenITriGroup::Builder builder(*pGroup, false);
    if (builder.isLocked())
    {
        // b is already a store index, so first() is not added. With b at 200 the first face is
        // 200, 201, 202 and 200, 202, 203, and the second uses 204 to 207 in the same way.
        const auto at = [b](int k) { return static_cast<std::uint16_t>(b + k); };
        builder.addTriangle(at(0), at(1), at(2));
        builder.addTriangle(at(0), at(2), at(3));
        builder.addTriangle(at(4), at(5), at(6));
        builder.addTriangle(at(4), at(6), at(7));
    }
    builder.finish();
    boundsOutOfDate_ = true;
}

// The mesh keeps a clone, so the caller's polygon stays the caller's and later changes to it do
// not show here.
void RenMesh::addTTF(const RenTTFPolygon& polygon)
{
    if (ttfs_.empty())
        ttfs_.reserve(1);
    ttfs_.insert(ttfs_.end(), polygon.clone());
    boundsOutOfDate_ = true;
}

void RenMesh::addSTF(const RenSpinTFPolygon& polygon)
{
    addSTF(std::make_unique<RenSpinTFPolygon>(polygon));
}

void RenMesh::addSTF(std::unique_ptr<RenSpinTFPolygon> pPolygon)
{
    // The pointer is released only after the insertion, so that a failing insertion still leaves
    // it with an owner. It must not be null, as the loops over stfs_ do not check.
    stfs_.insert(stfs_.end(), pPolygon.get());
    pPolygon.release();
    boundsOutOfDate_ = true;
}

std::uint16_t RenMesh::nVertices() const
{
    return pVertices_ ? pVertices_->count() : 0;
}

// Counts the triangles of the groups alone; TTF and STF polygons are not included.
std::uint32_t RenMesh::nTriangles() const
{
    std::uint32_t total = 0;
    for (const RenITriList* pGroup : triGroups_)
        total += pGroup->nTriangles();
    return total;
}

RenMeshVertex RenMesh::vertex(std::uint16_t index)
{
    return RenMeshVertex(this, index);
}

// Lists one material per drawn item in the order renderImpl() asks for them, invisible polygons
// included, so a changed copy of the list can be passed back as overrides.
void RenMesh::materials(std::unique_ptr<RenMaterialVec>& out) const
{
    out = std::make_unique<RenMaterialVec>(triGroups_.size() + ttfs_.size() + stfs_.size());
    for (const RenITriList* pGroup : triGroups_)
        out->insert(out->end(), pGroup->material());
    for (const RenTTFPolygon* pPolygon : ttfs_)
        out->insert(out->end(), pPolygon->material());
    for (const RenSpinTFPolygon* pPolygon : stfs_)
        out->insert(out->end(), pPolygon->material());
}

// The reference stays valid until the mesh is destroyed or read again from a stream, since
// perRead() replaces the volume object.
const RenBoundingVolume& RenMesh::boundingVolume() const
{
    if (boundsOutOfDate_)
        updateBounds();
    return *pBoundingVolume_;
}

void RenMesh::updateBounds() const
{
    boundsOutOfDate_ = false;
    // Starting from an inverted infinite box lets the first contribution set all six limits
    // without a special case.
    const float infinity = std::numeric_limits<float>::infinity();
    float low[3] = {infinity, infinity, infinity};
    float high[3] = {-infinity, -infinity, -infinity};
    bool contributed = false;
    const auto take = [&](const MexPoint3d& a, const MexPoint3d& b) {
        const float as[3] = {a.x(), a.y(), a.z()};
        const float bs[3] = {b.x(), b.y(), b.z()};
        for (int k = 0; k < 3; ++k)
        {
            // fmin and fmax return the other operand when one is NaN, so a coordinate that is not
            // a number does not spread into the result.
            low[k] = std::fmin(low[k], as[k]);
            high[k] = std::fmax(high[k], bs[k]);
        }
        contributed = true;
    };

    if (pVertices_ && pVertices_->count() > 0)
    {
        MexAlignedBox3d box(infinity, infinity, infinity, -infinity, -infinity, -infinity);
        pVertices_->boundingBox(box);
        // If boundingBox() leaves the box as it was given, its minimum is still above its maximum
        // and it is not counted.
        if (box.minCorner().x() <= box.maxCorner().x())
            take(box.minCorner(), box.maxCorner());
    }
    for (const RenTTFPolygon* pPolygon : ttfs_)
    {
        // The radius is applied along all three axes, so the box holds whichever way the polygon
        // faces: position (1, 2, 3) with radius 2 gives (-1, 0, 1) to (3, 4, 5).
        const float r = pPolygon->radius();
        const MexPoint3d& p = pPolygon->position();
        take(MexPoint3d(p.x() - r, p.y() - r, p.z() - r), MexPoint3d(p.x() + r, p.y() + r, p.z() + r));
    }
    for (const RenSpinTFPolygon* pPolygon : stfs_)
    {
        MexAlignedBox3d box;
        pPolygon->boundingBox(box);
        take(box.minCorner(), box.maxCorner());
    }

    // Without any contribution the limits are still infinite, so an empty mesh gets the zero box
    // instead.
    const MexAlignedBox3d box = contributed ? MexAlignedBox3d(low[0], low[1], low[2], high[0], high[1], high[2])
                                            : MexAlignedBox3d::zeroBox();
    pBoundingVolume_->setBox(box);
    pBoundingVolume_->setSphere(MexSphere3d(box));
}

// Writes polygons as a count of 3 followed by three indices from the mesh's first vertex: with
// first at 100, store indices 103, 104, 105 become 3, 3, 4, 5. A mesh without groups leaves the
// lists untouched and returns 0; TTF and STF polygons are not collected.
std::uint32_t RenMesh::collectTriangles(ctl_vector<MexPoint3d>& positions, ctl_vector<int>& polygons,
                                        ctl_vector<RenMaterial>& materials) const
{
    if (triGroups_.empty())
        return 0;
    const std::uint32_t total = nTriangles();
    if (pVertices_)
        pVertices_->collectPositions(positions);
    const int first = pVertices_ ? pVertices_->first() : 0;
    ctl_vector<std::uint32_t> faces;
    for (const RenITriList* pGroup : triGroups_)
    {
        faces.clear();
        pGroup->appendTo(faces, materials);
        for (std::size_t i = 0; i + 3 < faces.size(); i += 4)
        {
            polygons.push_back(3);
            polygons.push_back(int(faces[i + 1]) - first);
            polygons.push_back(int(faces[i + 2]) - first);
            polygons.push_back(int(faces[i + 3]) - first);
        }
    }
    return total;
}

// The four overloads differ only in what they pass to renderImpl(): a null scale means unscaled,
// and null overrides mean the mesh's own materials.
void RenMesh::render(const MexTransform3d& transform, const RenUVTransform* pUVTransform, float alpha,
                     bool receivesGlobalTexture) const
{
    renderImpl(transform, nullptr, nullptr, pUVTransform, alpha, receivesGlobalTexture);
}

void RenMesh::render(const MexTransform3d& transform, const RenScale& scale, const RenUVTransform* pUVTransform,
                     float alpha, bool receivesGlobalTexture) const
{
    renderImpl(transform, &scale, nullptr, pUVTransform, alpha, receivesGlobalTexture);
}

void RenMesh::render(const MexTransform3d& transform, const RenMaterialVec& overrideMaterials,
                     const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const
{
    renderImpl(transform, nullptr, &overrideMaterials, pUVTransform, alpha, receivesGlobalTexture);
}

void RenMesh::render(const MexTransform3d& transform, const RenMaterialVec& overrideMaterials, const RenScale& scale,
                     const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const
{
    renderImpl(transform, &scale, &overrideMaterials, pUVTransform, alpha, receivesGlobalTexture);
}

void RenMesh::renderImpl(const MexTransform3d& transform, const RenScale* pScale, const RenMaterialVec* pOverrides,
                         const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    if (pScale)
        pDevice->transformManager().setWorldTransform(transform, *pScale);
    else
        pDevice->transformManager().setWorldTransform(transform);
    // The alpha factor is set outside the mesh and would carry over to whatever is drawn next, so
    // the end of this method puts it back to 1.
    renSetAlphaFactor(alpha);

    // Override materials are taken one for one in drawing order; a shorter vector leaves the
    // rest with their own materials.
    std::size_t next = 0;
    // The counter moves on at each call, so an item must ask exactly once. With two groups, one
    // TTF and one STF, overrides 0 and 1 go to the groups, 2 to the TTF and 3 to the STF.
    const auto materialFor = [&](const RenMaterial& own) -> const RenMaterial& {
        const std::size_t index = next++;
        return pOverrides && index < pOverrides->size() ? (*pOverrides)[index] : own;
    };

    RenStatistics* pStatistics = pDevice->statistics();
    for (RenITriList* pGroup : triGroups_)
    {
        pGroup->renderOrDefer(pDevice, materialFor(pGroup->material()), pUVTransform, receivesGlobalTexture);
        if (pStatistics)
            pStatistics->incPolysCount(pGroup->nIndices() / 3);
    }
    for (RenTTFPolygon* pPolygon : ttfs_)
    {
        // The material is asked for before the visibility test, so that a hidden polygon still
        // uses up its place and the later ones keep their overrides. The STF loop does the same.
        const RenMaterial& material = materialFor(pPolygon->material());
        if (pPolygon->isVisible())
            pPolygon->impl().renderOrDefer(pDevice, material, pUVTransform, receivesGlobalTexture);
    }
    for (RenSpinTFPolygon* pPolygon : stfs_)
    {
        const RenMaterial& material = materialFor(pPolygon->material());
        if (pPolygon->isVisible())
            pPolygon->impl().renderOrDefer(pDevice, material, pUVTransform, receivesGlobalTexture);
    }
    renSetAlphaFactor(1.0f);
}

namespace
{
template <class T>
void deleteAll(ctl_min_memory_vector<T*>& pointers)
{
    // The list is cleared as well, so that no deleted pointer is left in it for the read that
    // follows.
    for (T* pObject : pointers)
        delete pObject;
    pointers.clear();
}

// A damaged file leaves the pointers it could not read null: they are dropped.
template <class T>
void dropNulls(ctl_min_memory_vector<T*>& pointers)
{
    // The remaining pointers keep their order, which decides the drawing order and the override
    // each item gets.
    ctl_min_memory_vector<T*> kept;
    for (T* pObject : pointers)
        if (pObject)
            kept.insert(kept.end(), pObject);
    pointers.swap(kept);
}
} // namespace

// perRead() takes the fields in this same order, so both have to change together. The flag is
// written too, because the stored volume may be stale and must then be recomputed after reading.
void perWrite(PerOstream& out, const RenMesh& mesh)
{
    out << mesh.name_;
    out << static_cast<const RenIVertexDataSubSet*>(mesh.pVertices_);
    out << static_cast<const RenBoundingVolume*>(mesh.pBoundingVolume_);
    out << static_cast<bool>(mesh.boundsOutOfDate_);
    out << mesh.triGroups_ << mesh.ttfs_ << mesh.stfs_;
}

void perRead(PerIstream& in, RenMesh& mesh)
{
    in >> mesh.name_;
    // What the mesh already holds is deleted before it is replaced, and the null keeps the pointer
    // from referring to the deleted object if nothing is read.
    delete mesh.pVertices_;
    mesh.pVertices_ = nullptr;
    perReadOwnedPointer(in, mesh.pVertices_);
    delete mesh.pBoundingVolume_;
    mesh.pBoundingVolume_ = nullptr;
    perReadOwnedPointer(in, mesh.pBoundingVolume_);
    if (!mesh.pBoundingVolume_)
        mesh.pBoundingVolume_ = new RenBasicBoundingVolume();
    bool outOfDate = false;
    in >> outOfDate;
    mesh.boundsOutOfDate_ = outOfDate;
    deleteAll(mesh.triGroups_);
    deleteAll(mesh.ttfs_);
    deleteAll(mesh.stfs_);
    in >> mesh.triGroups_ >> mesh.ttfs_ >> mesh.stfs_;
    // Rendering, bounds and counting use the list entries unchecked, so nulls have to go before
    // the mesh is used.
    dropNulls(mesh.triGroups_);
    dropNulls(mesh.ttfs_);
    dropNulls(mesh.stfs_);
}

std::ostream& operator<<(std::ostream& out, const RenMesh& mesh)
{
    out << "RenMesh start" << std::endl;
    out << "name " << mesh.name_ << " vertices " << mesh.nVertices() << " triangles " << mesh.nTriangles()
        << " groups " << mesh.triGroups_.size() << " TTFs " << mesh.ttfs_.size() << " STFs " << mesh.stfs_.size()
        << std::endl;
    for (const RenITriList* pGroup : mesh.triGroups_)
    {
        pGroup->print(out);
        out << std::endl;
    }
    out << "RenMesh end" << std::endl;
    return out;
}
