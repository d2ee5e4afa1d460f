#pragma once
// W4dSubject: a thing in the world that others watch. It may be bound to an entity, which shows
// it in the world and which it owns (unless the entity waits in the deletion queue), and tells
// its observers of events, last attached first. Its client data is mirrored into its entity, so
// that code which finds an entity can get back to the game object.

#include "containers/pvector.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class MexTransform3d;
class PerIstream;
class PerOstream;
class W4dEntity;
class W4dObserver;
class W4dSubjectImpl;

class W4dSubject
{
public:
    // Binds the subject to the entity.
    explicit W4dSubject(W4dEntity* pEntity);
    W4dSubject();
    explicit W4dSubject(PerConstructor);
    W4dSubject(const W4dSubject&) = delete;
    W4dSubject& operator=(const W4dSubject&) = delete;
    // Deletes the entity unless it is queued for deletion; observers are not told (the owner
    // notifies event 0 first).
    virtual ~W4dSubject();

    static const char* perClassName() { return "W4dSubject"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    virtual void debugPrint(std::ostream& out) const;

    // At the end of the list unless attached already.
    void attach(W4dObserver* pObserver);
    // At once; nothing when not attached.
    void detach(W4dObserver* pObserver);
    // From the last observer to the first; event 0 detaches every observer.
    void notifyObservers(std::int32_t event, std::int32_t data = 0);
    std::size_t nObservers() const;

    // The subject must have an entity.
    void position(MexPoint3d* pPosition) const;
    const MexTransform3d& globalTransform() const;

    std::uint32_t clientData() const;
    void clientData(std::uint32_t value);

    W4dEntity* pEntity() const;
    bool hasEntity() const;
    // An earlier entity is not released.
    void entity(W4dEntity* pEntity);
    // The entity forgets the subject and its client data; it is not deleted.
    void clearEntity();

    friend void perWrite(PerOstream&, const W4dSubject&) {}
    friend void perRead(PerIstream&, W4dSubject&) {}
    friend std::ostream& operator<<(std::ostream&, const W4dSubject&);

private:
    W4dSubjectImpl* pImpl_;
};
