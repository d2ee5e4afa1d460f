/*
 * Keeps an actor's scene-graph entity in step with its class, race and upgrade count. The entity,
 * counters, race and history of former classes sit in one implementation object, and derived
 * actors supply the current class through virtual hooks. A change of look copies visuals from
 * repository models onto the entity's links of the same name, and race textures go on after the
 * meshes. Restoring a loaded actor fills in the base model first, then repeats the upgrades one at
 * a time through the same path as live play. Hits add a short-lived blood entity that the deletion
 * queue removes.
 */
#include "game/data/actor.hpp"

#include "base/debugprint.hpp"
#include "game/data/actorimpl.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/materialoverlay.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/racechanger.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/linkiterator.hpp"
#include "world/materialvariant.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
// The result stays unset when the repository has no model of that name, so callers test isSet()
// before they use it.
CtlCountedPtr<W4dEntity> prototype(const string& name)
{
    CtlCountedPtr<W4dEntity> result;
    W4dEntityRepository::instance().prototypeEntity(&result, name);
    return result;
}

// The link gets a copy of the visual in place of its own.
void giveVisual(W4dEntity& link, const W4dPhysicalObject& visual)
{
    // The old visual goes first, then the copy is made for this link and attached, and
    // finishCopy() runs once the link holds it.
    link.clearPhysicalObject();
    W4dPhysicalObject* pCopy = visual.clone(&link);
    link.physicalObject(pCopy);
    pCopy->finishCopy();
}
} // namespace

VLPhysActorImpl::VLPhysActorImpl(W4dEntity* pEntity, VLPhysRace race) : pEntity(pEntity), race(race)
{
    // Room for two upgrades without a reallocation; a longer history still grows as usual.
    classHistory.reserve(2);
}

std::ostream& operator<<(std::ostream& out, const VLPhysActorImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysActorImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysActorImpl", &impl);
    return out;
}

VLPhysActor::VLPhysActor(W4dEntity* pEntity, VLPhysRace race) : pImpl_(new VLPhysActorImpl(pEntity, race))
{
}

VLPhysActor::VLPhysActor(PerConstructor) : pImpl_(nullptr)
{
}

VLPhysActor::~VLPhysActor()
{
    delete pImpl_;
}

// The base has no class name to change, so the three hooks are empty here. upgrade(), downgrade()
// and replaceEntity() call them at the point where a derived actor has to switch its class.
void VLPhysActor::changeToUpgradeClass(std::uint32_t)
{
}

void VLPhysActor::changeToClass(const string&)
{
}

void VLPhysActor::switchToDamagedForm()
{
}

bool VLPhysActor::isComplete() const
{
    // The persistence constructor leaves pImpl_ null until a read fills it, and a read that fails
    // early leaves pEntity null, so both are tested.
    return pImpl_ != nullptr && pImpl_->pEntity != nullptr;
}

W4dEntity& VLPhysActor::entity() const
{
    return *pImpl_->pEntity;
}

const MexTransform3d& VLPhysActor::globalTransform() const
{
    return pImpl_->pEntity->globalTransform();
}

void VLPhysActor::setTransform(const MexTransform3d& globalTransform)
{
    pImpl_->pEntity->globalTransform(globalTransform);
}

const VLPhysObjectData* VLPhysActor::initialObjectData() const
{
    // The front of the history is the oldest class, the one left by the first upgrade. It is kept
    // by name, hence the lookup.
    if (pImpl_->upgradeIndex != 0 && !pImpl_->classHistory.empty())
        return VLPhysDataParser::instance().objectData(pImpl_->classHistory.front());
    return objectData();
}

VLPhysRace VLPhysActor::race() const
{
    return pImpl_->race;
}

void VLPhysActor::setRace(VLPhysRace race)
{
    pImpl_->race = race;
    // NO_RACE is stored but changes no texture, so the entity keeps the look it had.
    if (race != NO_RACE)
        applyRaceTextures(race, pImpl_->upgradeLevel);
}

void VLPhysActor::applyRaceTextures(VLPhysRace race, std::uint32_t level)
{
    const W4dMaterialVariant* pSubstitution = VLPhysRaceChanger::instance().substitution(*this, race, level);
    if (pSubstitution)
        pSubstitution->applyToMatchingLinks(*pImpl_->pEntity);
}

std::uint32_t VLPhysActor::upgradeLevel() const
{
    return pImpl_->upgradeLevel;
}

std::uint32_t VLPhysActor::upgradeIndex() const
{
    return pImpl_->upgradeIndex;
}

void VLPhysActor::replaceLinkVisuals(const string& modelName)
{
    const CtlCountedPtr<W4dEntity> model = prototype(modelName);
    if (!model.isSet())
        return;
    for (W4dLinkIterator it(*model); !it.isFinished(); ++it)
    {
        const W4dEntity& modelLink = *it.current();
        W4dEntity* pLink = nullptr;
        // Links are matched by name, not by position. A link that the model lacks, or for which it
        // has no visual, keeps its present one.
        if (modelLink.hasPhysicalObject() && pImpl_->pEntity->findLinkByPooledName(modelLink.name(), &pLink))
            giveVisual(*pLink, *modelLink.physicalObject());
    }
}

void VLPhysActor::upgrade()
{
    const VLPhysObjectData* pClass = objectData();
    // Entry 1 of the upgrade list is the one read below, so the class needs at least two entries.
    if (!pClass || pClass->nUpgrades() < 2)
        return;
    VLPhysActorImpl& impl = *pImpl_;
    ++impl.upgradeLevel;
    ++impl.upgradeIndex;
    // The class being left is recorded before the hook switches away from it, so that downgrade()
    // finds it at the back of the history. The upgrade's name is likewise copied before the
    // switch.
    impl.classHistory.push_back(pClass->name());
    const string upgradeName = pClass->upgrade(1);
    changeToUpgradeClass(impl.upgradeLevel);
    replaceLinkVisuals(upgradeName);
    removeMaterialOverlay(impl.pEntity);
    if (impl.race != NO_RACE)
        applyRaceTextures(impl.race, impl.upgradeLevel);
}

void VLPhysActor::downgrade()
{
    VLPhysActorImpl& impl = *pImpl_;
    if (impl.upgradeIndex == 0 || impl.classHistory.empty())
        return;
    --impl.upgradeIndex;
    impl.upgradeLevel = impl.upgradeIndex;
    changeToClass(impl.classHistory.back());
    // The visuals are laid on again from the oldest class to the one returned to, so later classes
    // win on shared links. After A to B to C the history is A, B: a downgrade makes B current,
    // applies A's then B's visuals, and the pop leaves A.
    for (const string& className : impl.classHistory)
        replaceLinkVisuals(className);
    if (impl.race != NO_RACE)
        applyRaceTextures(impl.race, impl.upgradeLevel);
    impl.classHistory.pop_back();
}

void VLPhysActor::applyBaseModel()
{
    const VLPhysObjectData* pClass = objectData();
    if (!pClass || !pClass->hasBaseModel())
        return;
    const CtlCountedPtr<W4dEntity> base = prototype(pClass->baseModel());
    if (!base.isSet())
        return;
    W4dEntity& entity = *pImpl_->pEntity;
    if (!entity.hasAnimations() && base->hasAnimations())
        entity.animations(*base->animations());
    for (W4dLinkIterator it(entity); !it.isFinished(); ++it)
    {
        W4dEntity& link = *it.current();
        W4dEntity* pBaseLink = nullptr;
        // Just the gaps are filled: a link that already has a visual is never overwritten by the
        // base model.
        if (!link.hasPhysicalObject() && base->findLinkByPooledName(link.name(), &pBaseLink) &&
            pBaseLink->hasPhysicalObject())
            giveVisual(link, *pBaseLink->physicalObject());
    }
}

void VLPhysActor::restoreLook()
{
    applyBaseModel();
    VLPhysActorImpl& impl = *pImpl_;
    // A count beyond the chain (a damaged file) replays the chain once.
    const std::uint32_t nUpgrades = std::min(impl.upgradeIndex, upgradeChainLength(objectData()));
    // upgrade() raises both counters itself, so they start again from zero. A stored index of 2 on
    // a chain of 2 runs it twice and ends at 2 again, with the history, which is not saved,
    // rebuilt on the way.
    impl.upgradeIndex = 0;
    impl.upgradeLevel = 0;
    if (impl.race != NO_RACE)
        applyRaceTextures(impl.race, 0);
    for (std::uint32_t i = 0; i < nUpgrades; ++i)
        upgrade();
}

const VLPhysObjectData* VLPhysActor::upgradeClassOf(const VLPhysObjectData& objectData) const
{
    return &objectData;
}

std::uint32_t VLPhysActor::upgradeChainLength(const VLPhysObjectData* pClass) const
{
    // Classes already passed. With A to B to C, where C has no upgrade, it ends as A, B and the
    // length is 2. With A to B and back to A, the search finds A and the length is also 2. The
    // default upgradeClassOf() returns the same class, which gives 1.
    std::vector<const VLPhysObjectData*> met;
    while (pClass && pClass->nUpgrades() >= 2)
    {
        met.push_back(pClass);
        pClass = upgradeClassOf(*pClass);
        if (std::find(met.begin(), met.end(), pClass) != met.end())
            break;
    }
    return static_cast<std::uint32_t>(met.size());
}

W4dEntity* VLPhysActor::replaceEntity()
{
    W4dEntity* pOld = pImpl_->pEntity;
    const std::uint32_t clientData = pOld->clientData();
    switchToDamagedForm();
    // Asked for after the switch, so the new entity is built from the damaged class where the
    // actor has one.
    const VLPhysObjectData* pClass = objectData();
    const CtlCountedPtr<W4dEntity> model = pClass ? prototype(pClass->name()) : CtlCountedPtr<W4dEntity>();
    if (!model.isSet())
        return nullptr;
    // The same parent and local transform put the new entity exactly where the old one stands.
    // Both exist until the caller deletes the returned one.
    W4dEntity* pNew = new W4dEntity(*model, pOld->pParent(), pOld->localTransform());
    pNew->clientData(clientData);
    pImpl_->pEntity = pNew;
    return pOld;
}

void VLPhysActor::spurtBlood(const MexPoint3d& hitPoint, int)
{
    W4dEntity& entity = *pImpl_->pEntity;
    MexPoint3d local = hitPoint;
    // The spurt becomes a child of the entity, so the point and its direction from the box centre
    // are worked out in the entity's own space.
    entity.globalTransform().transformInverse(local);
    MexPoint3d centre;
    entity.boundingVolume().box().centroid(centre);
    MexVec3 d(local.x() - centre.x(), local.y() - centre.y(), local.z() - centre.z());
    // A hit at the centre gives no direction to build axes from, so a fixed one stands in.
    if (d.length() < 0.0001f)
        d = MexVec3(1, 0, 1);

    MexTransform3d spurt;
    // Along x (either way) the z axis has no part of x to take its x axis from: x along d then.
    const bool alongX = std::fabs(d.y()) < 0.0001f && std::fabs(d.z()) < 0.0001f;
    // For d = (0, 3, 0) the z axis follows d and x is the reference. For d = (2, 0, 0) that
    // reference would be parallel to d, so the x axis follows d and y is the reference.
    if (alongX)
        spurt.setFromAxes(MexTransform3d::X_XY, d, MexVec3(0, 1, 0), local);
    else
        spurt.setFromAxes(MexTransform3d::Z_ZX, d, MexVec3(1, 0, 0), local);
    // A non-zero setting drops the computed orientation and keeps the hit point alone.
    if (SysRegistry::instance().queryIntegerValue("in game options\\blood", "default orientation",
                                                  SysRegistry::CURRENT_USER) != 0)
        spurt = MexTransform3d(local);

    const double now = SimManager::instance().simTime().time();
    const CtlCountedPtr<W4dEntity> model = prototype(string("bloodspurt"));
    if (!model.isSet())
        return;
    W4dEntity* pSpurt = new W4dEntity(*model, &entity, spurt);
    // Stays 0 when the class, the animations or the named animation is missing; the spurt is then
    // due for deletion at the current time.
    double length = 0.0;
    const VLPhysObjectData* pClass = objectData();
    W4dEntityAnimation* pAnimation = nullptr;
    if (pClass && pSpurt->hasAnimations() && (*pSpurt->animations()).isSet() &&
        (*pSpurt->animations())->animation(std::string_view(pClass->bloodspurt().c_str()), &pAnimation))
    {
        length = pAnimation->duration();
        pAnimation->play(pSpurt, now, 1, 2);
    }
    W4dDeletionQueue::instance().add(pSpurt, now + length);
}

std::ostream& operator<<(std::ostream& out, const VLPhysActor& actor)
{
    baseWriteDebugStart(out, "VLPhysActor", &actor);
    out << *actor.pImpl_;
    baseWriteDebugEnd(out, "VLPhysActor", &actor);
    return out;
}
