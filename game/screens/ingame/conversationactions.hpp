#pragma once
// The two scenario actions that play a conversation:
//   start_conversation    conversation FILE | protagonistN { name CLASS race RACE } ...
//   request_conversation  the same, and prime_actor { name CLASS race RACE } | display_string_id IDS_NAME
// Slot N (1 to 5) is the twelfth character of the "protagonist" word; another character names no
// slot and its reference is read and dropped. Nothing is built without a reference for slot 1 and
// a file name; a reference whose actor is not found leaves its slot empty.
//
// A start hands its conversation to the battle as the pending one; a request offers it as a
// conversation icon. Both watch their protagonists: one deleted before the action is performed
// cancels it for good. A request also watches its prime actor, which a deletion clears.
//
// Saved after the base action: the protagonists ("ctl_pvector" of actor links), the file name,
// (request: the prime actor link,) the cancelled flag (request: then the text id). The battle link
// is never saved: a read action takes the restored battle.

#include "simulation/action.hpp"
#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class SimCondition;
class UtlLineTokeniser;
class VLGuiConversationDescriptorI;
class VLGuiIngame;
class VLLogActor;

class VLGuiStartConversationActionI : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    explicit VLGuiStartConversationActionI(PerConstructor);
    ~VLGuiStartConversationActionI() override;

    const ctl_pvector<VLLogActor>& protagonists() const { return protagonists_; }
    const string& fileName() const { return fileName_; }
    bool cancelled() const { return cancelled_; }
    VLGuiIngame* ingame() const { return pIngame_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiStartConversationActionI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiStartConversationActionI& action);
    friend void perRead(PerIstream& in, VLGuiStartConversationActionI& action);

protected:
    void perform() override;

private:
    VLGuiStartConversationActionI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame);

    VLGuiIngame* pIngame_ = nullptr;
    ctl_pvector<VLLogActor> protagonists_;
    string fileName_;
    bool cancelled_ = false;
};

class VLGuiRequestConversationActionI : public SimAction, public W4dObserver
{
public:
    using PerBase = SimAction;

    static SimAction* parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    // A request without a battle that offers the conversation again: the descriptor's file
    // name, protagonists, prime actor and text id, watched.
    static VLGuiRequestConversationActionI* createFromDescriptor(SimCondition* pCondition, bool enabled,
                                                                 const VLGuiConversationDescriptorI& conversation);
    explicit VLGuiRequestConversationActionI(PerConstructor);
    ~VLGuiRequestConversationActionI() override;

    const ctl_pvector<VLLogActor>& protagonists() const { return protagonists_; }
    const string& fileName() const { return fileName_; }
    VLLogActor* primeActor() const { return pPrimeActor_; }
    std::int32_t displayStringId() const { return displayStringId_; }
    bool cancelled() const { return cancelled_; }
    VLGuiIngame* ingame() const { return pIngame_; }

    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLGuiRequestConversationActionI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLGuiRequestConversationActionI& action);
    friend void perRead(PerIstream& in, VLGuiRequestConversationActionI& action);

protected:
    void perform() override;

private:
    VLGuiRequestConversationActionI(SimCondition* pCondition, bool enabled, VLGuiIngame* pIngame);
    void watchPrimeActor(VLLogActor* pActor);

    VLGuiIngame* pIngame_ = nullptr;
    ctl_pvector<VLLogActor> protagonists_;
    VLLogActor* pPrimeActor_ = nullptr;
    string fileName_;
    bool cancelled_ = false;
    std::int32_t displayStringId_ = 0;
};
