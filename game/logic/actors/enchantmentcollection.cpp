/*
 * Owns the enchantments of one actor and decides which may stand together. add either lets an
 * existing one of the same kind absorb the newcomer or replaces it, and activates what it keeps.
 * Single removals, expiry and removeAll go through removeElement, which deactivates before it
 * deletes. Calls to all enchantments go through walk, which holds removed ones back until the
 * outermost walk ends, so that none is destroyed while its own method is running. discard alone
 * skips deactivation.
 */
#include "game/logic/actors/enchantmentcollection.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/enchantment.hpp"
#include "game/logic/scenario/helpers.hpp"

#include "persistence/impl/elements.hpp"

#include <algorithm>
#include <limits>
#include <ostream>

namespace
{
// The saved list: "ctl_list" with the count and each element as an owned pointer of the base.
struct SavedList
{
    // A reference, so that reading fills the collection's own list directly.
    VLLogActorEnchantmentCollectionI::List& list;

    static const char* perClassName() { return "ctl_list"; }
    friend void perWrite(PerOstream& out, const SavedList& saved) { perimpl::writeElements(out, saved.list); }
    friend void perRead(PerIstream& in, SavedList& saved)
    {
        const std::uint32_t count = perimpl::readElementCount<VLLogActorEnchantmentI*>(in, "enchantment count");
        for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        {
            // The slot joins the list before it is filled, so whatever is read already has an
            // owner, and the destructor frees it even if the read fails midway.
            saved.list.push_back(nullptr);
            perReadOwnedPointer(in, saved.list.back());
        }
    }
};
} // namespace

VLLogActorEnchantmentCollectionI::VLLogActorEnchantmentCollectionI(VLLogActor* pActor) : pActor_(pActor) {}

VLLogActorEnchantmentCollectionI::~VLLogActorEnchantmentCollectionI()
{
    removeAll();
    // A read that failed may leave null elements or ones never activated.
    for (VLLogActorEnchantmentI* pEnchantment : list_)
        delete pEnchantment;
    for (VLLogActorEnchantmentI* pEnchantment : removed_)
        delete pEnchantment;
}

template <class Operation>
void VLLogActorEnchantmentCollectionI::walk(Operation operation)
{
    // Works on a copy because an operation may add or remove enchantments. The search in list_
    // skips those removed meanwhile; those added wait for the next walk. With A, B and C, if A's
    // call removes B, B is skipped, C is called, and B is deleted at the end.
    const std::vector<VLLogActorEnchantmentI*> elements(list_.begin(), list_.end());
    // A counter and not a flag, because walks can nest; only the outermost one deletes.
    ++walking_;
    for (VLLogActorEnchantmentI* pEnchantment : elements)
        if (std::find(list_.begin(), list_.end(), pEnchantment) != list_.end())
            operation(*pEnchantment);
    if (--walking_ == 0)
    {
        std::vector<VLLogActorEnchantmentI*> gone;
        // Swapped out first, so removed_ is already empty if a destructor reaches back into the
        // collection.
        gone.swap(removed_);
        for (VLLogActorEnchantmentI* pEnchantment : gone)
            delete pEnchantment;
    }
}

void VLLogActorEnchantmentCollectionI::removeElement(List::iterator at, bool noBroadcast)
{
    VLLogActorEnchantmentI* pEnchantment = *at;
    // Taken out before deactivate, so that code run by remove no longer finds it through hasCode
    // and cannot remove it a second time.
    list_.erase(at);
    if (!pEnchantment)
        return;
    // An enchantment that was never activated has had no apply, so there is nothing for remove to
    // undo.
    if (pEnchantment->isActive())
        pEnchantment->deactivate(noBroadcast);
    if (walking_ > 0)
        removed_.push_back(pEnchantment);
    else
        delete pEnchantment;
}

std::size_t VLLogActorEnchantmentCollectionI::add(VLLogActorEnchantmentI* pEnchantment, bool noBroadcast)
{
    // Ownership passes to the collection with the call. The new enchantment may be deleted before
    // add returns, so the caller must not use the pointer afterwards.
    if (!pEnchantment)
        return list_.size();
    const auto same = std::find_if(list_.begin(), list_.end(), [pEnchantment](const VLLogActorEnchantmentI* pOld)
                                   { return pOld && pOld->isSameKind(*pEnchantment); });
    if (same != list_.end())
    {
        if ((*same)->absorb(pEnchantment))
        {
            delete pEnchantment;
            return list_.size();
        }
        // The old one goes without a removal message; noBroadcast governs only the announcement of
        // its successor. In a list of three, absorbing and replacing both return 3.
        removeElement(same, true);
    }
    // Activated before it joins the list: during its apply, hasCode does not yet count it.
    pEnchantment->activate(noBroadcast);
    list_.push_back(pEnchantment);
    return list_.size();
}

bool VLLogActorEnchantmentCollectionI::hasCode(VLLogEnchantmentCode code) const
{
    return std::any_of(list_.begin(), list_.end(),
                       [code](const VLLogActorEnchantmentI* pEnchantment)
                       { return pEnchantment && pEnchantment->code() == code; });
}

void VLLogActorEnchantmentCollectionI::removeCode(VLLogEnchantmentCode code, bool noBroadcast)
{
    // Only the first match goes; subclasses that override isSameKind may let several share a code.
    const auto at = std::find_if(list_.begin(), list_.end(), [code](const VLLogActorEnchantmentI* pEnchantment)
                                 { return pEnchantment && pEnchantment->code() == code; });
    if (at != list_.end())
        removeElement(at, noBroadcast);
}

void VLLogActorEnchantmentCollectionI::removeAll()
{
    // Looks at the list afresh on each turn, so it stays valid if a deactivation removes further
    // elements.
    while (!list_.empty())
        removeElement(std::prev(list_.end()), false);
}

void VLLogActorEnchantmentCollectionI::removeExpired()
{
    // Infinity stands for no enchantment still running, in which case no new event is needed.
    double soonest = std::numeric_limits<double>::infinity();
    for (auto it = list_.begin(); it != list_.end();)
    {
        VLLogActorEnchantmentI* pEnchantment = *it;
        if (pEnchantment && pEnchantment->hasExpired())
        {
            // Steps on before the call, since erasing makes the iterator to the removed element
            // invalid.
            removeElement(it++, true);
            continue;
        }
        // Still ahead of its end in world time: the event that ran came early (a world freeze).
        if (pEnchantment && pEnchantment->hasDuration())
        {
            // With the end at 100 and world time at 97, the next check is due in 3.
            const double left = pEnchantment->expiryTime() - worldTimeNow();
            if (left > 0.0)
                soonest = std::min(soonest, left);
        }
        ++it;
    }
    // One event for the nearest end is enough, because each run schedules the next.
    if (soonest != std::numeric_limits<double>::infinity())
        VLLogActorEvent::schedule(soonest, pActor_, UPDATE_ENCHANTMENTS);
}

void VLLogActorEnchantmentCollectionI::discard()
{
    // Neither remove nor a message runs, so whatever apply did to the victim stays. Deletion is
    // immediate, so an enchantment's own method must not call this.
    for (VLLogActorEnchantmentI* pEnchantment : list_)
        delete pEnchantment;
    list_.clear();
}

void VLLogActorEnchantmentCollectionI::updateAll()
{
    walk([](VLLogActorEnchantmentI& enchantment) { enchantment.update(); });
}

void VLLogActorEnchantmentCollectionI::notifyVictimDeath()
{
    walk([](VLLogActorEnchantmentI& enchantment) { enchantment.onVictimDeath(); });
    // Done after the walk, since onVictimDeath may remove some. Those left stay in the list and
    // active, losing only their models.
    for (VLLogActorEnchantmentI* pEnchantment : list_)
        pEnchantment->deleteModels();
}

void VLLogActorEnchantmentCollectionI::beforeEntityChange()
{
    walk([](VLLogActorEnchantmentI& enchantment) { enchantment.beforeEntityChange(); });
}

void VLLogActorEnchantmentCollectionI::afterEntityChange()
{
    walk([](VLLogActorEnchantmentI& enchantment) { enchantment.afterEntityChange(); });
}

void VLLogActorEnchantmentCollectionI::refreshAfterLoad()
{
    walk(
        [](VLLogActorEnchantmentI& enchantment)
        {
            // The spell's standard model comes first, so that a subclass's refreshAfterLoad can
            // replace it. apply is not run again here.
            enchantment.createVictimEffect();
            enchantment.refreshAfterLoad();
        });
}

std::ostream& operator<<(std::ostream& out, const VLLogActorEnchantmentCollectionI& collection)
{
    if (collection.list_.empty())
        return out;
    out << "Enchantments: ";
    for (const VLLogActorEnchantmentI* pEnchantment : collection.list_)
    {
        if (pEnchantment)
            pEnchantment->printName(out);
        out << " ";
    }
    return out << '\n';
}

void perWrite(PerOstream& out, const VLLogActorEnchantmentCollectionI& collection)
{
    // SavedList serves both directions and so needs a non-const list; writing leaves it unchanged.
    out << SavedList{const_cast<VLLogActorEnchantmentCollectionI::List&>(collection.list_)};
    out << collection.pActor_;
}

void perRead(PerIstream& in, VLLogActorEnchantmentCollectionI& collection)
{
    SavedList saved{collection.list_};
    in >> saved;
    perReadLinkPointer(in, collection.pActor_);
    if (in.failed())
        return;
    // walk and notifyVictimDeath use elements without a null test, and removeElement would not
    // undo an inactive one, so such lists are refused here.
    for (const VLLogActorEnchantmentI* pEnchantment : collection.list_)
        if (!pEnchantment || pEnchantment->victim() != collection.pActor_ || !pEnchantment->isActive())
        {
            in.fail("a saved enchantment is null, inactive or laid on another actor than its collection's");
            return;
        }
}
