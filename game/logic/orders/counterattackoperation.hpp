#pragma once
// VLLogCounterattackOperation: the order a mobile actor gives itself when it fights back on its
// own, kind 0 an auto attack, kind 1 an SOS response. It does no fighting itself: it runs an
// attack on the opponent as its sub-operation (on a computer that does not drive the actor, the
// attack arrives from the driving one as a sub-operation message) and ends, with it, when the
// opponent leaves the range (tested at most every 4 s: the scanning range for an auto attack, the
// alert range for an SOS response) or is no longer seen.
//
// Clocks: the range check reads simulation time.
//
// Sent to the other players (type 38, with its kind) when the actor's race is driven here in a
// session.
//
// Saved under "VLLogCounterattackOperation": the VLLogOperationWithTarget part, the
// counterattacker (a "VLLogMobileActor" pointer), the next range check (double) and the kind (4
// raw bytes).

#include "game/logic/orders/operationwithtarget.hpp"

class VLLogMobileActor;

class VLLogCounterattackOperation : public VLLogOperationWithTarget
{
public:
    using PerBase = VLLogOperationWithTarget;

    enum Kind : std::int32_t
    {
        AUTO_ATTACK = 0,
        SOS_RESPONSE = 1
    };

    VLLogCounterattackOperation(VLLogMobileActor* pCounterattacker, VLLogActor* pOpponent, std::int32_t kind);
    explicit VLLogCounterattackOperation(PerConstructor);
    // Announces the command id of a broadcast order that is not a copy.
    ~VLLogCounterattackOperation() override;

    const char* className() const override { return "VLLogCounterattackOperation"; }
    // "VLLogCounterattackOperation [Auto attack]" or "... [SOS response]".
    void print(std::ostream& out) const override;
    // As the attack's, on the opponent.
    void displayWaypoint(std::int32_t kind) override;
    // The first range check falls now; the driving computer installs the attack.
    void doStart() override;
    double doUpdate() override { return 1.0; }
    void doFinish() override {}
    bool needsBroadcast() const override;
    void broadcast(std::int32_t mode) override;

    bool targetCheck() override;
    // The opponent's change of race ends the order unless the actor is still hostile to it.
    bool onTargetEvent(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    VLLogMobileActor* counterattacker() const { return pCounterattacker_; }
    std::int32_t kind() const { return kind_; }
    // Simulation time.
    double nextRangeCheck() const { return nextRangeCheck_; }

    static const char* perClassName() { return "VLLogCounterattackOperation"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogCounterattackOperation& operation);
    friend void perRead(PerIstream& in, VLLogCounterattackOperation& operation);

private:
    VLLogMobileActor* pCounterattacker_ = nullptr;
    double nextRangeCheck_ = 0.0;
    std::int32_t kind_ = AUTO_ATTACK;
};
