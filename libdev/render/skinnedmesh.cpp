/*
 * Turns skinned vertices and faces into vertex sets that a Direct3D device can blend, and draws
 * them with a table of bone matrices. Vertices and faces are added first; build then converts
 * them, measures the bones and splits each material's faces by how many bones a vertex uses, and
 * each set into groups that share one bone palette. render draws a material at once or queues it
 * on the alpha-sorted list, which comes back through renderDeferred; both end in drawSets.
 * perWrite and perRead drop the source records, so build and computeBounds must come before.
 */
#include "render/skinnedmesh.hpp"

#include "render/alphasortlist.hpp"
#include "render/boundingvolume.hpp"
#include "render/capabilities.hpp"
#include "render/d3dchecker.hpp"
#include "render/deferreditem.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/importconventions.hpp"
#include "render/matbody.hpp"
#include "render/materialvec.hpp"
#include "render/meshimportscale.hpp"
#include "render/multitexture.hpp"
#include "render/scale.hpp"
#include "render/statemanager.hpp"
#include "render/statistics.hpp"
#include "render/trigroup.hpp"
#include "render/uvtransform.hpp"
#include "render/vertexcacheorder.hpp"
#include "render/vertexdata.hpp"

#include "base/progressreporter.hpp"
#include "persistence/minmemoryvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "platform/gfx/device.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

namespace
{
// The file's own axes when no model file has set others: forwards -y, up +z, right-handed.
MexAxisConventions sourceConventions()
{
    return renImportConventionsOverridden() ? renImportConventionsCurrent() : MexAxisConventions(-2, 3, 0);
}

bool checked(gfx::Result result, const char* text)
{
    return renD3DChecker().checkResult(result, text);
}

void setSoftwareProcessing(RenIDevice* pDevice, bool enableSW)
{
    RenStateManager* pStateMgr = pDevice->pStateManager();
    checked(pStateMgr->setState(RS::softwareVertexProcessing, enableSW),
            "SkinnedMesh:80 pStateMgr->setState(D3DRS_SOFTWAREVERTEXPROCESSING,enableSW)");
    pDevice->resetStreamCache();
}

using Record = RenSkinnedVertexRecord;

// Vertex data of one blend kind from the records used, in their new order.
template <class V, class SetWeights>
RenIVertexDataBase* blendData(const ctl_vector<Record>& records, const ctl_vector<std::uint16_t>& used,
                              std::uint32_t usage, SetWeights setWeights)
{
    ctl_vector<V> vertices;
    // used maps new numbers to old ones, so vertex n of the buffer is records[used[n]]: with used
    // = {9, 4}, new vertex 0 is record 9. The group indices built later rely on this order.
    for (const std::uint16_t v : used)
    {
        const Record& r = records[v];
        V b;
        b.x = r.position.x(), b.y = r.position.y(), b.z = r.position.z();
        b.nx = r.normal.x(), b.ny = r.normal.y(), b.nz = r.normal.z();
        b.tu = r.uv.x(), b.tv = r.uv.y();
        setWeights(b, r);
        vertices.push_back(b);
    }
    return new RenIVertexData<V>(RenIDevice::pRenIDev(), vertices, usage);
}

// A deferred entry: one material's vertex sets, drawn when the alpha-sorted list is.
class RenDeferredSkinnedItem : public RenDeferredItem
{
public:
    RenDeferredSkinnedItem(const RenSkinnedMesh* pMesh, const RenSkinnedMesh::VertexSets* pSets,
                           const RenSkinnedMesh::Matrices* pMatrices, float depth, const RenMaterial& material,
                           const RenUVTransform* pUVTransform, bool receivesGlobalTexture)
        : RenDeferredItem(depth, material, pUVTransform, receivesGlobalTexture), pMesh_(pMesh), pSets_(pSets),
          pMatrices_(pMatrices)
    {
    }

    void print(std::ostream& out) const override { out << "Deferred skinned mesh " << pMesh_->name(); }
    void drawContents(RenIDevice* pDevice) override
    {
        pMesh_->renderDeferred(pDevice, *pSets_, *pMatrices_, material_, withGlobalTexture());
    }

private:
    // Borrowed, not copied: the mesh, its sets and the caller's matrix table must stay alive and
    // in place until the alpha-sorted list has been drawn.
    const RenSkinnedMesh* pMesh_;
    const RenSkinnedMesh::VertexSets* pSets_;
    const RenSkinnedMesh::Matrices* pMatrices_;
};
} // namespace

RenSkinnedBlendGroup::~RenSkinnedBlendGroup()
{
    delete pTriList;
}

RenSkinnedVertexSet::RenSkinnedVertexSet()
{
    blendGroups_.setPendingReserve(8);
}

RenSkinnedVertexSet::~RenSkinnedVertexSet()
{
    // The groups go before the vertex data, because their triangle lists were built on it.
    for (RenSkinnedBlendGroup* pGroup : blendGroups_)
        delete pGroup;
    delete pVertices_;
}

RenSkinnedMesh::RenSkinnedMesh() : pMaterials_(new RenMaterialVec(5)), pBoundingVolume_(new RenBasicBoundingVolume) {}

RenSkinnedMesh::RenSkinnedMesh(PerConstructor) : pMaterials_(new RenMaterialVec(5)), pBoundingVolume_(new RenBasicBoundingVolume)
{
}

RenSkinnedMesh::~RenSkinnedMesh()
{
    deleteSourceData();
    delete pMaterials_;
    delete pBoundingVolume_;
    for (VertexSets* pSets : vertexSetLists_)
    {
        for (RenSkinnedVertexSet* pSet : *pSets)
            delete pSet;
        delete pSets;
    }
}

// Both pointers go back to null, so a repeated call does nothing and the methods that need the
// records can tell that they are gone: nVertices gives 0 and computeBounds returns at once.
void RenSkinnedMesh::deleteSourceData()
{
    delete pVertexRecords_;
    pVertexRecords_ = nullptr;
    if (pFaceLists_)
        for (Faces* pFaces : *pFaceLists_)
            delete pFaces;
    delete pFaceLists_;
    pFaceLists_ = nullptr;
}

void RenSkinnedMesh::reserveVertices(std::size_t n)
{
    delete pVertexRecords_;
    pVertexRecords_ = new ctl_vector<RenSkinnedVertexRecord>;
    pVertexRecords_->reserve(n);
}

void RenSkinnedMesh::addVertex(const RenSkinnedVertexRecord& record)
{
    if (!pVertexRecords_)
        pVertexRecords_ = new ctl_vector<RenSkinnedVertexRecord>;
    pVertexRecords_->push_back(record);
}

void RenSkinnedMesh::createFaceLists()
{
    if (pFaceLists_)
        for (Faces* pFaces : *pFaceLists_)
            delete pFaces;
    delete pFaceLists_;
    pFaceLists_ = new ctl_pvector<Faces>;
}

void RenSkinnedMesh::addFace(const RenSkinnedFace& face)
{
    if (!pFaceLists_)
        createFaceLists();
    // The list index is the material number, so the gaps are filled too: a first face with
    // material 2 makes lists 0, 1 and 2. Leaving one out would hand later faces to the wrong
    // material.
    while (pFaceLists_->size() < std::size_t(face.material) + 1)
    {
        Faces* pFaces = new Faces;
        pFaces->reserve(512);
        pFaceLists_->push_back(pFaces);
    }
    Faces& faces = *(*pFaceLists_)[face.material];
    if (faces.size() == faces.capacity())
        faces.reserve(faces.size() + 128);
    faces.push_back(face);
}

void RenSkinnedMesh::copyMaterials(std::unique_ptr<RenMaterialVec>& out) const
{
    out = std::make_unique<RenMaterialVec>(*pMaterials_);
}

std::size_t RenSkinnedMesh::nMaterials() const
{
    return pMaterials_->size();
}

std::uint16_t RenSkinnedMesh::nVertices() const
{
    // Faces name vertices in 16 bits, and clamping keeps a count of 70000 at 65535 where a bare
    // cast would give 4464.
    return pVertexRecords_ ? std::uint16_t(std::min<std::size_t>(pVertexRecords_->size(), 0xFFFF)) : 0;
}

// Runs in a fixed order: sort the influences, convert the records in place, measure the bones,
// then build the sets. The volumes and the vertex buffers both take positions from the records, so
// the conversion must be finished first. Without records the mesh still gets a volume for each
// bone and an empty set list for each material.
void RenSkinnedMesh::build(const ctl_vector<std::uint32_t>& boneParents)
{
    boneParents_ = boneParents;
    ctl_vector<RenSkinnedVertexRecord> none;
    ctl_vector<RenSkinnedVertexRecord>& records = pVertexRecords_ ? *pVertexRecords_ : none;

    // Influences by ascending bone, equal bones in their order.
    for (RenSkinnedVertexRecord& r : records)
    {
        const std::size_t n = std::min<std::size_t>(r.nInfluences, 4);
        // Sorting lets two vertices on the same bones be compared slot by slot, and keeps weight
        // and palette slot in step: bones {7, 2} with weights {0.3, 0.7} become {2, 7} with {0.7,
        // 0.3}. At most four influences count.
        std::stable_sort(r.influences, r.influences + n,
                         [](const RenSkinnedVertexRecord::Influence& a, const RenSkinnedVertexRecord::Influence& b) {
                             return a.bone < b.bone;
                         });
    }

    // Into the program's scale and axes.
    const RenMeshImportScale& importScale = RenMeshImportScale::instance();
    const MexConventionsConverter converter(sourceConventions(), MexCoordSystem::instance().conventions());
    for (RenSkinnedVertexRecord& r : records)
    {
        if (importScale.isSet())
        {
            const float s = float(importScale.value());
            r.position = MexPoint3d(r.position.x() * s, r.position.y() * s, r.position.z() * s);
        }
        converter.convertPoint(r.position);
        converter.convertVector(r.normal);
        r.normal.normalise();
    }
    built_ = true;

    computeBoneVolumes();

    for (VertexSets* pSets : vertexSetLists_)
    {
        for (RenSkinnedVertexSet* pSet : *pSets)
            delete pSet;
        delete pSets;
    }
    vertexSetLists_.clear();

    // Material i draws face list i; a material without faces gets no vertex sets, so that every
    // other material keeps its own faces.
    const Faces noFaces;
    for (std::size_t i = 0; i < pMaterials_->size(); ++i)
    {
        const Faces& faces = pFaceLists_ && i < pFaceLists_->size() ? *(*pFaceLists_)[i] : noFaces;
        VertexSets* pSets = new VertexSets;
        buildMaterial(faces, *pSets);
        vertexSetLists_.push_back(pSets);
        if (hasCurrentProgressReporter())
            currentProgressReporter().refresh();
    }
}

void RenSkinnedMesh::computeBoneVolumes()
{
    boneVolumes_.clear();
    boneVolumes_.reserve(boneParents_.size());
    const ctl_vector<RenSkinnedVertexRecord> none;
    const ctl_vector<RenSkinnedVertexRecord>& records = pVertexRecords_ ? *pVertexRecords_ : none;
    for (std::size_t b = 0; b < boneParents_.size(); ++b)
    {
        MexPoint3d lo(1e9f, 1e9f, 1e9f);
        MexPoint3d hi(-1e9f, -1e9f, -1e9f);
        bool any = false;
        for (const RenSkinnedVertexRecord& r : records)
            for (std::size_t k = 0; k < std::min<std::size_t>(r.nInfluences, 4); ++k)
                if (r.influences[k].bone == b && r.influences[k].weight > 0.4f)
                {
                    const MexPoint3d& p = r.position;
                    lo = MexPoint3d(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
                    hi = MexPoint3d(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
                    any = true;
                    break; // a record counts once
                }
        RenSkinnedBoneVolume volume;
        if (any)
        {
            // Keeps the size and drops the place: x from 2 to 6 has its centre at 4 and is stored
            // as -2 to 2.
            const MexPoint3d c((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
            volume.low = MexPoint3d(lo.x() - c.x(), lo.y() - c.y(), lo.z() - c.z());
            volume.high = MexPoint3d(hi.x() - c.x(), hi.y() - c.y(), hi.z() - c.z());
        }
        else
            volume.high = MexPoint3d(0.01f, 0.01f, 0.01f);
        boneVolumes_.push_back(volume);
    }
}

// Hands the faces to passes of 1, 2 and 4 matrices, first for the hardware up to its limit h, then
// in software for what is left. Each pass takes its faces out of remaining. With h = 2, faces with
// up to two bones per vertex go to the hardware passes, the hardware pass of 4 is not run, and
// faces with a vertex on three or four bones wait for the software pass of 4.
void RenSkinnedMesh::buildMaterial(const Faces& faces, VertexSets& sets) const
{
    if (!pVertexRecords_)
        return;
    Faces remaining = faces;
    // Without a device (a tool reading models) the faces are blended in software.
    const RenIDevice* pDevice = RenIDevice::pRenIDev();
    const std::uint32_t h = pDevice ? std::min<std::uint32_t>(pDevice->capabilities().maxVertexBlendMatrices(), 4) : 0;
    const std::uint32_t x = pDevice ? pDevice->capabilities().maxVertexBlendMatrixIndex() : 0;
    const bool indexed = x != 0;
    if (h != 0 || x != 0)
        for (const std::uint32_t d : {1u, 2u, 4u})
        {
            if (d > h || remaining.empty())
                break;
            runPass(remaining, d, true, indexed, sets);
        }
    for (const std::uint32_t e : {1u, 2u, 4u})
    {
        if (remaining.empty())
            break;
        runPass(remaining, e, false, indexed, sets);
    }
}

// Moves the faces whose three vertices each use at most d bones from remaining into one new set,
// and tells whether it made one. One vertex with more bones keeps the whole face back for a larger
// d.
bool RenSkinnedMesh::runPass(Faces& remaining, std::uint32_t d, bool hardware, bool, VertexSets& sets) const
{
    const ctl_vector<RenSkinnedVertexRecord>& records = *pVertexRecords_;
    std::uint32_t smallest = 4;
    for (const RenSkinnedFace& f : remaining)
        for (const std::uint16_t v : f.vertex)
            smallest = std::min<std::uint32_t>(smallest, records[v].nInfluences);
    if (d < smallest)
        return false;
    Faces taken;
    Faces kept;
    for (const RenSkinnedFace& f : remaining)
    {
        const bool fits = records[f.vertex[0]].nInfluences <= d && records[f.vertex[1]].nInfluences <= d &&
                          records[f.vertex[2]].nInfluences <= d;
        (fits ? taken : kept).push_back(f);
    }
    remaining = kept;
    if (taken.empty())
        return false;
    // Devices with indexed blending draw the non-indexed kinds too: those are built for them.
    sets.push_back(buildVertexSet(taken, d, hardware));
    return true;
}

RenSkinnedVertexSet* RenSkinnedMesh::buildVertexSet(const Faces& faces, std::uint32_t kind, bool hardware) const
{
    const ctl_vector<RenSkinnedVertexRecord>& records = *pVertexRecords_;
    RenSkinnedVertexSet* pSet = new RenSkinnedVertexSet;

    // Vertices renumbered in their order of first use.
    std::map<std::uint16_t, std::uint16_t> renumbered;
    // Faces (9, 4, 7) and (4, 7, 2), for example, become (0, 1, 2) and (1, 2, 3), with used = {9,
    // 4, 7, 2}. The set then holds just the vertices it needs, and renumbered finds a vertex seen
    // before.
    ctl_vector<std::uint16_t> used;
    Faces local = faces;
    for (RenSkinnedFace& f : local)
        for (std::uint16_t& v : f.vertex)
        {
            const auto found = renumbered.find(v);
            if (found != renumbered.end())
                v = found->second;
            else
            {
                const std::uint16_t n = std::uint16_t(used.size());
                renumbered.emplace(v, n);
                used.push_back(v);
                v = n;
            }
        }

    pSet->softwareProcessing_ = !hardware;
    const std::uint32_t usage = hardware ? 2 : 10;
    if (kind == 1)
    {
        pSet->pVertices_ = blendData<RenIBlend1Vertex>(records, used, usage, [](RenIBlend1Vertex&, const Record&) {});
        pSet->blendState_ = gfx::vertexBlend::disable;
        pSet->nMatrices_ = 1;
    }
    else if (kind == 2)
    {
        // Direct3D takes the last weight as 1 minus the others, so a vertex stores one weight
        // fewer than its matrices: 0.7 here leaves 0.3 for the second bone.
        pSet->pVertices_ = blendData<RenIBlend2Vertex>(
            records, used, usage, [](RenIBlend2Vertex& b, const Record& r) { b.weight = r.influences[0].weight; });
        pSet->blendState_ = gfx::vertexBlend::weights1;
        pSet->nMatrices_ = 2;
    }
    else if (kind == 4)
    {
        // Three weights are stored and the fourth follows from them: 0.4, 0.3 and 0.2 leave 0.1.
        // Slots past the vertex's own influences are set to 0, so no leftover value is uploaded.
        pSet->pVertices_ = blendData<RenIBlend4Vertex>(records, used, usage, [](RenIBlend4Vertex& b, const Record& r) {
            for (std::size_t k = 0; k < 3; ++k)
                b.weights[k] = k < r.nInfluences ? r.influences[k].weight : 0.0f;
        });
        pSet->blendState_ = gfx::vertexBlend::weights3;
        pSet->nMatrices_ = 4;
    }
    if (!pSet->pVertices_)
        return pSet;

    // Blend groups: faces whose three vertices use exactly the same L bones, in order.
    const auto sameBones = [&](const RenSkinnedVertexRecord& a, const RenSkinnedVertexRecord& b, std::uint32_t l) {
        // Comparing position by position works because build has sorted the influences by bone.
        for (std::uint32_t k = 0; k < l; ++k)
            if (a.influences[k].bone != b.influences[k].bone)
                return false;
        return true;
    };
    // Records by the new numbers.
    const auto record = [&](std::uint16_t v) -> const RenSkinnedVertexRecord& { return records[used[v]]; };
    Faces remaining = local;
    std::uint32_t l = kind;
    for (;;)
    {
        // The first face left whose first vertex uses l bones sets the palette for the next group.
        // Each turn groups faces, removes the one found or lowers l once, so remaining shrinks and
        // the loop ends.
        const auto first = std::find_if(remaining.begin(), remaining.end(),
                                        [&](const RenSkinnedFace& f) { return record(f.vertex[0]).nInfluences == l; });
        if (first == remaining.end())
        {
            if (l == 2 && kind == 2)
            {
                l = 1;
                continue;
            }
            break;
        }
        // Refers to the records, not to remaining, so it stays valid when remaining is replaced
        // below.
        const RenSkinnedVertexRecord& key = record(first->vertex[0]);
        ctl_vector<std::uint16_t> indices;
        Faces kept;
        for (const RenSkinnedFace& f : remaining)
        {
            bool member = true;
            for (const std::uint16_t v : f.vertex)
                member = member && record(v).nInfluences == l && sameBones(record(v), key, l);
            if (member)
                for (const std::uint16_t v : f.vertex)
                    indices.push_back(v);
            else
                kept.push_back(f);
        }
        if (indices.empty())
        {
            // The face that set the palette fits it with none of its other vertices: it can join
            // no group, and looking at it again would never end.
            remaining.erase(remaining.begin() + (first - remaining.begin()));
            continue;
        }
        remaining = kept;

        RenSkinnedBlendGroup* pGroup = new RenSkinnedBlendGroup;
        pGroup->paletteLength = l;
        // Slot k of the palette holds the bone of influence k, the same order in which the weights
        // were stored; drawSets loads the matrices by slot.
        for (std::uint32_t k = 0; k < l; ++k)
            pGroup->palette[k] = key.influences[k].bone;
        const std::uint32_t nTriangles = std::uint32_t(indices.size() / 3);
        // Made with an empty material, since drawSets passes the real one at each draw.
        pGroup->pTriList = new RenITriList(pSet->pVertices_, RenMaterial(), 2, nTriangles);
        pGroup->pTriList->setLightingFlag(false);
        const ctl_vector<std::uint16_t> ordered = renOrderForVertexCache(indices, renVertexCacheSize());
        {
            RenITriGroup::Builder builder(*pGroup->pTriList, true, nTriangles);
            for (std::size_t i = 0; i + 2 < ordered.size(); i += 3)
                builder.addTriangle(ordered[i], ordered[i + 1], ordered[i + 2]);
            builder.finish();
        }
        pSet->blendGroups_.push_back(pGroup);
    }
    return pSet;
}

// Draws material i's sets with materials[i], so the caller's vector can replace the mesh's own
// materials; the shorter of the two counts ends the loop. A material that needs a separate pass is
// queued when the device has an alpha-sorted list, and otherwise drawn at once with blending
// switched on around it.
void RenSkinnedMesh::render(const Matrices& blendMatrices, const RenMaterialVec& materials,
                            const RenUVTransform* pUVTransform, const MexTransform3d& transform,
                            const RenScale& scale, float alpha, bool receivesGlobalTexture) const
{
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    RenTransformManager& transforms = pDevice->transformManager();
    transforms.dropLiveSnapshot();
    // Comes before the loop, because renAlphaFactorChanged is asked for each material.
    renSetAlphaFactor(alpha);
    for (std::size_t i = 0; i < vertexSetLists_.size() && i < materials.size(); ++i)
    {
        const VertexSets& sets = *vertexSetLists_[i];
        if (sets.empty())
            continue;
        const RenMaterial& material = materials[i];
        const bool separate = material.body().needsSeparatePass(receivesGlobalTexture, renAlphaFactorChanged());
        RenAlphaSortList* pList = pDevice->alphaSortList();
        if (separate && pList)
        {
            const RenSkinnedVertexSet& firstSet = *sets[0];
            // The sort depth is taken from the first group of the first set; without a group there
            // is no depth, and the material is passed over.
            if (firstSet.blendGroups_.empty())
                continue;
            // The world transform is set for the lighting and the depth that follow, since no bone
            // matrix is loaded on this path. The whole material gets this one depth.
            transforms.setWorldTransform(transform, scale);
            RenITriList& firstList = *firstSet.blendGroups_[0]->pTriList;
            firstList.prepareLighting(pDevice);
            const float depth = firstList.depth(pDevice);
            pList->push(std::make_unique<RenDeferredSkinnedItem>(this, &sets, &blendMatrices, depth, material,
                                                                 pUVTransform, receivesGlobalTexture));
            transforms.dropLiveSnapshot();
            continue;
        }
        transforms.dropLiveSnapshot();
        if (separate)
            pDevice->enableAlphaBlending();
        const RenIMatBody& body = material.body();
        if (pUVTransform && body.textureEffect().isSet())
            pUVTransform->applyToStage(pDevice, *body.textureEffect());
        drawSets(pDevice, sets, blendMatrices, material, receivesGlobalTexture, false);
        if (separate)
            pDevice->disableAlphaBlending();
    }
    // The last set drawn may have left blending or software processing on; both are put back, so
    // that later unskinned meshes are not drawn with them.
    RenStateManager* pStateMgr = pDevice->pStateManager();
    checked(pStateMgr->setState(RS::vertexBlend, gfx::vertexBlend::disable),
            "SkinnedMesh:565 pStateMgr->setState(D3DRS_VERTEXBLEND,D3DVBF_DISABLE)");
    setSoftwareProcessing(pDevice, false);
    transforms.dropLiveSnapshot();
}

// Passes true for deferred, which leaves out prepareLighting and changes the error texts; render
// called it on the first triangle list when it queued the material. Vertex blending and software
// processing are reset here too, because the list may go on with an unskinned item.
void RenSkinnedMesh::renderDeferred(RenIDevice* pDevice, const VertexSets& sets, const Matrices& blendMatrices,
                                    const RenMaterial& material, bool receivesGlobalTexture) const
{
    pDevice->transformManager().dropLiveSnapshot();
    drawSets(pDevice, sets, blendMatrices, material, receivesGlobalTexture, true);
    RenStateManager* pStateMgr = pDevice->pStateManager();
    checked(pStateMgr->setState(RS::vertexBlend, gfx::vertexBlend::disable),
            "SkinnedMesh:2417 pStateMgr->setState(D3DRS_VERTEXBLEND,D3DVBF_DISABLE)");
    setSoftwareProcessing(pDevice, false);
}

// For each set the blend state and processing mode are fixed once, then each group loads its
// matrices and draws. The state stays as the last set left it, so both callers reset it
// afterwards.
void RenSkinnedMesh::drawSets(RenIDevice* pDevice, const VertexSets& sets, const Matrices& matrixTable,
                              const RenMaterial& material, bool receivesGlobalTexture, bool deferred) const
{
    RenStateManager* pStateMgr = pDevice->pStateManager();
    gfx::Device* d3dDev = pDevice->d3dDevice();
    for (const RenSkinnedVertexSet* pVertexSet : sets)
    {
        if (!pVertexSet->pVertices_)
            continue;
        checked(pStateMgr->setState(RS::vertexBlend, std::uint32_t(pVertexSet->blendState_)),
                deferred ? "SkinnedMesh:2386 pStateMgr->setState(D3DRS_VERTEXBLEND,pVertexSet->blendState_)"
                         : "SkinnedMesh:517 pStateMgr->setState(D3DRS_VERTEXBLEND,pVertexSet->blendState_)");
        setSoftwareProcessing(pDevice, pVertexSet->softwareProcessing_);
        for (const RenSkinnedBlendGroup* pGroup : pVertexSet->blendGroups_)
        {
            // A palette naming a bone the caller has no matrix for cannot be drawn.
            const std::uint32_t n = std::min<std::uint32_t>(pGroup->paletteLength, 8);
            // The whole palette is checked before the first matrix is set, so a skipped group
            // changes no transform.
            bool complete = true;
            for (std::uint32_t k = 0; k < n; ++k)
                complete = complete && pGroup->palette[k] < matrixTable.size();
            if (!complete)
                continue;
            for (std::uint32_t blendIndex = 0; blendIndex < n; ++blendIndex)
            {
                const std::size_t matIndex = pGroup->palette[blendIndex];
                // The slot is the place in the palette, not the bone number: palette {5, 9} puts
                // matrix 5 in slot 0 and matrix 9 in slot 1, where the vertex weights expect them.
                // This goes to the device directly, past the transform manager, whose snapshot
                // render drops afterwards.
                checked(d3dDev->setTransform(gfx::worldMatrix(blendIndex), matrixTable[matIndex]),
                        deferred ? "SkinnedMesh:2403 d3dDev->SetTransform( (D3DTRANSFORMSTATETYPE)(blendIndex + "
                                   "256),matrixTable[matIndex] )"
                                 : "SkinnedMesh:535 d3dDev->SetTransform( (D3DTRANSFORMSTATETYPE)(blendIndex + "
                                   "256),matrixTable[matIndex] )");
            }
            if (!deferred)
                pGroup->pTriList->prepareLighting(pDevice);
            pGroup->pTriList->render(pDevice, material, receivesGlobalTexture);
            if (RenStatistics* pStatistics = pDevice->statistics())
                pStatistics->incPolysCount(pGroup->pTriList->nTriangles());
        }
    }
}

// Measures from the root's bind position, not from the mesh origin: with the root at x = 10,
// vertices from 8 to 14 give a box from -2 to 4. The rotation of rootBindTransform is not used.
// Call it after build, which converts the positions, and before perWrite, which drops them;
// without records the old volume stays.
void RenSkinnedMesh::computeBounds(const MexTransform3d& rootBindTransform)
{
    if (!pVertexRecords_ || pVertexRecords_->empty())
        return;
    const MexPoint3d p = rootBindTransform.position();
    MexPoint3d lo(1e9f, 1e9f, 1e9f);
    MexPoint3d hi(-1e9f, -1e9f, -1e9f);
    for (const RenSkinnedVertexRecord& r : *pVertexRecords_)
    {
        const MexPoint3d& q = r.position;
        lo = MexPoint3d(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()), std::min(lo.z(), q.z()));
        hi = MexPoint3d(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()), std::max(hi.z(), q.z()));
    }
    const MexPoint3d boxLow(lo.x() - p.x(), lo.y() - p.y(), lo.z() - p.z());
    const MexPoint3d boxHigh(hi.x() - p.x(), hi.y() - p.y(), hi.z() - p.z());
    pBoundingVolume_->setBox(MexAlignedBox3d(boxLow, boxHigh));
    const MexPoint3d c((boxLow.x() + boxHigh.x()) / 2, (boxLow.y() + boxHigh.y()) / 2, (boxLow.z() + boxHigh.z()) / 2);
    float largest = 0.0f;
    for (const RenSkinnedVertexRecord& r : *pVertexRecords_)
    {
        // The radius reaches to the farthest vertex rather than to the corner of the box, which
        // can be farther: vertices at x = -1 and 1 and at y = -1 and 1 give 1, not 1.41. Squares
        // are compared, so one root is enough.
        const float dx = r.position.x() - p.x() - c.x();
        const float dy = r.position.y() - p.y() - c.y();
        const float dz = r.position.z() - p.z() - c.z();
        largest = std::max(largest, dx * dx + dy * dy + dz * dz);
    }
    pBoundingVolume_->setSphere(MexSphere3d(c, std::sqrt(largest)));
}

void RenSkinnedMesh::boneVolume(std::size_t index, MexPoint3d& low, MexPoint3d& high) const
{
    if (index >= boneVolumes_.size())
    {
        low = high = MexPoint3d(0, 0, 0);
        return;
    }
    low = boneVolumes_[index].low;
    high = boneVolumes_[index].high;
}

std::ostream& operator<<(std::ostream& out, const RenSkinnedMesh& mesh)
{
    out << "RenSkinnedMesh " << mesh.name_ << (mesh.built_ ? " built" : "") << ", " << mesh.boneParents_.size()
        << " bones, " << mesh.pMaterials_->size() << " materials";
    for (std::size_t i = 0; i < mesh.vertexSetLists_.size(); ++i)
        out << "; material " << i << ": " << mesh.vertexSetLists_[i]->size() << " vertex set(s)";
    return out;
}

void perWrite(PerOstream& out, const RenSkinnedBoneVolume& volume)
{
    out << volume.low << volume.high;
}

void perRead(PerIstream& in, RenSkinnedBoneVolume& volume)
{
    in >> volume.low >> volume.high;
}

namespace
{
void writeRawCount(PerOstream& out, std::uint32_t value)
{
    // Raw mode is switched on for this value alone; readRawCount brackets it in the same way, and
    // the two must stay alike or the rest of the file is misread.
    Persistence::instance().setRawMode(out, true);
    perWriteRaw(out, value);
    Persistence::instance().setRawMode(out, false);
}

// A raw count from the file, refused when the bytes left cannot hold that many items of the
// smallest size (a source of unknown size is read ahead that far).
std::uint32_t readRawCount(PerIstream& in, std::uint32_t smallestItem)
{
    Persistence::instance().setRawMode(in, true);
    std::uint32_t value = 0;
    perReadRaw(in, value);
    Persistence::instance().setRawMode(in, false);
    // Multiplied in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the
    // check.
    if (!in.failed() && !in.hasBytes(std::uint64_t(value) * smallestItem))
    {
        in.fail("skinned mesh: a count larger than the file");
        return 0;
    }
    return in.failed() ? 0 : value;
}
} // namespace

// Writes the fields of the mesh, then for each material its sets and for each set its groups, with
// the counts ahead of the items. perRead takes the fields in this same order, so a change here
// needs the same change there.
void perWrite(PerOstream& out, const RenSkinnedMesh& mesh)
{
    Persistence& persistence = Persistence::instance();
    out << mesh.built_;
    out << mesh.name_;
    out << static_cast<const RenMaterialVec*>(mesh.pMaterials_);
    out << static_cast<const RenBoundingVolume*>(mesh.pBoundingVolume_);
    out << mesh.boneParents_;
    out << mesh.boneVolumes_;
    writeRawCount(out, std::uint32_t(mesh.vertexSetLists_.size()));
    for (const RenSkinnedMesh::VertexSets* pSets : mesh.vertexSetLists_)
    {
        writeRawCount(out, std::uint32_t(pSets->size()));
        for (const RenSkinnedVertexSet* pSet : *pSets)
        {
            persistence.setRawMode(out, true);
            perWriteRaw(out, std::uint32_t(pSet->blendGroups_.size()));
            perWriteRaw(out, std::uint32_t(pSet->blendState_));
            perWriteRaw(out, pSet->nMatrices_);
            persistence.setRawMode(out, false);
            out << static_cast<const RenIVertexDataBase*>(pSet->pVertices_);
            for (const RenSkinnedBlendGroup* pGroup : pSet->blendGroups_)
            {
                persistence.setRawMode(out, true);
                perWriteRaw(out, pGroup->paletteLength);
                persistence.writeRaw(out, pGroup->palette, 8);
                persistence.setRawMode(out, false);
                out << static_cast<const RenITriList*>(pGroup->pTriList);
            }
        }
    }
    // The source records are dropped once the built sets are stored, although the mesh comes in as
    // const. Afterwards nVertices gives 0 and the mesh can still be drawn, but its bounds cannot
    // be computed again.
    const_cast<RenSkinnedMesh&>(mesh).deleteSourceData();
}

void perRead(PerIstream& in, RenSkinnedMesh& mesh)
{
    Persistence& persistence = Persistence::instance();
    mesh.deleteSourceData();
    in >> mesh.built_;
    in >> mesh.name_;
    delete mesh.pMaterials_;
    mesh.pMaterials_ = nullptr;
    perReadOwnedPointer(in, mesh.pMaterials_);
    // nMaterials, copyMaterials and build use the pointer unchecked, so a file that gives none
    // leads to a fresh vector, not a null.
    if (!mesh.pMaterials_)
        mesh.pMaterials_ = new RenMaterialVec(5);
    delete mesh.pBoundingVolume_;
    mesh.pBoundingVolume_ = nullptr;
    perReadOwnedPointer(in, mesh.pBoundingVolume_);
    if (!mesh.pBoundingVolume_)
        mesh.pBoundingVolume_ = new RenBasicBoundingVolume;
    in >> mesh.boneParents_;
    in >> mesh.boneVolumes_;

    const std::uint32_t maxMatrices = RenIDevice::pRenIDev() ? RenIDevice::pRenIDev()->capabilities().maxVertexBlendMatrices() : 0;
    // Four bytes is the least an entry takes, its own set count; a set below takes at least 12,
    // for its three raw values.
    const std::uint32_t nEntries = readRawCount(in, 4);
    for (std::uint32_t e = 0; e < nEntries && !in.failed(); ++e)
    {
        RenSkinnedMesh::VertexSets* pSets = new RenSkinnedMesh::VertexSets;
        // Owned by the mesh before anything is read into it, so input that fails halfway leaves it
        // to the destructor. The sets and groups below follow the same pattern.
        mesh.vertexSetLists_.push_back(pSets);
        const std::uint32_t nSets = readRawCount(in, 12);
        for (std::uint32_t i = 0; i < nSets && !in.failed(); ++i)
        {
            RenSkinnedVertexSet* pSet = new RenSkinnedVertexSet;
            pSets->push_back(pSet);
            persistence.setRawMode(in, true);
            std::uint32_t nGroups = 0, blendState = 0;
            perReadRaw(in, nGroups);
            perReadRaw(in, blendState);
            perReadRaw(in, pSet->nMatrices_);
            persistence.setRawMode(in, false);
            if (!in.failed() && !in.hasBytes(std::uint64_t(nGroups) * 12))
                in.fail("skinned mesh: a count larger than the file");
            pSet->blendState_ = std::int32_t(blendState);
            perReadOwnedPointer(in, pSet->pVertices_);
            // The mode is not in the file but chosen for the present device: with a limit of 2
            // matrices, a set of 4 is processed in software and a set of 2 in hardware. Without a
            // device the limit is 0 and a set with any matrices gets software.
            pSet->softwareProcessing_ = maxMatrices < pSet->nMatrices_;
            for (std::uint32_t g = 0; g < nGroups && !in.failed(); ++g)
            {
                RenSkinnedBlendGroup* pGroup = new RenSkinnedBlendGroup;
                pSet->blendGroups_.push_back(pGroup);
                persistence.setRawMode(in, true);
                perReadRaw(in, pGroup->paletteLength);
                persistence.readRaw(in, pGroup->palette, 8);
                persistence.setRawMode(in, false);
                // A palette names at most 8 bones.
                if (pGroup->paletteLength > 8)
                    in.fail("skinned mesh: a palette longer than 8");
                perReadOwnedPointer(in, pGroup->pTriList);
                if (pGroup->pTriList)
                    pGroup->pTriList->setSoftwareProcessing(pSet->softwareProcessing_);
            }
        }
    }
}
