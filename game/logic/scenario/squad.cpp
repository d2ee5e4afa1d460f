/*
 * Keeps a squad's member list and each member's own list of squads in step. setMode and remove
 * change both sides, and clear and the destructor go through remove, so an actor is not left
 * pointing at a dead squad; forgetMembers alone skips the actors. The squad owns its body but not
 * the actors in it. The body comes from the constructor or from perRead, and is null in between.
 */
#include "game/logic/scenario/squad.hpp"

#include "game/logic/actors/actor.hpp"

#include "persistence/pvector.hpp"

#include <algorithm>
#include <ostream>

class VLLogSquadImpl
{
public:
    VLLogSquadImpl(VLLogSquad* pOwner, std::uint32_t number) : pOwner(pOwner), number(number)
    {
        members.setPendingReserve(10);
    }
    VLLogSquadImpl() { members.setPendingReserve(10); }

    static const char* perClassName() { return "VLLogSquadImpl"; }
    friend void perWrite(PerOstream& out, const VLLogSquadImpl& impl)
    {
        out << impl.members << impl.number << static_cast<const VLLogSquad*>(impl.pOwner);
    }
    friend void perRead(PerIstream& in, VLLogSquadImpl& impl)
    {
        in >> impl.members >> impl.number;
        perReadLinkPointer(in, impl.pOwner);
        // A damaged read leaves places without a member.
        impl.members.erase(std::remove(impl.members.begin(), impl.members.end(), nullptr), impl.members.end());
    }

    // A link back to the squad that owns this body, never deleted from here.
    VLLogSquad* pOwner = nullptr;
    ctl_pvector<VLLogActor> members;
    std::uint32_t number = 0;
};

VLLogSquad::VLLogSquad(std::uint32_t number) : pImpl_(new VLLogSquadImpl(this, number)) {}

VLLogSquad::VLLogSquad(PerConstructor) : pImpl_(nullptr) {}

VLLogSquad::~VLLogSquad()
{
    // A squad that was never read has no body, and clear would dereference it.
    if (pImpl_)
        clear();
    delete pImpl_;
}

void VLLogSquad::setMode(VLLogActor* pActor)
{
    // Keeps the list free of duplicates, so that the single erase in remove takes the actor out
    // completely.
    if (contains(pActor))
        return;
    pImpl_->members.push_back(pActor);
    pActor->addToSquad(this);
}

void VLLogSquad::remove(VLLogActor* pActor)
{
    // The actor is told even when it turns out not to be in the list, and it must still be alive
    // at this point.
    pActor->removeFromSquad(this);
    ctl_pvector<VLLogActor>& members = pImpl_->members;
    const auto found = std::find(members.begin(), members.end(), pActor);
    if (found != members.end())
        members.erase(found);
}

void VLLogSquad::clear()
{
    // Each remove takes one entry out of the list, which ends the loop; starting at the back means
    // no later members have to move up.
    while (!pImpl_->members.empty())
        remove(pImpl_->members.back());
}

void VLLogSquad::forgetMembers()
{
    if (pImpl_)
        pImpl_->members.clear();
}

bool VLLogSquad::contains(const VLLogActor* pActor) const
{
    const ctl_pvector<VLLogActor>& members = pImpl_->members;
    return std::find(members.begin(), members.end(), pActor) != members.end();
}

const ctl_pvector<VLLogActor>& VLLogSquad::members() const
{
    return pImpl_->members;
}

std::uint32_t VLLogSquad::number() const
{
    return pImpl_->number;
}

void perWrite(PerOstream& out, const VLLogSquad& squad)
{
    out << static_cast<const VLLogSquadImpl*>(squad.pImpl_);
}

void perRead(PerIstream& in, VLLogSquad& squad)
{
    perReadOwnedPointer(in, squad.pImpl_);
    // Whatever the stream held, the squad leaves here with a body, at worst an empty one numbered
    // 0, so that later calls can use it untested.
    if (!squad.pImpl_)
        squad.pImpl_ = new VLLogSquadImpl(&squad, 0);
    // A body that names another squad (or one not read yet) would be saved again with that squad
    // inside it, where a reader takes only a link: the body is this squad's.
    else if (squad.pImpl_->pOwner != &squad)
    {
        squad.pImpl_->pOwner = &squad;
        if (!in.failed())
            in.fail("a saved squad's body names another squad");
    }
}

std::ostream& operator<<(std::ostream& out, const VLLogSquad& squad)
{
    // Only addresses are printed, so this also works for a squad that has no body yet.
    const void* pAddress = &squad;
    const void* pImpl = squad.pImpl_;
    return out << "VLLogSquad " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogSquad " << pAddress << " end\n";
}
