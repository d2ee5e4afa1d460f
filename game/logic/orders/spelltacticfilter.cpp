/*
 * Turns one tokenised tactic line into a filter and applies it to possible spell targets. read
 * sets a flag for each known word and stores its numbers and names. evaluate and evaluateCorpse
 * then require a candidate to pass the tests they apply for the set flags, and add its worth to
 * the caller's running value only at the end. The best-individual kinds also compare with the
 * target already held in the result, so the caller must store each accepted candidate there before
 * trying the next, as filterActors does.
 */
#include "game/logic/orders/spelltacticfilter.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/spelltacticresult.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/classdata.hpp"
#include "game/data/enumerations.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

namespace
{
using Filter = VLLogSpellTacticFilterI;

struct KindName
{
    const char* word;
    Filter::Kind kind;
};

// Two kinds have a shorter second word. Matching is exact, so case matters.
constexpr KindName kindWords[] = {
    {"total_group_military_value", Filter::TOTAL_GROUP_MILITARY_VALUE},
    {"military_value", Filter::TOTAL_GROUP_MILITARY_VALUE},
    {"best_individual_military_value", Filter::BEST_INDIVIDUAL_MILITARY_VALUE},
    {"best_military_value", Filter::BEST_INDIVIDUAL_MILITARY_VALUE},
    {"total_group_unmodified_military_value", Filter::TOTAL_GROUP_UNMODIFIED_MILITARY_VALUE},
    {"best_individual_unmodified_military_value", Filter::BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE},
    {"hp", Filter::HP},
    {"n_actors", Filter::N_ACTORS},
    {"n_actors_law", Filter::N_ACTORS_LAW},
    {"n_actors_neutral", Filter::N_ACTORS_NEUTRAL},
    {"n_actors_chaos", Filter::N_ACTORS_CHAOS},
    {"enchantments", Filter::ENCHANTMENTS},
    {"proximity_to_pop", Filter::PROXIMITY_TO_POP},
    {"corpses", Filter::CORPSES},
    {"undead", Filter::UNDEAD},
    {"wizard", Filter::WIZARD},
    {"not_wizard", Filter::NOT_WIZARD},
    {"same_species", Filter::SAME_SPECIES},
    {"different_species", Filter::DIFFERENT_SPECIES},
    {"can_fly", Filter::CAN_FLY},
    {"hp_ratio_less_than", Filter::HP_RATIO_LESS_THAN},
    {"behaviour", Filter::BEHAVIOUR},
    {"remote_caster", Filter::REMOTE_CASTER},
    {"pop_occupier", Filter::POP_OCCUPIER},
    {"group", Filter::GROUP},
    {"no_behaviour_actors_within", Filter::NO_BEHAVIOUR_ACTORS_WITHIN},
    {"no_remote_casters_within", Filter::NO_REMOTE_CASTERS_WITHIN},
    {"spell_damage_greater_equal_than_hp", Filter::SPELL_DAMAGE_GREATER_EQUAL_THAN_HP},
};

// On an unknown word the kind is left as it was.
bool findKind(const string& word, Filter::Kind& kind)
{
    for (const KindName& entry : kindWords)
        if (word == entry.word)
        {
            kind = entry.kind;
            return true;
        }
    return false;
}

// The tokens from index up to the next ")" (or the line's end) join the list; answers the index
// after the ")".
std::size_t readNames(const ctl_vector<string>& tokens, std::size_t index, ctl_vector<string>& names)
{
    // A start past the end is allowed: the loop does not run and the answer is still past the end,
    // which stops the caller's loop. A missing ")" likewise gives one more than the token count.
    for (; index < tokens.size() && tokens[index] != ")"; ++index)
        names.push_back(tokens[index]);
    return index + 1;
}

bool isFriendly(Disposition disposition)
{
    return disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER ||
           disposition == Disposition::SAME_RACE;
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

// Each set flag demands its own alignment, so law and chaos set together let nothing through. With
// none set, every alignment passes.
bool alignmentPasses(const std::array<bool, Filter::KIND_COUNT>& flags, Alignment alignment)
{
    if (flags[Filter::N_ACTORS_LAW] && alignment != LAW)
        return false;
    if (flags[Filter::N_ACTORS_NEUTRAL] && alignment != NEUTRAL)
        return false;
    if (flags[Filter::N_ACTORS_CHAOS] && alignment != CHAOS)
        return false;
    return true;
}

bool nameListed(const ctl_vector<string>& names, const string& name)
{
    for (const string& listed : names)
        if (listed == name)
            return true;
    return false;
}

// Mobile actors give null, so callers must test the pointer before reading immobile data.
const VLPhysImmobileObjectData* immobileDataOf(const VLLogActor& actor)
{
    return actor.isImmobile() ? dynamic_cast<const VLPhysImmobileObjectData*>(&actor.physicalData()) : nullptr;
}
} // namespace

namespace
{
// Where C's conversions start reading: past a plus sign, which from_chars does not take ("+-5"
// stays no number).
const char* numberStart(const string& token)
{
    // A lone "+" is left alone and then reads as no number.
    const char* pBegin = token.data();
    return token.size() > 1 && pBegin[0] == '+' && pBegin[1] != '-' ? pBegin + 1 : pBegin;
}
} // namespace

// Reads as far as the number goes and ignores the rest: "0.5x" gives 0.5. Text without a number, a
// value out of range and "inf" or "nan" all give 0.
double vlLogLeadingDouble(const string& token)
{
    double value = 0.0;
    const char* const pEnd = token.data() + token.size();
    const auto result = std::from_chars(numberStart(token), pEnd, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

// Stops at the first character that is not a digit, so "12abc" gives 12 and "3.7" gives 3. No
// number, or one too large for 32 bits, gives 0.
std::int32_t vlLogLeadingInt(const string& token)
{
    std::int32_t value = 0;
    const auto result = std::from_chars(numberStart(token), token.data() + token.size(), value);
    return result.ec == std::errc() ? value : 0;
}

// Walks the line with an index that each word moves past its own arguments. Token 0 is not looked
// at, token 1 names whose actors count, and the filter words start at token 2. The result is never
// null, even for an empty line.
std::unique_ptr<VLLogSpellTacticFilterI> VLLogSpellTacticFilterI::read(const ctl_vector<string>& tokens)
{
    auto pFilter = std::make_unique<VLLogSpellTacticFilterI>();
    Filter& filter = *pFilter;
    filter.race_ = ENEMIES;
    if (tokens.size() > 1)
    {
        const string& word = tokens[1];
        // Any other word, like a missing one, means enemies.
        filter.race_ = word == "friends" ? FRIENDS : word == "any_race" ? ANY_RACE : word == "self" ? SELF : ENEMIES;
    }
    std::size_t i = 2;
    while (i < tokens.size())
    {
        Kind kind = KIND_COUNT;
        // Unknown words are skipped one token at a time, so they do not disturb the words after
        // them.
        if (!findKind(tokens[i], kind))
        {
            ++i;
            continue;
        }
        switch (kind)
        {
        case ENCHANTMENTS:
        {
            filter.flags_[kind] = true;
            if (i + 1 < tokens.size())
            {
                // The two switches together give four modes: include or not, and one or all. An
                // unknown mode word leaves them as they were.
                const string& mode = tokens[i + 1];
                if (mode == "include_any")
                    filter.enchantmentsInclude_ = filter.enchantmentsOneOf_ = true;
                else if (mode == "include_all")
                {
                    filter.enchantmentsInclude_ = true;
                    filter.enchantmentsOneOf_ = false;
                }
                else if (mode == "not_include_any")
                {
                    filter.enchantmentsInclude_ = false;
                    filter.enchantmentsOneOf_ = true;
                }
                else if (mode == "not_include_all")
                    filter.enchantmentsInclude_ = filter.enchantmentsOneOf_ = false;
            }
            ctl_vector<string> names;
            // The mode and the token after it are stepped over. With the word at 2, the mode is at
            // 3, the names start at 5, and two names with ")" at 7 make 8 the next index. A second
            // such word adds to the codes but replaces the mode.
            i = readNames(tokens, i + 3, names);
            for (const string& name : names)
                filter.enchantmentCodes_.push_back(static_cast<std::int32_t>(enchantmentCodeFromName(name)));
            break;
        }
        case HP_RATIO_LESS_THAN:
        case PROXIMITY_TO_POP:
        case NO_REMOTE_CASTERS_WITHIN:
        {
            // If the line ends before the number, reading stops with what was gathered so far, and
            // this kind's flag stays unset.
            if (i + 2 >= tokens.size())
                return pFilter;
            filter.flags_[kind] = true;
            // The number goes to the one field that belongs to the kind.
            const float number = static_cast<float>(vlLogLeadingDouble(tokens[i + 2]));
            (kind == HP_RATIO_LESS_THAN ? filter.hitPointRatio_
             : kind == PROXIMITY_TO_POP ? filter.placeOfPowerDistance_
                                        : filter.remoteCasterCheckRadius_) = number;
            // Steps over the word, the token before the number, the number and the token after it.
            i += 4;
            break;
        }
        case NO_BEHAVIOUR_ACTORS_WITHIN:
            if (i + 2 >= tokens.size())
                return pFilter;
            filter.flags_[kind] = true;
            filter.behaviourCheckRadius_ = static_cast<float>(vlLogLeadingDouble(tokens[i + 2]));
            // The names follow the number directly and run to the same ")".
            i = readNames(tokens, i + 3, filter.excludedBehaviourNames_);
            break;
        case BEHAVIOUR:
            filter.flags_[kind] = true;
            i = readNames(tokens, i + 1, filter.behaviourNames_);
            break;
        case GROUP:
            filter.flags_[kind] = true;
            i = readNames(tokens, i + 1, filter.groupNames_);
            break;
        default:
            // The remaining words take no arguments; the flag is all they set.
            filter.flags_[kind] = true;
            ++i;
            break;
        }
    }
    return pFilter;
}

bool VLLogSpellTacticFilterI::wantsBestIndividual() const
{
    return flags_[BEST_INDIVIDUAL_MILITARY_VALUE] || flags_[BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE];
}

bool VLLogSpellTacticFilterI::passesSelf(const VLLogActor& candidate, const VLLogActor& caster) const
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    // The disposition is asked from the caster's race towards the candidate's.
    const Disposition disposition = scenario.disposition(caster.race(), candidate.race());
    switch (race_)
    {
    case FRIENDS:
        return isFriendly(disposition);
    case ENEMIES:
        return disposition == Disposition::ENEMY;
    case SELF:
        // Compared by world id, so only the caster itself passes, not others of its race.
        return candidate.clientData() == caster.clientData();
    default:
        return true;
    }
}

// Counts how many listed enchantments the candidate bears and judges the count by mode. With two
// listed and one borne, include_any and not_include_all pass while include_all and not_include_any
// fail. With an empty list, include_all and not_include_any pass and the other two fail.
bool VLLogSpellTacticFilterI::passesEnchantments(const VLLogActor& candidate, const VLLogActor& caster) const
{
    std::size_t count = 0;
    // An actor that cannot be selected counts as bearing none.
    if (candidate.isSelectable())
        for (std::int32_t code : enchantmentCodes_)
        {
            const std::int32_t eye = static_cast<std::int32_t>(VLLogEnchantmentCode::MAGIC_EYE);
            // The magic eye has one code per race, counted up from the base code, so the caster's
            // own eye is the one looked for.
            const std::int32_t borne = code == eye ? eye + static_cast<std::int32_t>(caster.race()) : code;
            if (candidate.hasEnchantment(static_cast<VLLogEnchantmentCode>(borne)))
                ++count;
        }
    if (enchantmentsInclude_ && enchantmentsOneOf_)
        return count > 0;
    if (enchantmentsInclude_)
        return count == enchantmentCodes_.size();
    if (enchantmentsOneOf_)
        return count == 0;
    return count != enchantmentCodes_.size();
}

bool VLLogSpellTacticFilterI::passesBestIndividual(const VLLogActor& candidate,
                                                   const VLLogSpellTacticTargetingResultI& result) const
{
    const VLLogActor* pBest = result.pActor;
    // The first candidate has nothing to beat.
    if (pBest == nullptr)
        return true;
    // A wizard outranks any other actor whatever the values; between two of the same sort only a
    // strictly higher best value rejects the candidate, so a later equal one takes over. With a
    // best of 40, an ordinary candidate of 40 replaces it and so does a wizard of 10; after that
    // an ordinary 90 fails.
    const auto fails = [&](float bestValue, float ownValue) {
        if (candidate.isWizard())
            return pBest->isWizard() && bestValue > ownValue;
        return pBest->isWizard() || bestValue > ownValue;
    };
    if (flags_[BEST_INDIVIDUAL_MILITARY_VALUE] && fails(pBest->militaryValue(), candidate.militaryValue()))
        return false;
    if (flags_[BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE] &&
        fails(static_cast<float>(pBest->physicalData().generalMilitaryValue()),
              static_cast<float>(candidate.physicalData().generalMilitaryValue())))
        return false;
    return true;
}

// Each of these tests looks around the candidate's position, not the caster's.
bool VLLogSpellTacticFilterI::passesNeighbourhood(const VLLogActor& candidate, const VLLogActor& caster) const
{
    const MexPoint3d at = positionOf(candidate);
    if (flags_[PROXIMITY_TO_POP])
    {
        VLLogIStrategicZonesManager::Zones zones;
        VLLogScenario::instance().strategicZonesManager().zonesNear(placeOfPowerDistance_, MexPoint2d(at.x(), at.y()),
                                                                    zones, candidate.race());
        if (zones.empty())
            return false;
    }
    // One immobile ally of the caster with a listed behaviour inside the radius is enough to
    // reject the candidate.
    if (flags_[NO_BEHAVIOUR_ACTORS_WITHIN])
        for (VLLogActor* pNear : VLLogAIHelper::alliedActorsNear(caster.race(), at, behaviourCheckRadius_, 0,
                                                                 VLLogAIHelper::EXCLUDE_MOBILE))
        {
            const VLPhysImmobileObjectData* pData = immobileDataOf(*pNear);
            if (pData && pData->hasBehaviour() && nameListed(excludedBehaviourNames_, pData->behaviour()))
                return false;
        }
    if (flags_[NO_REMOTE_CASTERS_WITHIN])
        for (VLLogActor* pNear : VLLogAIHelper::alliedActorsNear(caster.race(), at, remoteCasterCheckRadius_, 0,
                                                                 VLLogAIHelper::EXCLUDE_MOBILE))
        {
            const VLPhysImmobileObjectData* pData = immobileDataOf(*pNear);
            if (pData && pData->canRemotelyCastSpells())
                return false;
        }
    return true;
}

// The value is touched only after every test has passed, so a false answer leaves the caller's sum
// as it was.
bool VLLogSpellTacticFilterI::evaluate(const VLLogActor& candidate, const VLLogActor& caster, std::int32_t& value,
                                       const VLLogSpellTacticTargetingResultI& result) const
{
    // A corpse filter accepts no living actor, and the caster's race must have seen the candidate
    // recently.
    if (flags_[CORPSES] || !candidate.wasRecentlySeenByRace(caster.race()))
        return false;
    if (flags_[POP_OCCUPIER] && !candidate.occupiesPlaceOfPower())
        return false;
    if (!passesSelf(candidate, caster))
        return false;
    // Damage equal to the hit points is enough: 50 passes against 50 and fails against 51. Without
    // a spell or its data this test is skipped.
    if (flags_[SPELL_DAMAGE_GREATER_EQUAL_THAN_HP] && pSpell_ && pSpell_->spellData() &&
        pSpell_->spellData()->damageValue() < candidate.hitPoints())
        return false;
    // If both words are given, the wizard word wins and the other is not looked at. The species
    // test below works the same way.
    if (flags_[WIZARD] ? !candidate.isWizard() : flags_[NOT_WIZARD] && candidate.isWizard())
        return false;
    const VLPhysObjectData& data = candidate.physicalData();
    const bool sameSpecies = data.stringId() == caster.physicalData().stringId();
    if (flags_[SAME_SPECIES] ? !sameSpecies : flags_[DIFFERENT_SPECIES] && sameSpecies)
        return false;
    if (flags_[CAN_FLY])
    {
        // An immobile actor has no mobile data and so fails the flying test.
        const auto* pMobile = candidate.isMobile() ? dynamic_cast<const VLPhysMobileObjectData*>(&data) : nullptr;
        if (!pMobile || !pMobile->isFlier())
            return false;
    }
    const VLPhysImmobileObjectData* pImmobile = immobileDataOf(candidate);
    if (flags_[REMOTE_CASTER] && !(pImmobile && pImmobile->canRemotelyCastSpells()))
        return false;
    if (flags_[BEHAVIOUR] &&
        !(pImmobile && pImmobile->hasBehaviour() && nameListed(behaviourNames_, pImmobile->behaviour())))
        return false;
    if (flags_[GROUP] && !(data.hasGroup() && nameListed(groupNames_, data.group())))
        return false;
    // The limit itself does not pass: with 0.5, an actor at exactly half health is rejected.
    if (flags_[HP_RATIO_LESS_THAN] && !(candidate.healthRatio() < hitPointRatio_))
        return false;
    if (flags_[UNDEAD] && candidate.bodyType() != 0)
        return false;
    if (!passesNeighbourhood(candidate, caster))
        return false;
    if (!alignmentPasses(flags_, data.alignment()))
        return false;
    if (flags_[ENCHANTMENTS] && !passesEnchantments(candidate, caster))
        return false;
    if (!passesBestIndividual(candidate, result))
        return false;

    // Only the first matching group counts, in the order military value, unmodified value, number,
    // hit points. The military value loses its fraction, so 12.9 adds 12. With none of these flags
    // the candidate still passes but adds nothing.
    if (flags_[TOTAL_GROUP_MILITARY_VALUE] || flags_[BEST_INDIVIDUAL_MILITARY_VALUE])
        value += static_cast<std::int32_t>(candidate.militaryValue());
    else if (flags_[TOTAL_GROUP_UNMODIFIED_MILITARY_VALUE] || flags_[BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE])
        value += data.generalMilitaryValue();
    else if (flags_[N_ACTORS] || flags_[N_ACTORS_LAW] || flags_[N_ACTORS_NEUTRAL] || flags_[N_ACTORS_CHAOS])
        value += 1;
    else if (flags_[HP])
        value += candidate.hitPoints();
    return true;
}

// Looks only at the corpse, alignment, value and number flags; race, species, enchantments and the
// rest are not consulted.
bool VLLogSpellTacticFilterI::evaluateCorpse(const VLLogCorpse& corpse, const VLLogActor&, std::int32_t& value,
                                             const VLLogSpellTacticTargetingResultI& result) const
{
    const VLPhysObjectData* pData = corpse.classData();
    if (!flags_[CORPSES] || pData == nullptr || !alignmentPasses(flags_, pData->alignment()))
        return false;
    // Only a strictly higher value of the corpse held so far rejects this one, so the later of two
    // equals wins.
    if (wantsBestIndividual() && result.pCorpse && result.pCorpse->classData() &&
        result.pCorpse->classData()->generalMilitaryValue() > pData->generalMilitaryValue())
        return false;
    // Modified and unmodified kinds both use the class's general value here.
    if (flags_[TOTAL_GROUP_MILITARY_VALUE] || flags_[BEST_INDIVIDUAL_MILITARY_VALUE] ||
        flags_[TOTAL_GROUP_UNMODIFIED_MILITARY_VALUE] || flags_[BEST_INDIVIDUAL_UNMODIFIED_MILITARY_VALUE])
        value += pData->generalMilitaryValue();
    else if (flags_[N_ACTORS] || flags_[N_ACTORS_LAW] || flags_[N_ACTORS_NEUTRAL] || flags_[N_ACTORS_CHAOS])
        value += 1;
    return true;
}

// Narrows the list in place. Normally each passing actor stays, in its old order; for a
// best-individual filter one actor at most remains. If nothing passes, the list ends up empty.
void VLLogSpellTacticFilterI::filterActors(ctl_vector<VLLogActor*>& actors, const VLLogActor& caster) const
{
    VLLogSpellTacticTargetingResultI result;
    ctl_vector<VLLogActor*> kept;
    const bool best = wantsBestIndividual();
    for (VLLogActor* pActor : actors)
    {
        // Needed by evaluate but thrown away, since only its answer matters here.
        std::int32_t value = 0;
        if (!evaluate(*pActor, caster, value, result))
            continue;
        // The next candidate is measured against this one, so after the loop the last actor stored
        // is the best.
        result.pActor = pActor;
        if (!best)
            kept.push_back(pActor);
    }
    if (best && result.pActor)
        kept.push_back(result.pActor);
    actors = kept;
}

std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticFilterI& filter)
{
    // Indexed by the filter's race setting, so the order must follow that enumeration.
    static const char* const races[] = {"FRIENDS", "ENEMIES", "ANY_RACE", "SELF"};
    out << "VLLogSpellTacticFilterI ";
    // The flags are printed as bare values in the order of the kinds, so a new kind shifts the
    // ones after it.
    for (std::size_t kind = 0; kind < VLLogSpellTacticFilterI::KIND_COUNT; ++kind)
        out << filter.flags_[kind] << " ";
    out << "filterOnrace " << races[filter.race_] << " enchantmentsInclude " << filter.enchantmentsInclude_
        << " enchantmentsOneOfGoodEnough " << filter.enchantmentsOneOf_;
    return out;
}
