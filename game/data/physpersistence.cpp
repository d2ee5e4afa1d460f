/*
 * Collects the actors and implementations registered with it and finishes them in one pass.
 * Registration only appends a pointer; fixUp() then restores class data, immobile set-up and
 * looks, and clear() forgets the lists. marks() and dropSince() let a caller undo the
 * registrations made after a certain point. Nothing here is owned, so a registered object must
 * stay alive until it has been fixed up or dropped.
 */
#include "game/data/physpersistence.hpp"

#include "base/debugprint.hpp"
#include "game/data/actorimpl.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/immobileactorimpl.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/mobileactorimpl.hpp"
#include "persistence/persistence.hpp"

#include <ostream>
#include <vector>

class VLPhysPersistenceImpl
{
public:
    // The reserved 64 places save early reallocations; the lists can grow beyond them.
    VLPhysPersistenceImpl()
    {
        mobileActors.reserve(64);
        actors.reserve(64);
        immobileImpls.reserve(64);
    }

    LevelInGame* pLevel = nullptr;
    // Not owned.
    std::vector<VLPhysMobileActor*> mobileActors;
    std::vector<VLPhysActor*> actors;
    std::vector<VLPhysImmobileActorImpl*> immobileImpls;
};

VLPhysPersistence& VLPhysPersistence::instance()
{
    static VLPhysPersistence persistence;
    return persistence;
}

// The two classes are registered with the persistence system while this object is built, which
// through instance() means at its first call.
VLPhysPersistence::VLPhysPersistence() : pImpl_(std::make_unique<VLPhysPersistenceImpl>())
{
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<VLPhysMobileActor>();
    persistence.registerClass<VLPhysImmobileActor>();
}

// Defined here because the implementation type is complete only in this file, and deleting it
// needs the complete type.
VLPhysPersistence::~VLPhysPersistence() = default;

void VLPhysPersistence::setLevel(LevelInGame* pLevel)
{
    pImpl_->pLevel = pLevel;
}

LevelInGame* VLPhysPersistence::level() const
{
    return pImpl_->pLevel;
}

void VLPhysPersistence::registerMobileActor(VLPhysMobileActor* pActor)
{
    pImpl_->mobileActors.push_back(pActor);
}

void VLPhysPersistence::registerActor(VLPhysActor* pActor)
{
    pImpl_->actors.push_back(pActor);
}

void VLPhysPersistence::registerImmobileImpl(VLPhysImmobileActorImpl* pImpl)
{
    pImpl_->immobileImpls.push_back(pImpl);
}

// The order counts: looks are restored last, when class data has been looked up and immobile
// implementations set up. The lists are not emptied, so a second call without clear() goes over
// the same objects again.
void VLPhysPersistence::fixUp()
{
    // Actors that a damaged file left without an implementation or an entity are passed over.
    for (VLPhysMobileActor* pActor : pImpl_->mobileActors)
        if (pActor->isComplete())
            pActor->refreshClassData();
    // The owner is tested first because the completeness check is called on it.
    for (VLPhysImmobileActorImpl* pImpl : pImpl_->immobileImpls)
        if (pImpl->pOwner && pImpl->pOwner->isComplete())
            pImpl->setUp();
    for (VLPhysActor* pActor : pImpl_->actors)
        if (pActor->isComplete())
            pActor->restoreLook();
}

void VLPhysPersistence::clear()
{
    pImpl_->mobileActors.clear();
    pImpl_->actors.clear();
    pImpl_->immobileImpls.clear();
}

VLPhysPersistence::Marks VLPhysPersistence::marks() const
{
    return {pImpl_->mobileActors.size(), pImpl_->actors.size(), pImpl_->immobileImpls.size()};
}

// With 5 actors at the mark and 8 now, the last 3 are dropped. The size tests matter when a list
// has shrunk since the mark, as after clear(): resize() would then grow it with null pointers,
// which fixUp() would dereference.
void VLPhysPersistence::dropSince(const Marks& marks)
{
    if (marks.mobileActors < pImpl_->mobileActors.size())
        pImpl_->mobileActors.resize(marks.mobileActors);
    if (marks.actors < pImpl_->actors.size())
        pImpl_->actors.resize(marks.actors);
    if (marks.immobileImpls < pImpl_->immobileImpls.size())
        pImpl_->immobileImpls.resize(marks.immobileImpls);
}

std::ostream& operator<<(std::ostream& out, const VLPhysPersistence& persistence)
{
    baseWriteDebugStart(out, "VLPhysPersistence", &persistence);
    out << persistence.pImpl_->mobileActors.size() << " mobile actors, " << persistence.pImpl_->actors.size()
        << " actors, " << persistence.pImpl_->immobileImpls.size() << " immobile implementations\n";
    baseWriteDebugEnd(out, "VLPhysPersistence", &persistence);
    return out;
}
