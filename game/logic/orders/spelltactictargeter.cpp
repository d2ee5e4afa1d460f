/*
 * Turns one special-ability record of an actor class into a caster that is polled with the current
 * time. construct looks up the record's tactic names in the shared tactics table and picks the
 * subclass for its kind, or gives nothing. Each run returns at once until its check is due, then
 * has the spell rate or find targets, plays the cast animation before the cast itself, and ends by
 * setting the time of the next check, whether or not it cast. That time is what paces the ability,
 * and applyCooldown moves it from outside.
 */
#include "game/logic/orders/spelltactictargeter.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/objectdata.hpp"
#include "base/usererror.hpp"

#include <algorithm>
#include <ostream>

std::unique_ptr<SpellTacticTargeter> SpellTacticTargeter::construct(VLLogActor& actor,
                                                                    const VLPhysSpecialAbilityData& record, double now)
{
    VLLogSpellTactics& table = VLLogSpellTactics::instance();
    VLLogSpellTacticI* pTactic = table.find(record.spellTactic());
    VLLogSpellTacticI* pEnvironment = nullptr;
    // From here missing holds the name looked up last, so the warning names the environment tactic
    // once the main tactic was found and an environment check is asked for.
    bool usable = pTactic != nullptr;
    string missing = record.spellTactic();
    if (usable && record.environmentCheck() != VLPhysSpecialAbilityData::NO_CHECK)
    {
        pEnvironment = table.find(record.environmentCheckName());
        usable = pEnvironment != nullptr;
        missing = record.environmentCheckName();
    }
    if (!usable || record.kind() < AREA || record.kind() > SELF)
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "A special ability of the class '" << actor.physicalData().name()
                        << "' names the spell tactic '" << missing
                        << "', which the tactics file does not define; the ability is skipped" << std::endl;
        return nullptr;
    }
    switch (record.kind())
    {
    case AREA:
        return std::unique_ptr<SpellTacticTargeter>(
            new AreaSpellTacticTargeter(actor, record, now, *pTactic, pEnvironment));
    case OPPONENT:
        return std::unique_ptr<SpellTacticTargeter>(
            new OpponentSpellTacticTargeter(actor, record, now, *pTactic, pEnvironment));
    // The range check above lets only kinds 0 to 2 through, so the default can only be SELF.
    default:
        return std::unique_ptr<SpellTacticTargeter>(
            new SelfSpellTacticTargeter(actor, record, now, *pTactic, pEnvironment));
    }
}

// The first check waits a full frequency: made at 10 with a frequency of 3, nothing runs until
// after 13. Record and tactics are kept as plain pointers and must outlive the targeter, while the
// spell is owned.
SpellTacticTargeter::SpellTacticTargeter(VLLogActor& actor, const VLPhysSpecialAbilityData& record, double now,
                                         VLLogSpellTacticI& tactic, VLLogSpellTacticI* pEnvironment)
    : pRecord_(&record),
      nextCheck_(now + record.frequency()),
      pSpell_(VLLogSpell::create(&actor, tactic.spellName(), VLLogCastMode::FREE_ABILITY)),
      pTactic_(&tactic),
      pEnvironment_(pEnvironment)
{
}

// Defaulted here and not in the header, because the unique_ptr needs the complete VLLogSpell to
// delete it and the header only declares that class.
SpellTacticTargeter::~SpellTacticTargeter() = default;

void SpellTacticTargeter::playCastAnimation(VLLogActor& actor) const
{
    if (!pRecord_->hasAnimation())
        return;
    const double seconds = actor.playNamedAnimationOnce(pRecord_->animation(), castAnimationId, 0);
    if (seconds > 0.0)
        actor.holdFor(seconds);
}

void SpellTacticTargeter::checkEnvironment(VLLogSpellTacticTargetingResultI& result, VLLogActor& actor) const
{
    float radius = 0.0f;
    switch (pRecord_->environmentCheck())
    {
    case VLPhysSpecialAbilityData::VISUAL_CHECK:
        radius = actor.physicalData().sightRadius();
        break;
    case VLPhysSpecialAbilityData::VALUE_CHECK:
        radius = pRecord_->environmentCheckValue();
        break;
    default:
        // With no environment check the result keeps its rating untouched.
        return;
    }
    if (pEnvironment_)
        pSpell_->addPositionRating(actor, *pEnvironment_, result, radius);
}

void SpellTacticTargeter::scheduleNext(bool cast, double now)
{
    // With frequency 2 and recharge 10, a cast at 50 sets the next check to 60, a check without a
    // cast to 52.
    nextCheck_ = now + (cast ? std::max(pRecord_->frequency(), pRecord_->recharge()) : pRecord_->frequency());
}

void SpellTacticTargeter::applyCooldown(double now)
{
    if (pRecord_->hasCastingLimit())
        scheduleNext(true, now);
}

void SelfSpellTacticTargeter::run(VLLogActor& actor, double now)
{
    if (!isDue(now))
        return;
    VLLogSpellTacticTargetingResultI result;
    spell().rateTargets(actor, mutableTactic(), result, actor);
    // The surroundings change the rating, so they must be added before the decision to cast is
    // taken.
    checkEnvironment(result, actor);
    const bool cast = result.rating > 0;
    if (cast)
    {
        playCastAnimation(actor);
        castAtTargetingResult(spell(), result);
    }
    scheduleNext(cast, now);
}

void OpponentSpellTacticTargeter::run(VLLogActor& actor, double now)
{
    if (!isDue(now))
        return;
    bool cast = false;
    // Without an aggression target nothing is rated, but the next check is still scheduled, one
    // frequency later.
    if (actor.hasAggressionTarget())
    {
        VLLogSpellTacticTargetingResultI result;
        spell().rateTargets(actor, mutableTactic(), result, *actor.aggressionTarget());
        checkEnvironment(result, actor);
        cast = result.rating > 0;
        if (cast)
        {
            playCastAnimation(actor);
            castAtTargetingResult(spell(), result);
        }
    }
    scheduleNext(cast, now);
}

void AreaSpellTacticTargeter::run(VLLogActor& actor, double now)
{
    if (!isDue(now))
        return;
    VLLogSpellTacticTargetingResults results;
    spell().findTargets(actor, mutableTactic(), results);
    // One result is enough for a cast, and the environment tactic is not consulted for this kind.
    const bool cast = !results.empty();
    if (cast)
    {
        playCastAnimation(actor);
        if (record().hasCastingLimit())
            castAtBestTargetingResults(spell(), results, static_cast<std::size_t>(record().castingLimit()));
        else
            castAtTargetingResults(spell(), results);
    }
    scheduleNext(cast, now);
}
