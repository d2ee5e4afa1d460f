/*
 * Binds a watched object to its entity and passes events to its observers, with the state held in
 * a W4dSubjectImpl that each constructor creates and the destructor deletes. entity() and
 * clearEntity() set or clear two links together: the pointer to the entity here and the entity's
 * pointer back. Client data is kept here and copied to the entity on binding and on each change.
 * notifyObservers() allows for observers that detach while they are being told.
 */
#include "world/subject.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/observer.hpp"

#include <algorithm>
#include <ostream>

class W4dSubjectImpl
{
public:
    explicit W4dSubjectImpl(W4dSubject* pSubject) : pSubject_(pSubject) {}
    ~W4dSubjectImpl()
    {
        if (pEntity_)
        {
            // Cleared first, so code that runs while the entity is deleted, or while it still
            // waits in the queue, does not reach a subject that is going away.
            pEntity_->entityImpl().pSubject_ = nullptr;
            if (!pEntity_->isQueuedForDeletion())
                delete pEntity_;
        }
        delete pObservers_;
    }

    W4dEntity* pEntity_ = nullptr;
    ctl_pvector<W4dObserver>* pObservers_ = nullptr;
    W4dSubject* pSubject_;
    std::uint32_t clientData_ = 0;
};

W4dSubject::W4dSubject(W4dEntity* pEntity) : pImpl_(new W4dSubjectImpl(this))
{
    entity(pEntity);
}

W4dSubject::W4dSubject() : pImpl_(new W4dSubjectImpl(this))
{
}

W4dSubject::W4dSubject(PerConstructor) : pImpl_(new W4dSubjectImpl(this))
{
}

W4dSubject::~W4dSubject()
{
    delete pImpl_;
}

void W4dSubject::attach(W4dObserver* pObserver)
{
    // The list is made at the first attach, so the other methods treat a null list as no
    // observers.
    if (!pImpl_->pObservers_)
    {
        pImpl_->pObservers_ = new ctl_pvector<W4dObserver>();
        pImpl_->pObservers_->setPendingReserve(4);
    }
    ctl_pvector<W4dObserver>& observers = *pImpl_->pObservers_;
    if (std::find(observers.begin(), observers.end(), pObserver) == observers.end())
        observers.push_back(pObserver);
}

void W4dSubject::detach(W4dObserver* pObserver)
{
    if (!pImpl_->pObservers_)
        return;
    ctl_pvector<W4dObserver>& observers = *pImpl_->pObservers_;
    const auto it = std::find(observers.begin(), observers.end(), pObserver);
    if (it != observers.end())
        observers.erase(it);
}

void W4dSubject::notifyObservers(std::int32_t event, std::int32_t data)
{
    if (!pImpl_->pObservers_ || pImpl_->pObservers_->empty())
        return;
    ctl_pvector<W4dObserver>& observers = *pImpl_->pObservers_;
    // Going down keeps the indexes still to come valid when the current entry is erased. If the
    // call at index 4 of 5 shrinks the list to 2, index drops to 2 and the next observer told is
    // at 1.
    for (std::size_t index = observers.size(); index-- > 0;)
    {
        const std::size_t length = observers.size();
        W4dObserver* pObserver = observers[index];
        const bool stays = pObserver->beNotified(this, event, data);
        // Event 0 drops the observer whatever it answered. With the size unchanged it is erased by
        // index; otherwise detach() searches for it and does nothing if it has already left.
        if (!stays || event == 0)
        {
            if (observers.size() == length)
                observers.erase(observers.begin() + static_cast<std::ptrdiff_t>(index));
            else
                detach(pObserver);
        }
        // Observers removed during the call: go on below the new length.
        if (observers.size() != length && index > observers.size())
            index = observers.size();
    }
}

std::size_t W4dSubject::nObservers() const
{
    return pImpl_->pObservers_ ? pImpl_->pObservers_->size() : 0;
}

void W4dSubject::position(MexPoint3d* pPosition) const
{
    pImpl_->pEntity_->globalTransform().position(*pPosition);
}

const MexTransform3d& W4dSubject::globalTransform() const
{
    return pImpl_->pEntity_->globalTransform();
}

std::uint32_t W4dSubject::clientData() const
{
    return pImpl_->clientData_;
}

void W4dSubject::clientData(std::uint32_t value)
{
    // Kept even with no entity; entity() hands it over when one is bound later.
    pImpl_->clientData_ = value;
    if (pImpl_->pEntity_)
        pImpl_->pEntity_->clientData(value);
}

W4dEntity* W4dSubject::pEntity() const
{
    return pImpl_->pEntity_;
}

bool W4dSubject::hasEntity() const
{
    return pImpl_->pEntity_ != nullptr;
}

void W4dSubject::entity(W4dEntity* pEntity)
{
    pImpl_->pEntity_ = pEntity;
    if (pEntity)
    {
        pEntity->entityImpl().pSubject_ = this;
        // Overwrites the entity's own value: with no client data given to the subject, it becomes
        // 0.
        pEntity->clientData(pImpl_->clientData_);
    }
}

void W4dSubject::clearEntity()
{
    if (!pImpl_->pEntity_)
        return;
    pImpl_->pEntity_->entityImpl().pSubject_ = nullptr;
    pImpl_->pEntity_->clientData(0);
    pImpl_->pEntity_ = nullptr;
}

void W4dSubject::debugPrint(std::ostream&) const
{
}

std::ostream& operator<<(std::ostream& out, const W4dSubject& subject)
{
    baseWriteDebugStart(out, "W4dSubject", &subject);
    out << "entity ";
    baseWriteAddress(out, subject.pImpl_->pEntity_);
    out << " observers " << subject.nObservers() << " client data " << subject.pImpl_->clientData_ << '\n';
    subject.debugPrint(out);
    baseWriteDebugEnd(out, "W4dSubject", &subject);
    return out;
}
