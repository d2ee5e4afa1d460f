#pragma once
// VLLogSpellTacticFilterI: one scalar of a spell tactic, or an emplacement's actor filter: which
// candidate actors (or corpses) count for a caster, and what each adds.
//
// Its text form is one line: the owner's name for it, a race word ("friends", "enemies",
// "any_race", "self"; any other word enemies), then keywords, some with arguments:
//     enchantments <mode> ( <names> )      mode include_any, include_all, not_include_any,
//                                          not_include_all
//     hp_ratio_less_than ( <n> )   proximity_to_pop ( <n> )   no_remote_casters_within ( <n> )
//     no_behaviour_actors_within ( <n> <names> )   behaviour <names> )   group <names> )
// Every token read lies on the line: a list without its ")" ends with the line, and a
// "( n )" keyword whose number would lie past the line's end is passed over. Unknown words are
// passed over; repeated keywords add to the lists and numbers take the last value.
//
// The tests run from the cheapest to the dearest and stop at the first that fails; the
// neighbourhood searches and the zone query come last. Not saved. Main thread only.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class VLLogActor;
class VLLogCorpse;
class VLLogSpell;
class VLLogSpellTacticTargetingResultI;

class VLLogSpellTacticFilterI
{
public:
    enum RaceSelector : std::int32_t
    {
        FRIENDS = 0,
        ENEMIES = 1,
        ANY_RACE = 2,
        SELF = 3
    };

    // The keyword kinds, in flag order.
    enum Kind : std::int32_t
    {
        TOTAL_GROUP_MILITARY_VALUE = 0,
        BEST_INDIVIDUAL_MILITARY_VALUE,
        TOTAL_GROUP_UNMODIFIED_MILITARY_VALUE,
        BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE,
        HP,
        N_ACTORS,
        N_ACTORS_LAW,
        N_ACTORS_NEUTRAL,
        N_ACTORS_CHAOS,
        ENCHANTMENTS,
        PROXIMITY_TO_POP,
        CORPSES,
        UNDEAD,
        WIZARD,
        NOT_WIZARD,
        SAME_SPECIES,
        DIFFERENT_SPECIES,
        CAN_FLY,
        HP_RATIO_LESS_THAN,
        BEHAVIOUR,
        REMOTE_CASTER,
        POP_OCCUPIER,
        GROUP,
        NO_BEHAVIOUR_ACTORS_WITHIN,
        NO_REMOTE_CASTERS_WITHIN,
        SPELL_DAMAGE_GREATER_EQUAL_THAN_HP,
        KIND_COUNT
    };

    // A filter from the tokens of one line (the first, the owner's name, is not read).
    static std::unique_ptr<VLLogSpellTacticFilterI> read(const ctl_vector<string>& tokens);

    // The spell whose damage the damage test compares; not owned.
    void setSpell(const VLLogSpell* pSpell) { pSpell_ = pSpell; }

    // Whether the candidate counts for the caster; when it does the value grows by what it adds.
    // The result's actor (or corpse) is the best so far for the best-individual tests.
    bool evaluate(const VLLogActor& candidate, const VLLogActor& caster, std::int32_t& value,
                  const VLLogSpellTacticTargetingResultI& result) const;
    bool evaluateCorpse(const VLLogCorpse& corpse, const VLLogActor& caster, std::int32_t& value,
                        const VLLogSpellTacticTargetingResultI& result) const;
    // Flag 1 or 3.
    bool wantsBestIndividual() const;
    // The list becomes the passing actors in order, or only the best individual (none when none
    // passed).
    void filterActors(ctl_vector<VLLogActor*>& actors, const VLLogActor& caster) const;

    RaceSelector raceSelector() const { return race_; }
    bool has(Kind kind) const { return flags_[static_cast<std::size_t>(kind)]; }
    bool enchantmentsInclude() const { return enchantmentsInclude_; }
    bool enchantmentsOneOf() const { return enchantmentsOneOf_; }
    const ctl_vector<std::int32_t>& enchantmentCodes() const { return enchantmentCodes_; }
    float hitPointRatio() const { return hitPointRatio_; }
    const ctl_vector<string>& behaviourNames() const { return behaviourNames_; }
    float placeOfPowerDistance() const { return placeOfPowerDistance_; }
    const ctl_vector<string>& groupNames() const { return groupNames_; }
    float behaviourCheckRadius() const { return behaviourCheckRadius_; }
    const ctl_vector<string>& excludedBehaviourNames() const { return excludedBehaviourNames_; }
    float remoteCasterCheckRadius() const { return remoteCasterCheckRadius_; }

    // "VLLogSpellTacticFilterI ", the 26 flags each with " ", "filterOnrace <race>",
    // " enchantmentsInclude <bool> enchantmentsOneOfGoodEnough <bool>".
    friend std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticFilterI& filter);

private:
    bool passesSelf(const VLLogActor& candidate, const VLLogActor& caster) const;
    bool passesNeighbourhood(const VLLogActor& candidate, const VLLogActor& caster) const;
    bool passesEnchantments(const VLLogActor& candidate, const VLLogActor& caster) const;
    bool passesBestIndividual(const VLLogActor& candidate, const VLLogSpellTacticTargetingResultI& result) const;

    RaceSelector race_ = FRIENDS;
    std::array<bool, KIND_COUNT> flags_{};
    bool enchantmentsInclude_ = false;
    bool enchantmentsOneOf_ = false;
    ctl_vector<std::int32_t> enchantmentCodes_;
    float hitPointRatio_ = 0.0f;
    ctl_vector<string> behaviourNames_;
    float placeOfPowerDistance_ = 0.0f;
    ctl_vector<string> groupNames_;
    float behaviourCheckRadius_ = 0.0f;
    ctl_vector<string> excludedBehaviourNames_;
    float remoteCasterCheckRadius_ = 0.0f;
    const VLLogSpell* pSpell_ = nullptr;
};

// The "C" conversions of the data files' numbers: the leading number of the token with its sign
// ("+50" is 50), else 0; a value that is not finite reads 0.
double vlLogLeadingDouble(const string& token);
std::int32_t vlLogLeadingInt(const string& token);
