/*
 * Keeps two lists of pointers, hand-held objects and corpses, and tells registered observers when
 * something joins or leaves. Arrivals are appended, so the lists stay in order of arrival, and the
 * searches by id or distance walk them from the front. A search for a single thing writes its
 * output pointer only on success, so its result must be tested first. The lists and the observers
 * sit in one implementation object on the heap.
 */
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"

#include "maths/point3d.hpp"

#include <algorithm>
#include <ostream>

// The observers are kept in the order they were registered.
class VLLogWorldObjectsStoreImpl
{
public:
    // Takes out a single entry: an item added twice stays listed once after one removal, and an
    // item not found leaves the list alone.
    template <class Item>
    static void eraseFirst(ctl_list<Item*>& list, const Item* pItem)
    {
        const auto found = std::find(list.begin(), list.end(), pItem);
        if (found != list.end())
            list.erase(found);
    }

    template <class Item>
    static bool findById(const ctl_list<Item*>& list, std::uint32_t id, Item** ppItem)
    {
        for (Item* pItem : list)
            if (pItem->clientData() == id)
            {
                *ppItem = pItem;
                return true;
            }
        return false;
    }

    VLLogWorldObjectsStore::Objects objects;
    VLLogWorldObjectsStore::Corpses corpses;
    ctl_vector<VLLogWorldObjectsStoreObserver*> observers;
};

VLLogWorldObjectsStore::VLLogWorldObjectsStore() : pImpl_(new VLLogWorldObjectsStoreImpl) {}

VLLogWorldObjectsStore::~VLLogWorldObjectsStore()
{
    // The objects go first, while pImpl_ is still there, because one that takes itself out calls
    // remove, which uses both the list and the observers.
    deleteObjects();
    delete pImpl_;
}

void VLLogWorldObjectsStore::deleteObjects()
{
    Objects& objects = pImpl_->objects;
    while (!objects.empty())
    {
        // The last entry is fetched anew in each round because a delete may shorten the list by
        // itself. With A and B listed, deleting B either leaves A at the back, and nothing is
        // popped, or leaves B's pointer there, and it is popped.
        VLLogHandHeldObject* pObject = objects.back();
        delete pObject;
        // One that did not lie in the world did not take itself out.
        if (!objects.empty() && objects.back() == pObject)
            objects.pop_back();
    }
}

void VLLogWorldObjectsStore::showRaceObjects(VLLogWorldObjectsStoreObserver* pObserver)
{
    if (!isObserver(pObserver))
        pImpl_->observers.push_back(pObserver);
}

void VLLogWorldObjectsStore::hideRaceObjects(VLLogWorldObjectsStoreObserver* pObserver)
{
    auto& observers = pImpl_->observers;
    const auto found = std::find(observers.begin(), observers.end(), pObserver);
    if (found != observers.end())
        observers.erase(found);
}

bool VLLogWorldObjectsStore::isObserver(const VLLogWorldObjectsStoreObserver* pObserver) const
{
    const auto& observers = pImpl_->observers;
    return std::find(observers.begin(), observers.end(), pObserver) != observers.end();
}

void VLLogWorldObjectsStore::add(VLLogHandHeldObject* pObject)
{
    pImpl_->objects.push_back(pObject);
    // The loop walks the live vector, not a copy, so an observer must not register or leave during
    // the call; the same holds for the other three notifying methods.
    for (VLLogWorldObjectsStoreObserver* pObserver : pImpl_->observers)
        pObserver->objectAdded(pObject);
}

void VLLogWorldObjectsStore::remove(VLLogHandHeldObject* pObject)
{
    for (VLLogWorldObjectsStoreObserver* pObserver : pImpl_->observers)
        pObserver->objectRemoved(pObject);
    VLLogWorldObjectsStoreImpl::eraseFirst(pImpl_->objects, pObject);
}

void VLLogWorldObjectsStore::addCorpse(VLLogCorpse* pCorpse)
{
    pImpl_->corpses.push_back(pCorpse);
    for (VLLogWorldObjectsStoreObserver* pObserver : pImpl_->observers)
        pObserver->corpseAdded(pCorpse);
}

void VLLogWorldObjectsStore::removeCorpse(VLLogCorpse* pCorpse)
{
    for (VLLogWorldObjectsStoreObserver* pObserver : pImpl_->observers)
        pObserver->corpseRemoved(pCorpse);
    VLLogWorldObjectsStoreImpl::eraseFirst(pImpl_->corpses, pCorpse);
}

bool VLLogWorldObjectsStore::containsObject(const VLLogHandHeldObject* pObject) const
{
    const Objects& objects = pImpl_->objects;
    return std::find(objects.begin(), objects.end(), pObject) != objects.end();
}

bool VLLogWorldObjectsStore::containsCorpse(const VLLogCorpse* pCorpse) const
{
    const Corpses& corpses = pImpl_->corpses;
    return std::find(corpses.begin(), corpses.end(), pCorpse) != corpses.end();
}

const VLLogWorldObjectsStore::Corpses& VLLogWorldObjectsStore::objects() const
{
    return pImpl_->corpses;
}

const VLLogWorldObjectsStore::Objects& VLLogWorldObjectsStore::handHeldObjects() const
{
    return pImpl_->objects;
}

bool VLLogWorldObjectsStore::nearestObject(const MexPoint3d& point, VLLogHandHeldObject** ppObject) const
{
    // List order decides, not closeness: with squared distances of 0.09 and 0.01 the earlier
    // object is taken, although it is 0.3 units away.
    for (VLLogHandHeldObject* pObject : pImpl_->objects)
        if (pObject->position().sqrEuclideanDistance(point) < 0.1f)
        {
            *ppObject = pObject;
            return true;
        }
    return false;
}

bool VLLogWorldObjectsStore::findObjectById(std::uint32_t id, VLLogHandHeldObject** ppObject) const
{
    return VLLogWorldObjectsStoreImpl::findById(pImpl_->objects, id, ppObject);
}

bool VLLogWorldObjectsStore::findById(std::uint32_t id, VLLogCorpse** ppCorpse) const
{
    return VLLogWorldObjectsStoreImpl::findById(pImpl_->corpses, id, ppCorpse);
}

bool VLLogWorldObjectsStore::nearestObjectOfKind(const MexPoint3d& point, VLLogHandHeldObject** ppObject, int kind,
                                                 std::int32_t race) const
{
    // This is a squared distance, 1,000 times 1,000, so no square root is needed and an object
    // exactly 1,000 away is not found.
    float best = 1000000.0f;
    VLLogHandHeldObject* pBest = nullptr;
    for (VLLogHandHeldObject* pObject : pImpl_->objects)
    {
        if (pObject->objectType() != kind)
            continue;
        const float distance = pObject->position().sqrEuclideanDistance(point);
        // The strict comparison keeps the earlier of two equals: squared distances 25, 9 and 9
        // give the second object. Written with the negation, it also passes over a distance that
        // is not a number.
        if (!(distance < best))
            continue;
        // The place trackers that tell which races are heading for an object come with them.
        static_cast<void>(race);
        best = distance;
        pBest = pObject;
    }
    if (!pBest)
        return false;
    *ppObject = pBest;
    return true;
}

std::size_t VLLogWorldObjectsStore::corpsesWithin(const MexPoint3d& point, float radius,
                                                  ctl_vector<VLLogCorpse*>& corpses) const
{
    const float limit = radius * radius;
    for (VLLogCorpse* pCorpse : pImpl_->corpses)
    {
        MexPoint3d at;
        static_cast<const W4dSubject*>(pCorpse)->position(&at);
        const float dx = at.x() - point.x();
        const float dy = at.y() - point.y();
        // The edge counts as inside here, unlike in the trap circle: 3 and 4 away with radius 5
        // gives 25 <= 25, and the corpse is taken.
        if (dx * dx + dy * dy <= limit)
            corpses.push_back(pCorpse);
    }
    // Entries the caller already had are counted too: two before and one found give 3.
    return corpses.size();
}

std::ostream& operator<<(std::ostream& out, const VLLogWorldObjectsStore& store)
{
    const void* pAddress = &store;
    const void* pImpl = store.pImpl_;
    return out << "VLLogWorldObjectsStore " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogWorldObjectsStoreImpl " << pImpl << " start\n"
               << "VLLogWorldObjectsStoreImpl " << pImpl << " end\n"
               << "VLLogWorldObjectsStore " << pAddress << " end\n";
}
