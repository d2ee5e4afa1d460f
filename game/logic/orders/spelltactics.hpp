#pragma once
// The AI's spell tactics: recipes for one use of one spell, read from "data/ai_spell_tactics.dat".
//
//     tactic <name> [minimum_cast_time_gap <seconds>]
//     {
//         associated_spell <spell>
//         discriminate
//         {
//             scalars
//             {
//                 <scalar> <race> <filter words...>          (spelltacticfilter.hpp)
//             }
//             result_modifiers
//             {
//                 <value> : <scalar> <"<", ">", anything else "="> <threshold>
//             }
//         }
//     }
//     ai_state <state name> <state keyword>
//     {
//         <tactic>                                          (one per line, tactics read before)
//     }
//
// A rating resets the modifiers' totals, lets each scalar's filter evaluate the candidates (a
// passing one adds its value to the totals of the modifiers naming it) and sums the values of the
// modifiers whose test holds.
//
// The table reads the file at its first use after construction or clear. A tactic without a spell
// of the spell store is left out with a WARNING; so is nothing else: unknown lines are passed over.
// Scalars are kept in name order, tactics in file order, state lists by (state name, keyword).
// Not saved: holders find their tactics again by name. Main thread only.
//
// Clocks: a tactic's last cast and its gap are world seconds (worldTimeNow).

#include "game/logic/orders/spelltacticfilter.hpp"
#include "game/logic/orders/spelltacticresult.hpp"

#include "utility/parser.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class SysPathName;
class UtlLineTokeniser;
class VLLogActor;
class VLLogCorpse;
class VLLogSpell;
class VLLogWizard;

class SpelltacticResultModifier
{
public:
    enum Comparison : std::int32_t
    {
        LESS_THAN = 0,
        EQUAL = 1,
        GREATER_THAN = 2
    };

    bool test() const;

    string scalarName;
    std::int32_t comparison = EQUAL;
    std::int32_t value = 0;
    std::int32_t total = 0;
    std::int32_t threshold = 0;

    // "SpelltacticResultModifier <scalar> test() <0|1> ( <total> <op> <threshold> ) : value is <v>".
    friend std::ostream& operator<<(std::ostream& out, const SpelltacticResultModifier& modifier);
};

class VLLogSpellTacticI : public UtilityParserHandler
{
public:
    // Race summaries: which races the tactic's filters concern.
    enum RaceSummary : std::int32_t
    {
        NO_RACE_SUMMARY = 0,
        SELF_ONLY = 1,
        FRIENDS_ONLY = 2,
        ENEMIES_ONLY = 3,
        FRIENDS_AND_ENEMIES = 4,
        ANY_RACE = 5
    };

    // A tactic read from the tokeniser's current "tactic" line through its block; the tokeniser
    // is left on the block's last line.
    static std::unique_ptr<VLLogSpellTacticI> read(UtlLineTokeniser& tokeniser);
    ~VLLogSpellTacticI() override;
    VLLogSpellTacticI(const VLLogSpellTacticI&) = delete;
    VLLogSpellTacticI& operator=(const VLLogSpellTacticI&) = delete;

    // The block's "discriminate", "scalars" and "result_modifiers" lines.
    bool parse(UtlLineTokeniser& tokeniser) override;

    const string& name() const { return name_; }
    const string& spellName() const;
    // -1 when the spell store lacks the spell.
    std::int32_t spellIndex() const;
    // The casterless handle (race 0) of the associated spell.
    const VLLogSpell& spell() const { return *pSpell_; }
    bool hasSpellData() const;
    double minimumCastTimeGap() const { return minimumCastTimeGap_; }
    std::int32_t raceSummary() const { return raceSummary_; }
    double lastCast() const { return lastCast_; }
    const std::map<string, std::unique_ptr<VLLogSpellTacticFilterI>>& scalars() const { return scalars_; }
    const ctl_vector<SpelltacticResultModifier>& resultModifiers() const { return modifiers_; }

    // The last cast is now.
    void recordCast();
    // 0 until the gap since the last cast has passed (strictly); then, when the wizard knows and
    // can afford the spell, its own handle's assessTactic; else 0.
    std::int32_t assessFor(VLLogWizard& wizard, VLLogSpellTacticTargetingResultI& result);

    void resetTotals();
    // Each scalar, in name order, evaluates the candidate for the caster; a passing one adds its
    // value to the totals of the modifiers that name it. True when one passed.
    bool evaluate(const VLLogActor& candidate, const VLLogActor& caster,
                  const VLLogSpellTacticTargetingResultI& result);
    bool evaluateCorpse(const VLLogCorpse& corpse, const VLLogActor& caster,
                        const VLLogSpellTacticTargetingResultI& result);
    // The values of the modifiers whose test holds, in file order.
    std::int32_t resultModifierTotal() const;

    // "VLLogSpellTacticI <name> <spell>".
    friend std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticI& tactic);

private:
    VLLogSpellTacticI() = default;
    void readScalars(UtlLineTokeniser& tokeniser);
    void readModifiers(UtlLineTokeniser& tokeniser);
    void computeRaceSummary();
    template <class Evaluation>
    bool evaluateScalars(Evaluation evaluation);

    std::unique_ptr<VLLogSpell> pSpell_;
    string name_;
    string spellName_;
    ctl_vector<SpelltacticResultModifier> modifiers_;
    std::map<string, std::unique_ptr<VLLogSpellTacticFilterI>> scalars_;
    double lastCast_ = 0.0;
    double minimumCastTimeGap_ = 2.0;
    std::int32_t raceSummary_ = NO_RACE_SUMMARY;
};

class VLLogSpellTactics
{
public:
    static VLLogSpellTactics& instance();
    ~VLLogSpellTactics();
    VLLogSpellTactics(const VLLogSpellTactics&) = delete;
    VLLogSpellTactics& operator=(const VLLogSpellTactics&) = delete;

    // The first tactic of the name; null when the table has none (callers skip it with a
    // WARNING of their own).
    VLLogSpellTacticI* find(const string& name);
    bool hasTactic(const string& name);
    // The tactics of the pair's "ai_state" block; an empty list without one.
    const ctl_pvector<VLLogSpellTacticI>& stateTactics(const string& stateName, const string& keyword);
    std::size_t size();
    // In file order; index below size.
    VLLogSpellTacticI& tactic(std::size_t index) { return *tactics_.at(index); }
    // Every tactic deleted; the next use reads the file again.
    void clear();
    // The table read from the stream instead of the file (after a clear); the name is the file's
    // for messages.
    void readFrom(std::istream& stream, const SysPathName& fileName);

private:
    VLLogSpellTactics() = default;
    void loadIfNeeded();
    void readTokens(UtlLineTokeniser& tokeniser);
    void readState(UtlLineTokeniser& tokeniser);

    std::map<std::pair<string, string>, ctl_pvector<VLLogSpellTacticI>> stateTactics_;
    bool needsLoading_ = true;
    std::vector<std::unique_ptr<VLLogSpellTacticI>> tactics_;
};

// The game's shutdown empties the table.
void clearSpellTactics();

// Casting at targeting results with the spell: LOCATION spells at the result's actor when it has
// one, else at its point; ACTOR spells at the actor; CORPSE spells at the corpse.
void castAtTargetingResult(VLLogSpell& spell, const VLLogSpellTacticTargetingResultI& result);
void castAtTargetingResults(VLLogSpell& spell, const VLLogSpellTacticTargetingResults& results);
// Every result when n covers the list; else n times the best rated left (the first of equals),
// whose rating then becomes 0. Stops early when the best left is not above 0.
void castAtBestTargetingResults(VLLogSpell& spell, VLLogSpellTacticTargetingResults& results, std::size_t n);
