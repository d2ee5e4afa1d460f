#pragma once
// The two conditions the game sets up itself, and the rules made of them:
//   VLLogConditionNonWarpedTimer  due at a time of the pausable real-time clock (real seconds of
//                                 play, standing still while the game is paused, whatever the
//                                 simulation rate); made only in code
//   all_enemies_dead NAME { race RACE }  (also VLLogConditionAllEnemiesDead::create)
//                                 holds once no race hostile to the race has lives left or mobile
//                                 actors: the races it regards as enemies or neutral, and the
//                                 friendly ones that regard it so; race 0 is never counted
// Saved after the base condition: the timer's due times and its clock's reading at saving (a
// load shifts the due times by the time passed since, so the seconds left stay), the race as 4
// raw bytes.

#include "simulation/condition.hpp"

#include <cstdint>
#include <iosfwd>

class PhysPausableRealTimeSource;
class UtlLineTokeniser;

class VLLogConditionNonWarpedTimer : public SimCondition
{
public:
    using PerBase = SimCondition;

    // Due the seconds after the clock's reading now; the clock outlives the condition (the game's
    // pausable real-time source unless a test gives its own).
    static VLLogConditionNonWarpedTimer* create(const string& name, double seconds);
    static VLLogConditionNonWarpedTimer* create(const string& name, double seconds, const PhysPausableRealTimeSource& clock);
    // Reads the game's pausable real-time source.
    explicit VLLogConditionNonWarpedTimer(PerConstructor);

    double fireAtTime() const { return fireAtTime_; }
    double originalFireAtTime() const { return originalFireAtTime_; }

    // The due time less the clock's reading (negative once due).
    double callbackInterval() override;
    // Due again the stored due time after now (the kernel's rule for its timers).
    void reset() override;
    void print(std::ostream& out) override;

    static const char* perClassName() { return "VLLogConditionNonWarpedTimer"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogConditionNonWarpedTimer& condition);
    friend void perRead(PerIstream& in, VLLogConditionNonWarpedTimer& condition);

protected:
    bool doIsSatisfied() override;

private:
    VLLogConditionNonWarpedTimer(const string& name, double due, const PhysPausableRealTimeSource& clock);
    double now() const;

    const PhysPausableRealTimeSource* pClock_;
    double fireAtTime_ = 0.0;
    double originalFireAtTime_ = 0.0;
};

class VLLogConditionAllEnemiesDead : public SimCondition
{
public:
    using PerBase = SimCondition;

    // Always a condition; a missing or unknown race is race 0.
    static SimCondition* parse(UtlLineTokeniser& tokeniser);
    // Named "all_enemies_dead" and the race code ("all_enemies_deadRACE_1").
    static VLLogConditionAllEnemiesDead* create(std::int32_t race);
    explicit VLLogConditionAllEnemiesDead(PerConstructor) : SimCondition(PerConstructor{}) {}

    std::int32_t race() const { return race_; }

    double callbackInterval() override { return 1.15; }
    void print(std::ostream& out) override;

    static const char* perClassName() { return "VLLogConditionAllEnemiesDead"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogConditionAllEnemiesDead& condition);
    friend void perRead(PerIstream& in, VLLogConditionAllEnemiesDead& condition);

protected:
    bool doIsSatisfied() override;

private:
    VLLogConditionAllEnemiesDead(const string& name, std::int32_t race) : SimCondition(name), race_(race) {}

    std::int32_t race_ = 0;
};

// The rules of a quick battle, handed to the simulation manager. A single-player timed game ends
// by the scores once the seconds of real play have passed ("SP_Timed_Game").
void startSinglePlayerTimedGame(double seconds);
// The local race wins once its enemies are dead; nothing is added when that holds already.
void addDefaultVictoryRule();
