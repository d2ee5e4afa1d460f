#include "game/screens/ingame/conversationdescriptor.hpp"

#include "game/logic/actors/actor.hpp"

#include "game/data/objectdata.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <ostream>

VLGuiConversationDescriptorI::VLGuiConversationDescriptorI()
    : savedRate_(SimManager::instance().simTime().rate()), protagonists_(nProtagonists, static_cast<VLLogActor*>(nullptr))
{
}

VLGuiConversationDescriptorI::~VLGuiConversationDescriptorI()
{
    for (VLLogActor* pActor : protagonists_)
        if (pActor)
            pActor->detach(this);
    if (pPrimeActor_)
        pPrimeActor_->detach(this);
}

void VLGuiConversationDescriptorI::setProtagonists(const ctl_pvector<VLLogActor>& protagonists)
{
    for (VLLogActor* pActor : protagonists_)
        if (pActor && pActor != pPrimeActor_)
            pActor->detach(this);
    protagonists_.assign(nProtagonists, static_cast<VLLogActor*>(nullptr));
    for (std::size_t slot = 0; slot < nProtagonists && slot < protagonists.size(); ++slot)
    {
        protagonists_[slot] = protagonists[slot];
        if (protagonists[slot])
            protagonists[slot]->attach(this);
    }
}

VLLogActor* VLGuiConversationDescriptorI::protagonist(std::size_t slot) const
{
    return slot >= 1 && slot <= nProtagonists ? protagonists_[slot - 1] : nullptr;
}

void VLGuiConversationDescriptorI::setPrimeActor(VLLogActor* pActor)
{
    const auto isProtagonist = [this](VLLogActor* pWho) {
        return std::find(protagonists_.begin(), protagonists_.end(), pWho) != protagonists_.end();
    };
    if (pPrimeActor_ && !isProtagonist(pPrimeActor_))
        pPrimeActor_->detach(this);
    pPrimeActor_ = pActor;
    if (pActor)
        pActor->attach(this);
}

bool VLGuiConversationDescriptorI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    bool wasProtagonist = false;
    for (VLLogActor*& pActor : protagonists_)
        if (pActor && static_cast<W4dSubject*>(pActor) == pSubject)
        {
            pActor = nullptr;
            wasProtagonist = true;
        }
    if (wasProtagonist)
        terminating_ = true;
    if (pPrimeActor_ && static_cast<W4dSubject*>(pPrimeActor_) == pSubject)
    {
        pPrimeActor_ = nullptr;
        return false;
    }
    return !wasProtagonist;
}

std::ostream& operator<<(std::ostream& out, const VLGuiConversationDescriptorI& conversation)
{
    out << "VLGuiConversationDescriptorI " << conversation.fileName_ << ' ';
    for (std::size_t slot = 0; slot < conversation.protagonists_.size(); ++slot)
        if (const VLLogActor* pActor = conversation.protagonists_[slot])
            out << slot << ' ' << pActor->physicalData().name() << ' ';
    return out;
}
