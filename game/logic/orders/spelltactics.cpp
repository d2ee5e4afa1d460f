/*
 * Reads the table of AI spell tactics, rates targets with them and casts spells at the chosen
 * targets. The table loads at its first lookup: readTokens builds each tactic through nested
 * parser callbacks, and ai_state blocks then collect pointers to the tactics read so far. For a
 * rating, assessFor hands the tactic to the wizard's own spell. A rating needs the order
 * resetTotals, evaluate or evaluateCorpse per candidate, resultModifierTotal, because the totals
 * live in the tactic's modifiers and grow from call to call. The cast functions at the end work on
 * finished results and do not use the table.
 */
#include "game/logic/orders/spelltactics.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/spelldata.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "system/datafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <istream>
#include <ostream>

namespace
{
const char* const tacticsFile = "data/ai_spell_tactics.dat";

// The current progress reporter is put aside while the table is read.
class ReporterAside
{
public:
    // A null pointer records that no reporter was current, so the destructor then has nothing to
    // put back.
    ReporterAside() : pReporter_(hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr)
    {
        if (pReporter_)
            clearCurrentProgressReporter();
    }
    ~ReporterAside()
    {
        if (pReporter_)
            setCurrentProgressReporter(pReporter_);
    }
    // A copy would put the same reporter back a second time, at the end of its own scope.
    ReporterAside(const ReporterAside&) = delete;
    ReporterAside& operator=(const ReporterAside&) = delete;

private:
    BaseProgressReporter* pReporter_;
};

// The caller passes the line number because the tokeniser may have moved on since the line
// concerned.
void warn(const UtlLineTokeniser& tokeniser, int line, const string& text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << tokeniser.fileName().pathname() << "(" << line << "): " << text << std::endl;
}

// Lines from the current one on until one starting with "}" (left current) or the end.
template <class Handler>
void forEachLineOfBlock(UtlLineTokeniser& tokeniser, Handler handler)
{
    // The walk starts on the block's own header line, so handlers must pass over the header and
    // the "{" themselves.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const auto& tokens = tokeniser.tokens();
        // An empty line has no tokens[0] to look at, so it goes before both the "}" test and the
        // handler.
        if (tokens.empty())
            continue;
        if (tokens[0] == "}")
            return;
        handler(tokens);
    }
}

const ctl_pvector<VLLogSpellTacticI>& noTactics()
{
    // Static, because stateTactics returns a reference that must outlive the call.
    static const ctl_pvector<VLLogSpellTacticI> none;
    return none;
}
} // namespace

// The result modifier.

bool SpelltacticResultModifier::test() const
{
    // The total is 0 after resetTotals, so a modifier can hold although no candidate passed: "= 0"
    // and "< 1" both do then.
    if (comparison == LESS_THAN)
        return total < threshold;
    if (comparison == GREATER_THAN)
        return total > threshold;
    return total == threshold;
}

std::ostream& operator<<(std::ostream& out, const SpelltacticResultModifier& modifier)
{
    // The same order of cases as in test(), so the printed sign is the comparison that was made.
    const char* const op = modifier.comparison == SpelltacticResultModifier::LESS_THAN      ? "<"
                           : modifier.comparison == SpelltacticResultModifier::GREATER_THAN ? ">"
                                                                                            : "==";
    return out << "SpelltacticResultModifier " << modifier.scalarName << " test() " << modifier.test() << " ( "
               << modifier.total << " " << op << " " << modifier.threshold << " ) : value is " << modifier.value;
}

std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticTargetingResultI& result)
{
    return out << "VLLogSpellTacticTargetingResultI pActor " << static_cast<const void*>(result.pActor)
               << " pCorspe " << static_cast<const void*>(result.pCorpse) << " " << result.point;
}

// The tactic.

std::unique_ptr<VLLogSpellTacticI> VLLogSpellTacticI::read(UtlLineTokeniser& tokeniser)
{
    std::unique_ptr<VLLogSpellTacticI> pTactic(new VLLogSpellTacticI());
    // This refers to the tokeniser's current line, so the name and the gap are taken before the
    // parser moves on.
    const auto& header = tokeniser.tokens();
    if (header.size() > 1)
        pTactic->name_ = header[1];
    // The search starts after the name and stops where a value can still follow. With "tactic x
    // minimum_cast_time_gap 5" the word is at 2 and its value at 3, below the size of 4. The first
    // such pair counts; without one the gap stays 2 seconds.
    for (std::size_t i = 2; i + 1 < header.size(); ++i)
        if (header[i] == "minimum_cast_time_gap")
        {
            pTactic->minimumCastTimeGap_ = vlLogLeadingDouble(header[i + 1]);
            break;
        }

    bool spellFound = false;
    UtilityParser parser(tokeniser, false);
    parser.addString("associated_spell", &pTactic->spellName_, &spellFound);
    // The tactic is its own handler: the parser calls parse() for "discriminate", which starts a
    // second parser that calls parse() again for the two inner blocks.
    parser.addCustom("discriminate", pTactic.get());
    parser.parse();

    // The spell can be made only now that the block has given its name. The filters were made
    // during the parse and get the pointer afterwards; the tactic owns both, and the filters only
    // borrow the spell.
    pTactic->pSpell_.reset(VLLogSpell::createCasterless(pTactic->spellName_, false));
    for (auto& [name, pFilter] : pTactic->scalars_)
        pFilter->setSpell(pTactic->pSpell_.get());
    pTactic->computeRaceSummary();
    return pTactic;
}

// Defined here because the header only declares VLLogSpell, and the unique_ptr needs the complete
// type to delete it.
VLLogSpellTacticI::~VLLogSpellTacticI() = default;

bool VLLogSpellTacticI::parse(UtlLineTokeniser& tokeniser)
{
    const string& word = tokeniser.tokens()[0];
    if (word == "discriminate")
    {
        UtilityParser parser(tokeniser, false);
        parser.addCustom("scalars", this);
        parser.addCustom("result_modifiers", this);
        parser.parse();
    }
    else if (word == "scalars")
        readScalars(tokeniser);
    else if (word == "result_modifiers")
        readModifiers(tokeniser);
    return true;
}

void VLLogSpellTacticI::readScalars(UtlLineTokeniser& tokeniser)
{
    forEachLineOfBlock(tokeniser, [this](const ctl_vector<string>& tokens) {
        // Besides the header and the brace this drops a line with only a name and a race. Of two
        // scalars with one name the first stays.
        if (tokens[0] == "scalars" || tokens[0] == "{" || tokens.size() <= 2 || scalars_.count(tokens[0]) != 0)
            return;
        scalars_.emplace(tokens[0], VLLogSpellTacticFilterI::read(tokens));
    });
}

void VLLogSpellTacticI::readModifiers(UtlLineTokeniser& tokeniser)
{
    forEachLineOfBlock(tokeniser, [this](const ctl_vector<string>& tokens) {
        // A modifier is exactly five tokens, as in "50 : strength > 3": value, colon, scalar,
        // comparison, threshold. The header and the "{" have fewer and fall out here too.
        if (tokens.size() != 5)
            return;
        SpelltacticResultModifier modifier;
        modifier.value = vlLogLeadingInt(tokens[0]);
        modifier.scalarName = tokens[2];
        modifier.comparison = tokens[3] == "<"   ? SpelltacticResultModifier::LESS_THAN
                              : tokens[3] == ">" ? SpelltacticResultModifier::GREATER_THAN
                                                 : SpelltacticResultModifier::EQUAL;
        modifier.threshold = vlLogLeadingInt(tokens[4]);
        modifiers_.push_back(modifier);
    });
}

// Folds the filters' races into one value. SELF counts as a friend once another race is present,
// and ANY_RACE absorbs the rest. Example: SELF, then FRIENDS gives FRIENDS_ONLY; a following
// ENEMIES makes it FRIENDS_AND_ENEMIES. Without scalars it stays NO_RACE_SUMMARY.
void VLLogSpellTacticI::computeRaceSummary()
{
    std::int32_t summary = NO_RACE_SUMMARY;
    for (const auto& [name, pFilter] : scalars_)
    {
        if (summary == ANY_RACE)
            break;
        switch (pFilter->raceSelector())
        {
        case VLLogSpellTacticFilterI::FRIENDS:
            summary = summary == ENEMIES_ONLY || summary == FRIENDS_AND_ENEMIES ? FRIENDS_AND_ENEMIES : FRIENDS_ONLY;
            break;
        case VLLogSpellTacticFilterI::ENEMIES:
            summary = summary == SELF_ONLY || summary == FRIENDS_ONLY || summary == FRIENDS_AND_ENEMIES
                          ? FRIENDS_AND_ENEMIES
                          : ENEMIES_ONLY;
            break;
        case VLLogSpellTacticFilterI::ANY_RACE:
            summary = ANY_RACE;
            break;
        case VLLogSpellTacticFilterI::SELF:
            // After friends, or friends and enemies, the caster adds nothing new and the summary
            // stays.
            if (summary == ENEMIES_ONLY)
                summary = FRIENDS_AND_ENEMIES;
            else if (summary == NO_RACE_SUMMARY)
                summary = SELF_ONLY;
            break;
        }
    }
    raceSummary_ = summary;
}

const string& VLLogSpellTacticI::spellName() const
{
    return spellName_;
}

std::int32_t VLLogSpellTacticI::spellIndex() const
{
    return pSpell_->index();
}

bool VLLogSpellTacticI::hasSpellData() const
{
    return pSpell_->spellData() != nullptr;
}

void VLLogSpellTacticI::recordCast()
{
    lastCast_ = worldTimeNow();
}

std::int32_t VLLogSpellTacticI::assessFor(VLLogWizard& wizard, VLLogSpellTacticTargetingResultI& result)
{
    // With a last cast at 10 and a gap of 2, time 12 still gives 0 and 12.1 goes on. The last cast
    // starts at 0, so the gap also holds at the start of world time. It belongs to the tactic, not
    // to the wizard: a cast recorded for one wizard holds back the others that use the same
    // tactic. Only recordCast restarts it.
    if (!(lastCast_ + minimumCastTimeGap_ < worldTimeNow()))
        return 0;
    const std::int32_t index = spellIndex();
    if (!wizard.knowsSpell(index))
        return 0;
    // The wizard's own handle does the rating; the tactic's casterless one serves here only to
    // give the index.
    VLLogSpell* pOwn = wizard.spell(index);
    if (pOwn == nullptr || !wizard.canAfford(*pOwn))
        return 0;
    return pOwn->assessTactic(wizard, *this, result);
}

void VLLogSpellTacticI::resetTotals()
{
    // Must run before each new rating, or the values of the last one count again.
    for (SpelltacticResultModifier& modifier : modifiers_)
        modifier.total = 0;
}

// Shared by the actor and corpse versions. Each scalar is tried even after one has passed, since
// each may feed other modifiers. Example: a scalar that adds 30 for one candidate and 25 for the
// next brings its modifiers to 55, and one with "> 40" then holds.
template <class Evaluation>
bool VLLogSpellTacticI::evaluateScalars(Evaluation evaluation)
{
    bool anyPassed = false;
    for (const auto& [name, pFilter] : scalars_)
    {
        // Each filter starts from 0, so what one scalar adds does not leak into the next.
        std::int32_t value = 0;
        if (!evaluation(*pFilter, value))
            continue;
        // Passing is separate from the value: a scalar that adds 0, or that no modifier names,
        // still makes the candidate count.
        anyPassed = true;
        for (SpelltacticResultModifier& modifier : modifiers_)
            if (modifier.scalarName == name)
                modifier.total += value;
    }
    return anyPassed;
}

bool VLLogSpellTacticI::evaluate(const VLLogActor& candidate, const VLLogActor& caster,
                                 const VLLogSpellTacticTargetingResultI& result)
{
    return evaluateScalars([&](const VLLogSpellTacticFilterI& filter, std::int32_t& value) {
        return filter.evaluate(candidate, caster, value, result);
    });
}

bool VLLogSpellTacticI::evaluateCorpse(const VLLogCorpse& corpse, const VLLogActor& caster,
                                       const VLLogSpellTacticTargetingResultI& result)
{
    return evaluateScalars([&](const VLLogSpellTacticFilterI& filter, std::int32_t& value) {
        return filter.evaluateCorpse(corpse, caster, value, result);
    });
}

std::int32_t VLLogSpellTacticI::resultModifierTotal() const
{
    // Sums the modifiers' values, not their totals: with values 50 and -20 both holding, the
    // result is 30, however far the totals lie beyond their thresholds.
    std::int32_t total = 0;
    for (const SpelltacticResultModifier& modifier : modifiers_)
        if (modifier.test())
            total += modifier.value;
    return total;
}

std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticI& tactic)
{
    return out << "VLLogSpellTacticI " << tactic.name() << " " << tactic.spellName();
}

// The table.

namespace
{
// A plain flag outside the table, so it can be read before the table is made and after it is
// destroyed.
bool tableMade = false;
} // namespace

VLLogSpellTactics& VLLogSpellTactics::instance()
{
    // The tactics' spells stop observing the game data when the table goes at exit: the data
    // parser must be made first, so that it goes after.
    VLPhysDataParser::instance();
    static VLLogSpellTactics table;
    tableMade = true;
    return table;
}

// A teardown at exit that comes after the table went leaves it alone.
VLLogSpellTactics::~VLLogSpellTactics()
{
    tableMade = false;
}

void VLLogSpellTactics::loadIfNeeded()
{
    if (!needsLoading_)
        return;
    // Set before the file is opened, so a file that cannot be read is not tried again at each
    // lookup; the table then stays empty until clear.
    needsLoading_ = false;
    const SysPathName path(tacticsFile);
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    if (pStream && *pStream)
        readFrom(*pStream, path);
}

void VLLogSpellTactics::readFrom(std::istream& stream, const SysPathName& fileName)
{
    clear();
    // clear() has just asked for a load; without this line the next lookup would replace what is
    // read here with the data file.
    needsLoading_ = false;
    const ReporterAside aside;
    UtlLineTokeniser tokeniser(stream, fileName);
    // readModifiers counts tokens, so the colon and the comparison signs must stand as tokens of
    // their own.
    for (const char* special : {":", ">", "<", "=", "(", ")"})
        tokeniser.addSpecialToken(special);
    // The first line was split before the tokens were added; split again, it may give none.
    if (!tokeniser.finished())
    {
        tokeniser.repeatCurrentLine();
        tokeniser.parseNextLine();
        while (!tokeniser.finished() && tokeniser.tokens().empty())
            tokeniser.parseNextLine();
    }
    readTokens(tokeniser);
}

void VLLogSpellTactics::readTokens(UtlLineTokeniser& tokeniser)
{
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokeniser.tokens().empty())
            continue;
        const string& first = tokeniser.tokens()[0];
        if (first == "ai_state")
        {
            readState(tokeniser);
            continue;
        }
        if (first != "tactic")
            continue;
        // Taken before read moves the tokeniser to the end of the block, so that the warning
        // points at the "tactic" line.
        const int line = tokeniser.lineNumber();
        std::unique_ptr<VLLogSpellTacticI> pTactic = VLLogSpellTacticI::read(tokeniser);
        // Left out here, the tactic is also missing for later ai_state blocks, which look names up
        // in this list.
        if (pTactic->hasSpellData())
            tactics_.push_back(std::move(pTactic));
        else
            warn(tokeniser, line,
                 "the tactic '" + pTactic->name() + "' names no spell of the spell store ('" + pTactic->spellName() +
                     "'); it is left out");
        // The tokeniser stands on the block's last line, which the loop's step passes; at the end
        // of the stream there is no line left to step to.
        if (tokeniser.finished())
            return;
    }
}

void VLLogSpellTactics::readState(UtlLineTokeniser& tokeniser)
{
    const auto& header = tokeniser.tokens();
    const bool keyed = header.size() >= 3;
    std::pair<string, string> key;
    // Copied now, since the header refers to the current line and the walk below replaces it.
    if (keyed)
        key = {header[1], header[2]};
    ctl_pvector<VLLogSpellTacticI> list;
    // The block is walked even without a key, so that its lines are not read as lines of the
    // table.
    forEachLineOfBlock(tokeniser, [&](const ctl_vector<string>& tokens) {
        if (tokens[0] == "ai_state" || tokens[0] == "{")
            return;
        for (const auto& pTactic : tactics_)
            if (pTactic->name() == tokens[0])
            {
                // The pointer goes to the tactic itself, not to its place in the vector, so it
                // holds when more tactics are added. A name not found is passed over.
                list.push_back(pTactic.get());
                return;
            }
    });
    // The first block of a pair counts; emplace ignores a later one with the same key.
    if (keyed)
        stateTactics_.emplace(std::move(key), std::move(list));
}

// The pointer is good until the next clear or readFrom, which delete the tactics.
VLLogSpellTacticI* VLLogSpellTactics::find(const string& name)
{
    loadIfNeeded();
    for (const auto& pTactic : tactics_)
        if (pTactic->name() == name)
            return pTactic.get();
    return nullptr;
}

bool VLLogSpellTactics::hasTactic(const string& name)
{
    return find(name) != nullptr;
}

const ctl_pvector<VLLogSpellTacticI>& VLLogSpellTactics::stateTactics(const string& stateName, const string& keyword)
{
    loadIfNeeded();
    const auto found = stateTactics_.find({stateName, keyword});
    return found == stateTactics_.end() ? noTactics() : found->second;
}

// Loads the table when needed, which tactic(index) does not do: ask for the size first.
std::size_t VLLogSpellTactics::size()
{
    loadIfNeeded();
    return tactics_.size();
}

void VLLogSpellTactics::clear()
{
    // The lists point to the tactics deleted on the next line, so the two must be emptied
    // together.
    stateTactics_.clear();
    tactics_.clear();
    needsLoading_ = true;
}

void clearSpellTactics()
{
    // A table never used is not made here (nor the game data it needs).
    if (tableMade)
        VLLogSpellTactics::instance().clear();
}

// Casting at targeting results.

void castAtTargetingResult(VLLogSpell& spell, const VLLogSpellTacticTargetingResultI& result)
{
    const VLPhysSpellData* pData = spell.spellData();
    if (pData == nullptr)
        return;
    // The kinds are tried in the order location, actor, corpse, and the first that fits decides.
    // An actor spell without an actor, or a corpse spell without a corpse, casts nothing.
    if (pData->isTargetedAtLocation())
    {
        if (result.pActor)
            spell.cast(result.pActor);
        else
            spell.castAtLocation(result.point);
    }
    else if (pData->isTargetedAtActor())
    {
        if (result.pActor)
            spell.cast(result.pActor);
    }
    else if (pData->isTargetedAtCorpse() && result.pCorpse)
        spell.castAtCorpse(result.pCorpse);
}

void castAtTargetingResults(VLLogSpell& spell, const VLLogSpellTacticTargetingResults& results)
{
    for (const VLLogSpellTacticTargetingResultI& result : results)
        castAtTargetingResult(spell, result);
}

void castAtBestTargetingResults(VLLogSpell& spell, VLLogSpellTacticTargetingResults& results, std::size_t n)
{
    // Here the results are cast in list order, whatever their rating, and the ratings stay as they
    // are. An empty list ends here too.
    if (n >= results.size())
    {
        castAtTargetingResults(spell, results);
        return;
    }
    // Picks by repeated search instead of sorting, so the list keeps its order. Ratings 5, 9, 9
    // with n = 2: the first 9 is cast and set to 0, then the second, which leaves 5, 0, 0.
    for (std::size_t pick = 0; pick < n; ++pick)
    {
        VLLogSpellTacticTargetingResultI* pBest = nullptr;
        for (VLLogSpellTacticTargetingResultI& result : results)
            if (pBest == nullptr || result.rating > pBest->rating)
                pBest = &result;
        if (pBest == nullptr || pBest->rating <= 0)
            return;
        castAtTargetingResult(spell, *pBest);
        // Marks the result as used, so the next pick passes over it; the caller sees the changed
        // rating.
        pBest->rating = 0;
    }
}
