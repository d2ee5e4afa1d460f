/*
 * Builds, performs, saves and restores the actions that start a conversation or offer one. parse
 * gathers a script block into a ConversationBlock, makes an action only if that is acceptable, and
 * attaches the action to the actors found. From then on the action observes them until they go or
 * it is destroyed itself. perform puts the stored file name and actors into a new descriptor and
 * hands it to the battle. A restored action gets its observer links through VLLogPersistence and
 * its battle from VLGuiPersistence.
 */
#include "game/screens/ingame/conversationactions.hpp"

#include "game/screens/core/guipersistence.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/scripting/actionframe.hpp"

#include "game/data/objectdata.hpp"
#include "game/data/stringidtable.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/pvector.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>

namespace
{
constexpr std::size_t nSlots = VLGuiConversationDescriptorI::nProtagonists;

// What a conversation block names.
struct ConversationBlock
{
    string fileName;
    // Kept apart from the pointer below, because a reference can be read well and still find no
    // actor: the slot then counts as given but stays null.
    bool slotGiven[nSlots] = {};
    VLLogActor* slots[nSlots] = {};
    bool primeGiven = false;
    VLLogActor* pPrime = nullptr;
    std::int32_t displayStringId = 0;
};

// With request false, the words "prime_actor" and "display_string_id" match no branch and have no
// effect.
ConversationBlock readConversationBlock(UtlLineTokeniser& tokeniser, std::string_view keyword, bool request)
{
    ConversationBlock block;
    vlscript::readBlock(tokeniser, keyword, [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "conversation")
        {
            if (tokens.size() >= 2)
                block.fileName = tokens[1];
        }
        else if (word.size() >= 11 && word.view().substr(0, 11) == "protagonist")
        {
            // Only the twelfth character counts: "protagonist12" is slot 1.
            const char digit = word.size() > 11 ? word[11] : '\0';
            VLLogActor* pActor = nullptr;
            // The reference is read before the digit is judged, so its lines are used up even when
            // the word names no slot.
            const bool given = vlscript::readReferencedActor(tokeniser, pActor);
            if (digit >= '1' && digit <= '5' && given)
            {
                // "protagonist3" has '3' as its twelfth character and fills index 2. A slot named
                // twice keeps the later reference.
                const std::size_t slot = std::size_t(digit - '1');
                block.slotGiven[slot] = true;
                block.slots[slot] = pActor;
            }
        }
        else if (request && word == "prime_actor")
            block.primeGiven = vlscript::readReferencedActor(tokeniser, block.pPrime);
        else if (request && word == "display_string_id" && tokens.size() >= 2)
        {
            // A name the table lacks leaves the id at 0, which parse takes as no text chosen and
            // replaces with an actor's own.
            const VLPhysStringIdTable& ids = VLPhysStringIdTable::instance();
            if (ids.contains(tokens[1].view()))
                block.displayStringId = ids.id(tokens[1].view());
        }
    });
    return block;
}

bool acceptable(const ConversationBlock& block)
{
    // Slot 1 needs a reference, not an actor: one whose actor was not found still passes.
    return block.slotGiven[0] && !block.fileName.empty();
}

// The action's first reaction to its subject going away: the slots holding it emptied.
bool emptySlotsOf(ctl_pvector<VLLogActor>& protagonists, const W4dSubject* pSubject)
{
    // The search goes on after a match, since one actor may fill several slots. Any pointer left
    // behind would be used again by the destructor's detach.
    bool held = false;
    for (VLLogActor*& pActor : protagonists)
        if (pActor && static_cast<const W4dSubject*>(pActor) == pSubject)
        {
            pActor = nullptr;
            held = true;
        }
    return held;
}

// Detaches once per filled slot, just as parse attached once per filled slot; an actor in two
// slots gets two of each.
void detachFrom(const ctl_pvector<VLLogActor>& protagonists, W4dObserver* pObserver)
{
    for (VLLogActor* pActor : protagonists)
        if (pActor)
            pActor->detach(pObserver);
}

void printProtagonists(std::ostream& out, const ctl_pvector<VLLogActor>& protagonists)
{
    // Slots are printed by index from 0, so the script's "protagonist1" appears as "protagonist
    // 0".
    for (std::size_t slot = 0; slot < protagonists.size(); ++slot)
        if (const VLLogActor* pActor = protagonists[slot])
            out << "protagonist " << slot << ' ' << pActor->physicalData().name() << '\n';
}

template <class Action>
void report(const Action& action)
{
    std::ostringstream text;
    action.print(text);
    vlscript::reportAction(text.str());
}

// After a read: the actions re-attach to their actors once the world is read, and take the
// restored battle.
void registerLinks(W4dObserver* pObserver, const ctl_pvector<VLLogActor>& protagonists)
{
    // The loop variable must be a reference: the address registered is that of the vector's own
    // element. A copy would give the address of a local that is gone after the step, and resizing
    // the vector before the links are made would break them too.
    for (VLLogActor* const& pActor : protagonists)
        if (pActor)
            VLLogPersistence::instance().registerObserverLink(pObserver, &pActor);
}

void checkSlots(PerIstream& in, const ctl_pvector<VLLogActor>& protagonists, const char* pClass)
{
    // A stream that has already failed keeps its first error.
    if (!in.failed() && protagonists.size() != nSlots)
        in.fail(std::string(pClass) + ": not five protagonist slots");
}

// The vector starts at full length with null slots, so that parse can assign by index and leave
// gaps.
ctl_pvector<VLLogActor> emptySlots()
{
    return ctl_pvector<VLLogActor>(nSlots, static_cast<VLLogActor*>(nullptr));
}
} // namespace

// Start.

VLGuiStartConversationActionI::VLGuiStartConversationActionI(SimCondition* pCondition, bool enabled,
                                                             VLGuiIngame* pIngame)
    : SimAction(pCondition, enabled), pIngame_(pIngame), protagonists_(emptySlots())
{
}

// Used for reading: the five slots are not made here but come with the saved vector in perRead.
VLGuiStartConversationActionI::VLGuiStartConversationActionI(PerConstructor) : SimAction(PerConstructor{}) {}

VLGuiStartConversationActionI::~VLGuiStartConversationActionI()
{
    detachFrom(protagonists_, this);
}

SimAction* VLGuiStartConversationActionI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                                VLGuiIngame* pIngame)
{
    const ConversationBlock block = readConversationBlock(tokeniser, "start_conversation", false);
    if (!acceptable(block))
        return nullptr;
    auto* pAction = new VLGuiStartConversationActionI(pCondition, enabled, pIngame);
    pAction->fileName_ = block.fileName;
    // A slot whose actor was not found stays null and is not observed; the conversation is still
    // built.
    for (std::size_t slot = 0; slot < nSlots; ++slot)
        if (VLLogActor* pActor = block.slots[slot])
        {
            pAction->protagonists_[slot] = pActor;
            pActor->attach(pAction);
        }
    report(*pAction);
    return pAction;
}

bool VLGuiStartConversationActionI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Event 0 is the one taken as the subject going away; any other leaves the slots and the flag
    // alone.
    if (event != 0)
        return true;
    // The flag is saved with the action, so a cancelled one stays cancelled after a restore.
    if (emptySlotsOf(protagonists_, pSubject))
        cancelled_ = true;
    return false;
}

void VLGuiStartConversationActionI::perform()
{
    if (cancelled_)
        return;
    // Each performance makes a new descriptor. With a battle, release gives it up to the battle;
    // without one, the unique_ptr destroys it on return.
    auto pConversation = std::make_unique<VLGuiConversationDescriptorI>();
    pConversation->setFileName(fileName_);
    pConversation->setProtagonists(protagonists_);
    if (pIngame_)
        pIngame_->setPendingConversation(pConversation.release());
}

void VLGuiStartConversationActionI::print(std::ostream& out) const
{
    out << "VLGuiStartConversationActionI ";
    printProtagonists(out, protagonists_);
    out << "conversation_ " << fileName_ << '\n';
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiStartConversationActionI& action)
{
    // perRead must take the fields in this same order. The battle is not among them.
    out << static_cast<const SimAction&>(action) << action.protagonists_ << action.fileName_ << action.cancelled_;
}

void perRead(PerIstream& in, VLGuiStartConversationActionI& action)
{
    in >> static_cast<SimAction&>(action) >> action.protagonists_;
    // The slot count is checked as soon as the vector is in, before the remaining fields are read.
    checkSlots(in, action.protagonists_, VLGuiStartConversationActionI::perClassName());
    in >> action.fileName_ >> action.cancelled_;
    registerLinks(&action, action.protagonists_);
    action.pIngame_ = VLGuiPersistence::instance().ingame();
}

// Request.

VLGuiRequestConversationActionI::VLGuiRequestConversationActionI(SimCondition* pCondition, bool enabled,
                                                                 VLGuiIngame* pIngame)
    : SimAction(pCondition, enabled), pIngame_(pIngame), protagonists_(emptySlots())
{
}

VLGuiRequestConversationActionI::VLGuiRequestConversationActionI(PerConstructor) : SimAction(PerConstructor{}) {}

VLGuiRequestConversationActionI::~VLGuiRequestConversationActionI()
{
    // The prime actor was attached separately from the slots, so it is detached separately, even
    // when it also fills one.
    detachFrom(protagonists_, this);
    if (pPrimeActor_)
        pPrimeActor_->detach(this);
}

// Null is allowed and means no prime actor. An earlier one is not detached here, so the callers
// use this while pPrimeActor_ is still null.
void VLGuiRequestConversationActionI::watchPrimeActor(VLLogActor* pActor)
{
    pPrimeActor_ = pActor;
    if (pActor)
        pActor->attach(this);
}

SimAction* VLGuiRequestConversationActionI::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser,
                                                  VLGuiIngame* pIngame)
{
    const ConversationBlock block = readConversationBlock(tokeniser, "request_conversation", true);
    if (!acceptable(block))
        return nullptr;
    auto* pAction = new VLGuiRequestConversationActionI(pCondition, enabled, pIngame);
    pAction->fileName_ = block.fileName;
    pAction->displayStringId_ = block.displayStringId;
    // A prime actor named by the script takes precedence over the protagonists, both as the one
    // watched and as the source of a missing text id.
    if (block.primeGiven && block.pPrime)
    {
        pAction->watchPrimeActor(block.pPrime);
        if (pAction->displayStringId_ == 0)
            pAction->displayStringId_ = block.pPrime->physicalData().stringId();
    }
    for (std::size_t slot = 0; slot < nSlots; ++slot)
        if (VLLogActor* pActor = block.slots[slot])
        {
            pAction->protagonists_[slot] = pActor;
            pActor->attach(pAction);
            // Whatever is still missing comes from the slots in order. If slot 1 found no actor
            // and slot 2 did, the actor of slot 2 becomes the prime actor and gives the text id;
            // an id of 0 passes the choice on to the next filled slot.
            if (pAction->displayStringId_ == 0)
                pAction->displayStringId_ = pActor->physicalData().stringId();
            if (!pAction->pPrimeActor_)
                pAction->watchPrimeActor(pActor);
        }
    report(*pAction);
    return pAction;
}

// Copies the descriptor as it stands, without the fallbacks of parse: a null prime actor stays
// null and a text id of 0 stays 0.
VLGuiRequestConversationActionI*
VLGuiRequestConversationActionI::createFromDescriptor(SimCondition* pCondition, bool enabled,
                                                      const VLGuiConversationDescriptorI& conversation)
{
    auto* pAction = new VLGuiRequestConversationActionI(pCondition, enabled, nullptr);
    pAction->fileName_ = conversation.fileName();
    for (std::size_t slot = 0; slot < nSlots; ++slot)
        if (VLLogActor* pActor = conversation.protagonists()[slot])
        {
            pAction->protagonists_[slot] = pActor;
            pActor->attach(pAction);
        }
    pAction->watchPrimeActor(conversation.primeActor());
    pAction->displayStringId_ = conversation.displayStringId();
    return pAction;
}

bool VLGuiRequestConversationActionI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    if (emptySlotsOf(protagonists_, pSubject))
        cancelled_ = true;
    // A prime actor who fills no slot does not cancel the request when it goes: the conversation
    // is then offered without one. If it also fills a slot, the test above has cancelled the
    // request already.
    if (pPrimeActor_ && static_cast<W4dSubject*>(pPrimeActor_) == pSubject)
        pPrimeActor_ = nullptr;
    return false;
}

void VLGuiRequestConversationActionI::perform()
{
    if (cancelled_)
        return;
    auto pConversation = std::make_unique<VLGuiConversationDescriptorI>();
    pConversation->setFileName(fileName_);
    pConversation->setProtagonists(protagonists_);
    pConversation->setPrimeActor(pPrimeActor_);
    pConversation->setDisplayStringId(displayStringId_);
    // A request that stays after firing marks its conversation as repeatable; otherwise the
    // descriptor keeps its own default.
    if (remainsEvenIfFired())
        pConversation->setRepeatable(true);
    if (pIngame_)
        pIngame_->addConversationIcon(pConversation.release());
}

void VLGuiRequestConversationActionI::print(std::ostream& out) const
{
    out << "VLGuiRequestConversationActionI ";
    printProtagonists(out, protagonists_);
    if (pPrimeActor_)
        out << "prime actor " << pPrimeActor_->physicalData().name() << '\n';
    out << "conversation_ " << fileName_ << ' ';
    SimAction::print(out);
}

void perWrite(PerOstream& out, const VLGuiRequestConversationActionI& action)
{
    // The prime actor stands between the file name and the cancelled flag, and perRead relies on
    // that place.
    out << static_cast<const SimAction&>(action) << action.protagonists_ << action.fileName_ << action.pPrimeActor_
        << action.cancelled_ << action.displayStringId_;
}

void perRead(PerIstream& in, VLGuiRequestConversationActionI& action)
{
    in >> static_cast<SimAction&>(action) >> action.protagonists_;
    checkSlots(in, action.protagonists_, VLGuiRequestConversationActionI::perClassName());
    in >> action.fileName_ >> action.pPrimeActor_ >> action.cancelled_ >> action.displayStringId_;
    registerLinks(&action, action.protagonists_);
    // The prime actor gets a link of its own even when it also fills a slot, which matches the
    // separate detach in the destructor.
    if (action.pPrimeActor_)
        VLLogPersistence::instance().registerObserverLink(&action, &action.pPrimeActor_);
    action.pIngame_ = VLGuiPersistence::instance().ingame();
}
