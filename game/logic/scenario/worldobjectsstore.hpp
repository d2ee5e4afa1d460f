#pragma once
// VLLogWorldObjectsStore: the things that lie in the world without being creatures, the
// hand-held objects on the ground and the corpses, which enter and leave it themselves. Observers
// are told of every arrival (after it is listed) and departure (while it is still listed), in the
// order they were registered, each once. Removing what the store does not hold tells the observers
// and changes no list. Deleting the store deletes the objects still listed, the last first (each
// leaves the store as it goes); corpses are not deleted. Main thread only.

#include "containers/list.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class VLLogCorpse;
class VLLogHandHeldObject;
class VLLogWorldObjectsStoreImpl;

class VLLogWorldObjectsStoreObserver
{
public:
    virtual ~VLLogWorldObjectsStoreObserver() = default;
    virtual void objectAdded(VLLogHandHeldObject* pObject) = 0;
    virtual void objectRemoved(VLLogHandHeldObject* pObject) = 0;
    virtual void corpseAdded(VLLogCorpse* pCorpse) = 0;
    virtual void corpseRemoved(VLLogCorpse* pCorpse) = 0;
};

class VLLogWorldObjectsStore
{
public:
    using Objects = ctl_list<VLLogHandHeldObject*>;
    using Corpses = ctl_list<VLLogCorpse*>;

    VLLogWorldObjectsStore();
    ~VLLogWorldObjectsStore();
    VLLogWorldObjectsStore(const VLLogWorldObjectsStore&) = delete;
    VLLogWorldObjectsStore& operator=(const VLLogWorldObjectsStore&) = delete;

    // A second registration changes nothing; removing one not registered is ignored.
    void showRaceObjects(VLLogWorldObjectsStoreObserver* pObserver);
    void hideRaceObjects(VLLogWorldObjectsStoreObserver* pObserver);
    bool isObserver(const VLLogWorldObjectsStoreObserver* pObserver) const;

    void add(VLLogHandHeldObject* pObject);
    void remove(VLLogHandHeldObject* pObject);
    void addCorpse(VLLogCorpse* pCorpse);
    void removeCorpse(VLLogCorpse* pCorpse);
    // Deletes the objects still listed, as the destructor does.
    void deleteObjects();
    bool containsObject(const VLLogHandHeldObject* pObject) const;
    bool containsCorpse(const VLLogCorpse* pCorpse) const;
    // The corpses, as the spells, the enchanted items and the message broker read them.
    const Corpses& objects() const;
    const Objects& handHeldObjects() const;

    // The first object within a squared distance below 0.1 of the point.
    bool nearestObject(const MexPoint3d& point, VLLogHandHeldObject** ppObject) const;
    bool findObjectById(std::uint32_t id, VLLogHandHeldObject** ppObject) const;
    bool findById(std::uint32_t id, VLLogCorpse** ppCorpse) const;
    // The nearest object of the kind, less than 1,000 from the point (the earlier of two as near);
    // for a race other than 0, an object that an actor of the race is already heading for is passed
    // over.
    bool nearestObjectOfKind(const MexPoint3d& point, VLLogHandHeldObject** ppObject, int kind, std::int32_t race) const;
    // Appends the corpses whose 2D squared distance from the point is at most radius squared; the
    // size of the list afterwards.
    std::size_t corpsesWithin(const MexPoint3d& point, float radius, ctl_vector<VLLogCorpse*>& corpses) const;

    friend std::ostream& operator<<(std::ostream& out, const VLLogWorldObjectsStore& store);

private:
    VLLogWorldObjectsStoreImpl* pImpl_;
};
