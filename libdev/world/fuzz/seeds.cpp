// Writes the seed inputs of the stored entity tree harness into the folder given, or, without
// one, checks that each seed reads back whole: a bare tree, a composite with a moving link and
// attachment points, a scaled entity, an entity showing a two-level mesh object, the animated
// demo model with its shadows and a table of every animation data kind, and a skinned
// composite with a bone piece, a torch with two particle emitters, and a root with a grid of
// domains joined by portals, entities that reach into several of them and a head tracking one.

#include "maths/quad3d.hpp"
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
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/colourpulsedata.hpp"
#include "world/compositemotiondata.hpp"
#include "world/domain.hpp"
#include "world/emitterdata.hpp"
#include "world/globalplanadaptor.hpp"
#include "world/lightdata.hpp"
#include "world/root.hpp"
#include "world/scaleplan.hpp"
#include "world/shadow.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/texturecycle.hpp"
#include "world/tracktargetplan.hpp"
#include "world/visibilityplan.hpp"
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

    // The animated demo model: a banner on a pole with a table of every animation data kind
    // the files hold, on a pole that casts a projected shadow and a fixed one.
    pRoot = new W4dEntity();
    W4dEntity* pPole = new W4dEntity(pRoot, at(0, 0, 0));
    W4dEntity* pBanner = new W4dEntity(nullptr, at(0, 0, 3));
    pBanner->name("banner");
    W4dEntity::Entities poleParts;
    poleParts.push_back(pBanner);
    pPole->makeComposite(poleParts);
    new W4dShadowProjected2d(pPole, at(0, 0, 1));
    new W4dShadowFixed(pPole, at(0, 0, 0.01f));
    new W4dShadowTerrainProjected(pPole, 0.05f);
    auto* pTable = new W4dAnimationTable();
    auto* pAuto = new W4dEntityAnimation("auto_");
    pAuto->autoPlay(true);
    auto* pCycle = new W4dTextureCycleDataTimeBasedI(10.0, 0, 1);
    pCycle->add(new W4dTextureCycleDataI("flame_b", 1, 4), 2.0);
    pAuto->addData(pCycle);
    auto* pFrames = new W4dCycleMultiTextureData(4.0, 1);
    pFrames->add(new W4dCycleTextureData("flame_b", 1, 4, 2));
    pAuto->addData(pFrames);
    auto* pPulse = new W4dMultiColourPulseData(1, 0);
    pPulse->add(new W4dColourPulseData("flame01_b", RenColour(1, 0, 0), RenColour(1, 1, 0), 0.5));
    pAuto->addData(pPulse);
    auto* pLight = new W4dLightData("banner");
    pLight->lifetime(2.0);
    pAuto->addData(pLight);
    pTable->add(pAuto);
    auto* pWave = new W4dEntityAnimation("wave");
    pWave->repetitions(3);
    pWave->useCopy(true);
    pWave->addData(new W4dUVTranslateData("flame02_b", 2.0, 0, MexVec2(1, 0), MexVec2(0, 0)));
    pWave->addData(new W4dUVRotationData("", 1.0, 0, MexPoint2d(0.5f, 0.5f), 0.0f, 1.0f));
    pWave->addData(new W4dUVEnvMapData("", 0, 1.0f));
    pWave->addData(new W4dUVTXWTranslateData("icons_a.tga", 2.0, 0, 0, 1));
    pWave->addData(new W4dSoundAnimationData("flap", 3u));
    pWave->addData(new W4dVisibilityAnimationData(CtlCountedPtr<W4dVisibilityPlan>(new W4dVisibilityPlan(true))));
    pWave->addData(new W4dScaleAnimationData(
        CtlCountedPtr<W4dScalePlan>(new W4dSimpleUniformScalePlan(1.0f, 1.5f, 2.0))));
    ctl_vector<W4dAnimationData*> group;
    W4dCompositeMotionData::Entries motion;
    motion.push_back(W4dCompositeMotionDataLinkEntry(
        names.insert("banner"),
        CtlIntrusiveCountedPtr<PhysMotionPlan>(new PhysLinearMotionPlan(at(0, 0, 3), at(0, 1, 3), 2.0))));
    group.push_back(new W4dCompositeMotionData(motion));
    ctl_vector<UtlPooledString> links;
    links.push_back(names.insert("banner"));
    pWave->add(group, links);
    pTable->add(pWave);
    pPole->animations(W4dEntity::AnimationTablePtr(pTable));
    result.emplace_back("animated", written(pRoot));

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

    // A torch: a flame of squares and sparks of spinning polygons hung on it by its emitter data,
    // which its table keeps for later plays.
    pRoot = new W4dEntity();
    W4dEntity* pTorch = new W4dEntity(pRoot, at(0, 0, 0));
    auto* pFlame = new W4dEmitterData();
    pFlame->growthAt(50.0f, 2.0f);
    pFlame->root("flame_b", 8, 11, 2, false);
    pFlame->apply(pTorch, 0.0, 1, 0);
    auto* pSparks = new W4dEmitterData();
    pSparks->emitterType(W4dEmitterData::STF);
    pSparks->particles(12);
    pSparks->apply(pTorch, 0.0, 1, 0);
    auto* pTorchTable = new W4dAnimationTable();
    auto* pBurn = new W4dEntityAnimation("burn");
    pBurn->addData(pFlame);
    pBurn->addData(pSparks);
    pTorchTable->add(pBurn);
    pTorch->animations(W4dEntity::AnimationTablePtr(pTorchTable));
    result.emplace_back("emitters", written(pRoot));

    // Read back and deleted from the root, the domains go before the wall that lists three of
    // them; the tower, inside the last domain, is read before the domains it lists.
    W4dRoot* pLevel = new W4dRoot(5);
    W4dEntity* pWall = new W4dEntity(pLevel, at(10, 10, 0));
    W4dDomain* pDomains[4];
    for (int i = 0; i < 4; ++i)
        pDomains[i] = new W4dDomain(pLevel, at(10.0f * float(i % 2), 10.0f * float(i / 2), 0));
    const MexQuad3d doorway(MexPoint3d(5, -5, 0), MexPoint3d(5, 5, 0), MexPoint3d(5, 5, 10), MexPoint3d(5, -5, 10));
    pDomains[0]->addPortalTo(pDomains[1], doorway, MexTransform3d());
    pDomains[2]->addPortalTo(pDomains[3], doorway, MexTransform3d());
    W4dEntity* pTower = new W4dEntity(pDomains[3], at(-1, -1, 0));
    for (int i : {0, 1, 2})
        pTower->intersects(pDomains[i], true);
    for (int i : {3, 2, 1})
        pWall->intersects(pDomains[i], true);
    W4dEntity* pWatcher = new W4dEntity(pTower, at(0, 0, 5));
    pWatcher->entityPlanForEdit().motionPlan(
        PhysMotionPlan::PlanPtr(new W4dTrackTargetPlan(pWatcher, pWall, MexTransform3d(), W4dTrackTargetPlan::Z_AXIS,
                                                       W4dTrackTargetPlan::X_AXIS, 0.5f, 100.0)),
        0.0, 1);
    w4dAddGlobalPlan(*pWall, PhysMotionPlan::PlanPtr(new PhysLinearMotionPlan(at(10, 10, 0), at(10, 12, 0), 4.0)),
                     0.0, 1, 0);
    result.emplace_back("domains", written(pLevel));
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
