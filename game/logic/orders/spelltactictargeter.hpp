#pragma once
// The special abilities of actor classes: for each "special_ability_area", "_opponent" or "_self"
// block the actor keeps a targeter that checks, at the ability's frequency, whether the ability's
// tactic rates a target above 0, and casts the tactic's spell there for free (the actor playing the
// ability's animation and held for it). After a cast the next check waits the longer of the
// frequency and the recharge. Not saved: the actor makes its targeters again from its class.
//
// Clocks: the checks run on simulation time.

#include <cstdint>
#include <memory>

class VLLogActor;
class VLLogSpell;
class VLLogSpellTacticI;
class VLLogSpellTacticTargetingResultI;
class VLPhysSpecialAbilityData;

class SpellTacticTargeter
{
public:
    enum Kind : std::int32_t
    {
        AREA = 0,
        OPPONENT = 1,
        SELF = 2
    };
    // The animation id of the abilities' cast animations.
    static constexpr std::uint32_t castAnimationId = 11824;

    // The targeter of the record's kind; none, with a WARNING naming class and tactic, when the
    // record's tactic or environment tactic is no tactic of the table or its kind is unknown.
    static std::unique_ptr<SpellTacticTargeter> construct(VLLogActor& actor, const VLPhysSpecialAbilityData& record,
                                                          double now);
    virtual ~SpellTacticTargeter();
    SpellTacticTargeter(const SpellTacticTargeter&) = delete;
    SpellTacticTargeter& operator=(const SpellTacticTargeter&) = delete;

    // Nothing until now is later than the next check.
    virtual void run(VLLogActor& actor, double now) = 0;

    // The record's animation played once (restarting itself, yielding to others); the actor held
    // for its length.
    void playCastAnimation(VLLogActor& actor) const;
    // A cast received for the ability: with a casting limit the next check waits as after a cast.
    void applyCooldown(double now);
    double nextCheck() const { return nextCheck_; }
    VLLogSpell& spell() const { return *pSpell_; }
    const VLLogSpellTacticI& tactic() const { return *pTactic_; }
    const VLPhysSpecialAbilityData& record() const { return *pRecord_; }

protected:
    SpellTacticTargeter(VLLogActor& actor, const VLPhysSpecialAbilityData& record, double now,
                        VLLogSpellTacticI& tactic, VLLogSpellTacticI* pEnvironment);
    bool isDue(double now) const { return now > nextCheck_; }
    // The environment tactic's rating around the actor added to the result (visual: the class's
    // sight radius; value: the record's radius).
    void checkEnvironment(VLLogSpellTacticTargetingResultI& result, VLLogActor& actor) const;
    void scheduleNext(bool cast, double now);
    VLLogSpellTacticI& mutableTactic() const { return *pTactic_; }

private:
    const VLPhysSpecialAbilityData* pRecord_;
    double nextCheck_;
    std::unique_ptr<VLLogSpell> pSpell_;
    VLLogSpellTacticI* pTactic_;
    VLLogSpellTacticI* pEnvironment_;
};

class SelfSpellTacticTargeter : public SpellTacticTargeter
{
public:
    using SpellTacticTargeter::SpellTacticTargeter;
    void run(VLLogActor& actor, double now) override;
};

class OpponentSpellTacticTargeter : public SpellTacticTargeter
{
public:
    using SpellTacticTargeter::SpellTacticTargeter;
    void run(VLLogActor& actor, double now) override;
};

class AreaSpellTacticTargeter : public SpellTacticTargeter
{
public:
    using SpellTacticTargeter::SpellTacticTargeter;
    void run(VLLogActor& actor, double now) override;
};
