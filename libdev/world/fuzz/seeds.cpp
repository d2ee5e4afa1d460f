// Writes the seed inputs of the stored entity tree harness into the folder given, or, without
// one, checks that each seed reads back whole: a bare tree, a composite with a moving link and
// attachment points, a scaled entity, an entity showing a two-level mesh object, and a skinned
// composite with a bone piece.

#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/persistentclasses.hpp"
#include "world/scaleplan.hpp"
#include "world/skinnedobject.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
MexTransform3d at(float x, float y, float z)
{
    return MexTransform3d(MexPoint3d(x, y, z));
}

std::string written(const W4dEntity* pRoot)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pRoot;
    }
    delete pRoot;
    return target.str();
}

std::vector<std::pair<std::string, std::string>> seeds()
{
    std::vector<std::pair<std::string, std::string>> result;
    W4dEntity* pRoot = new W4dEntity();
    new W4dEntity(pRoot, at(1, 2, 3));
    result.emplace_back("tree", written(pRoot));

    UtlStringSet& names = W4dManager::instance().nameSet();
    pRoot = new W4dEntity();
    W4dEntity* pModel = new W4dEntity(pRoot, at(0, 0, 0));
    W4dEntity* pLink = new W4dEntity(nullptr, at(0, 0, 1));
    pLink->name("turret");
    W4dEntity::Entities parts;
    parts.push_back(pLink);
    pModel->makeComposite(parts);
    pModel->entityImpl().attachmentDataForEdit(names.insert("smoke"), 1).add(MexPoint3d(1, 0, 0), {}, 1, 1, 1);
    pLink->entityPlanForEdit().motionPlan(
        W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(at(0, 0, 1), at(0, 0, 2), 2.0)), 1.0, 3, 4);
    result.emplace_back("composite", written(pRoot));

    pRoot = new W4dEntity();
    W4dEntity* pScaled = new W4dEntity(pRoot, at(0, 0, 0));
    RenScale half;
    half.x(0.5f);
    half.recomputeFlags();
    pScaled->scale(half, false);
    result.emplace_back("scaled", written(pRoot));

    pRoot = new W4dEntity();
    W4dEntity* pShown = new W4dEntity(pRoot, at(0, 0, 0));
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    ctl_vector<RenMeshInstance*> instances;
    instances.push_back(new RenFixedMeshInstance(mesh));
    instances.push_back(new RenFixedMeshInstance(mesh));
    ctl_vector<float> distances;
    distances.push_back(10.0f);
    distances.push_back(40.0f);
    pShown->physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(instances, distances))));
    result.emplace_back("mesh", written(pRoot));

    // A skinned composite: the skin on its first link, a bone piece on the second.
    pRoot = new W4dEntity();
    W4dEntity* pBody = new W4dEntity(pRoot, at(0, 0, 0));
    W4dEntity* pHips = new W4dEntity(nullptr, at(0, 0, 1));
    W4dEntity* pHead = new W4dEntity(pHips, at(0, 0, 1));
    W4dEntity::Entities skinParts;
    skinParts.push_back(pHips);
    pBody->makeComposite(skinParts);
    W4dSkinnedObject::BoneIds bones;
    bones.push_back(0);
    bones.push_back(1);
    W4dSkinnedObject* pSkin = new W4dSkinnedObject(
        pBody, 0, bones, W4dSkinnedObject::LODTablePtr(new W4dMeshLODTable(new RenSkinnedMeshInstance(), 50.0f)));
    pHips->physicalObject(pSkin);
    pHead->physicalObject(new W4dPhysicalSkinnedObject(pSkin, 0, 1));
    result.emplace_back("skinned", written(pRoot));
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    int failures = 0;
    for (const auto& [name, bytes] : seeds())
    {
        if (argc > 1)
        {
            std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << bytes;
            continue;
        }
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        W4dEntity* pRoot = nullptr;
        in >> pRoot;
        if (in.failed() || !pRoot)
        {
            std::fprintf(stderr, "seed %s: %s\n", name.c_str(), in.failed() ? in.errorText() : "no entity");
            ++failures;
        }
        delete pRoot;
    }
    return failures == 0 ? 0 : 1;
}
