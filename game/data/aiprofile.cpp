/*
 * Holds the settings of one computer wizard and fills them from a "profile" block of the data
 * file. read binds each keyword to a field of the private implementation object and then runs the
 * block parser. Nested "state" blocks come back to that same object, which stores one definition
 * per state kind. Two corrections follow the parse: the name is put in lower case, and
 * quick-battle profiles are made to pick up mana sprites. After that the accessors just report the
 * stored values.
 */
#include "game/data/aiprofile.hpp"

#include "base/debugprint.hpp"
#include "game/data/aistatedefinition.hpp"
#include "game/data/blockparser.hpp"
#include "maths/basicrandom.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <array>
#include <memory>
#include <ostream>

namespace
{
// Indexed by VLPhysAIProfile::ValidState, so the order must follow that enum: "hunt_enemy" stands
// at 2, the value of HUNT_ENEMY. A new state needs a word here at the same position.
constexpr std::array<const char*, VLPhysAIProfile::N_STATES> stateWords = {"wander", "recuperate", "hunt_enemy",
                                                                           "mana_crisis"};
} // namespace

// Stores the fields and also serves as the parser's handler for "state" blocks, which is why read
// registers this object under that keyword. The initial values are the defaults that remain for
// keywords a block leaves out. The class stays outside the unnamed namespace because the header
// declares it by name.
class VLPhysAIProfileImpl : public UtilityParserHandler
{
public:
    // Reads a "state" block into the slot of its kind; a block of no known kind is read and dropped.
    bool parse(UtlLineTokeniser& tokeniser) override;

    string name_ = "**GENERIC**";
    bool usesPops_ = true;
    bool activatesPopsOnProximity_ = false;
    bool relinquishesPopsToPlayersRace_ = false;
    bool usesAtLeastTwoMenAtPopTactic_ = false;
    bool ensuresBestOccupierOnPop_ = false;
    float zoneSecurityMultiplier_ = 1.0f;
    float zoneMinimumAcceptableStrengthMultiplier_ = 0.3f;
    float zoneRequiredStrengthRatioForAttackRecruitment_ = 0.7f;
    float expeditionaryForceAdvantageRatioRequirement_ = 1.0f;
    double zoneIntelligenceRecencyRequirement_ = 30.0;
    // A null slot means that the profile has no block for that state.
    std::array<std::unique_ptr<VLPhysAIStateDefinition>, VLPhysAIProfile::N_STATES> states_;
    bool isQuickbattle_ = false;
    string inCharacterPortmanteau_;
    bool buildsArmy_ = false;
    double manaRatioRequirementToAddToArmy_ = 0.5;
    // Centre and half-width of the range that randomArmyUnitMilitaryValue draws from, so the
    // second is not a variance in the statistical sense.
    float armyUnitMeanMilitaryValue_ = 400.0f;
    float armyUnitMilitaryValueVariance_ = 390.0f;
    bool willScoutZones_ = false;
    bool alwaysHasZoneLos_ = true;
    bool summonsCreatures_ = true;
    bool castsSpells_ = true;
    bool picksUpManaSprites_ = false;
};

bool VLPhysAIProfileImpl::parse(UtlLineTokeniser& tokeniser)
{
    // Searches for the second word of the line: "state hunt_enemy" ends with kind 2, while a
    // missing or unknown word ends with kind 4, which is N_STATES. The bound is tested first so
    // that stateWords is never indexed past its end.
    int kind = 0;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    while (kind < VLPhysAIProfile::N_STATES && !(tokens.size() > 1 && tokens[1] == stateWords[kind]))
        ++kind;
    // The definition is made and read even for an unknown kind, because the tokeniser has to be
    // moved past the block. Otherwise its inner lines and its "}" would be taken for part of the
    // profile.
    auto pDefinition = std::make_unique<VLPhysAIStateDefinition>(kind);
    pDefinition->read(tokeniser);
    // The profile has exactly four slots; a later block of a kind replaces the earlier one.
    if (kind < VLPhysAIProfile::N_STATES)
        states_[kind] = std::move(pDefinition);
    // An unknown kind also reports success, since its block has been read to the end like the
    // others.
    return true;
}

VLPhysAIProfile::VLPhysAIProfile() : pImpl_(new VLPhysAIProfileImpl) {}

VLPhysAIProfile::~VLPhysAIProfile()
{
    // The implementation type is complete only in this source file, so the delete has to stand
    // here and not in the header. It also frees the state definitions, through their unique_ptr
    // slots.
    delete pImpl_;
}

// Expects the tokeniser to stand on the "profile" line. The add calls only tie keywords to fields;
// the values arrive during parser.parse(), so anything that depends on them has to come after that
// call.
void VLPhysAIProfile::read(UtlLineTokeniser& tokeniser)
{
    VLPhysAIProfileImpl& p = *pImpl_;
    // Drops the "**GENERIC**" default, so that this name marks only a profile that has not been
    // read.
    p.name_ = string();
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredString("name", &p.name_);
    parser.addRequiredBool("uses_pops", &p.usesPops_);
    parser.addRequiredBool("activates_pops_on_proximity", &p.activatesPopsOnProximity_);
    parser.addRequiredBool("relinquishes_pops_to_players_race", &p.relinquishesPopsToPlayersRace_);
    parser.addRequiredBool("uses_at_least_two_men_at_pop_tactic", &p.usesAtLeastTwoMenAtPopTactic_);
    parser.addRequiredBool("ensures_best_occupier_on_pop", &p.ensuresBestOccupierOnPop_);
    parser.addRequiredFloat("zone_security_multiplier", &p.zoneSecurityMultiplier_);
    parser.addRequiredFloat("zone_minimum_acceptable_strength_multiplier", &p.zoneMinimumAcceptableStrengthMultiplier_);
    parser.addRequiredFloat("zone_required_strength_ratio_for_attack_recruitment",
                            &p.zoneRequiredStrengthRatioForAttackRecruitment_);
    parser.addRequiredFloat("expeditionary_force_advantage_ratio_requirement",
                            &p.expeditionaryForceAdvantageRatioRequirement_);
    parser.addRequiredDouble("zone_intelligence_recency_requirement", &p.zoneIntelligenceRecencyRequirement_);
    // Hands "state" lines to VLPhysAIProfileImpl::parse, which reads the whole nested block from
    // the same tokeniser.
    parser.addCustom("state", &p);
    parser.addRequiredBool("quickbattle", &p.isQuickbattle_);
    parser.addRequiredString("in_character_portmanteau", &p.inCharacterPortmanteau_);
    parser.addRequiredBool("build_army", &p.buildsArmy_);
    parser.addRequiredDouble("mana_ratio_requirement_to_add_to_army", &p.manaRatioRequirementToAddToArmy_);
    parser.addRequiredFloat("army_unit_mean_military_value", &p.armyUnitMeanMilitaryValue_);
    parser.addRequiredFloat("army_unit_military_value_variance", &p.armyUnitMilitaryValueVariance_);
    parser.addRequiredBool("will_scout_zones", &p.willScoutZones_);
    parser.addRequiredBool("always_has_zone_los", &p.alwaysHasZoneLos_);
    parser.addRequiredBool("summons_creatures", &p.summonsCreatures_);
    parser.addRequiredBool("casts_spells", &p.castsSpells_);
    parser.addRequiredBool("pick_up_mana_sprites", &p.picksUpManaSprites_);
    parser.parse();

    // The profile store compares names exactly, so this fixes the form in which they must be
    // looked up: a profile named "Baldor" is found as "baldor".
    utlToLower(p.name_);
    // Has to follow the parse, or the block's own "pick_up_mana_sprites" line could set the flag
    // back to false.
    if (p.isQuickbattle_)
        p.picksUpManaSprites_ = true;
    string report("Created AI profile ");
    report += p.name_;
    report += "\n";
    utlReportInformation(report.c_str());
}

const string& VLPhysAIProfile::name() const
{
    return pImpl_->name_;
}

bool VLPhysAIProfile::usesPops() const
{
    return pImpl_->usesPops_;
}

bool VLPhysAIProfile::activatesPopsOnProximity() const
{
    return pImpl_->activatesPopsOnProximity_;
}

bool VLPhysAIProfile::relinquishesPopsToPlayersRace() const
{
    return pImpl_->relinquishesPopsToPlayersRace_;
}

bool VLPhysAIProfile::usesAtLeastTwoMenAtPopTactic() const
{
    return pImpl_->usesAtLeastTwoMenAtPopTactic_;
}

bool VLPhysAIProfile::ensuresBestOccupierOnPop() const
{
    return pImpl_->ensuresBestOccupierOnPop_;
}

float VLPhysAIProfile::zoneSecurityMultiplier() const
{
    return pImpl_->zoneSecurityMultiplier_;
}

float VLPhysAIProfile::zoneMinimumAcceptableStrengthMultiplier() const
{
    return pImpl_->zoneMinimumAcceptableStrengthMultiplier_;
}

float VLPhysAIProfile::zoneRequiredStrengthRatioForAttackRecruitment() const
{
    return pImpl_->zoneRequiredStrengthRatioForAttackRecruitment_;
}

float VLPhysAIProfile::expeditionaryForceAdvantageRatioRequirement() const
{
    return pImpl_->expeditionaryForceAdvantageRatioRequirement_;
}

double VLPhysAIProfile::zoneIntelligenceRecencyRequirement() const
{
    return pImpl_->zoneIntelligenceRecencyRequirement_;
}

bool VLPhysAIProfile::isQuickbattle() const
{
    return pImpl_->isQuickbattle_;
}

bool VLPhysAIProfile::hasInCharacterPortmanteau() const
{
    // Empty text counts as having none, which is also the state of a profile whose block leaves
    // the keyword out.
    return !pImpl_->inCharacterPortmanteau_.empty();
}

const string& VLPhysAIProfile::inCharacterPortmanteau() const
{
    return pImpl_->inCharacterPortmanteau_;
}

bool VLPhysAIProfile::buildsArmy() const
{
    return pImpl_->buildsArmy_;
}

double VLPhysAIProfile::manaRatioRequirementToAddToArmy() const
{
    return pImpl_->manaRatioRequirementToAddToArmy_;
}

// Draws a new value on each call, so a caller that needs a steady target must keep the result.
// With the defaults, mean 400 and variance 390, values run from 10 up to just under 790.
float VLPhysAIProfile::randomArmyUnitMilitaryValue() const
{
    return mexRandomScalar(pImpl_->armyUnitMeanMilitaryValue_, pImpl_->armyUnitMilitaryValueVariance_);
}

bool VLPhysAIProfile::willScoutZones() const
{
    return pImpl_->willScoutZones_;
}

bool VLPhysAIProfile::alwaysHasZoneLos() const
{
    return pImpl_->alwaysHasZoneLos_;
}

bool VLPhysAIProfile::summonsCreatures() const
{
    return pImpl_->summonsCreatures_;
}

bool VLPhysAIProfile::castsSpells() const
{
    return pImpl_->castsSpells_;
}

bool VLPhysAIProfile::picksUpManaSprites() const
{
    return pImpl_->picksUpManaSprites_;
}

bool VLPhysAIProfile::hasState(ValidState state) const
{
    // The range is checked before the slot is read, because a ValidState may hold N_STATES or a
    // number cast from an int, and either could index past the array.
    return state >= 0 && state < N_STATES && pImpl_->states_[state] != nullptr;
}

// The definition still belongs to the profile. The pointer is valid until the profile is destroyed
// or another read replaces that slot, so callers must not delete it.
const VLPhysAIStateDefinition* VLPhysAIProfile::state(ValidState state) const
{
    return hasState(state) ? pImpl_->states_[state].get() : nullptr;
}

std::ostream& operator<<(std::ostream& out, VLPhysAIProfile::ValidState state)
{
    switch (state)
    {
    case VLPhysAIProfile::WANDER:
        return out << "WANDER";
    case VLPhysAIProfile::RECUPERATE:
        return out << "RECUPERATE";
    case VLPhysAIProfile::HUNT_ENEMY:
        return out << "HUNT_ENEMY";
    case VLPhysAIProfile::MANA_CRISIS:
        return out << "MANA_CRISIS";
    // The count is not a state, so it leaves the switch and is printed as unknown, with its number
    // 4.
    case VLPhysAIProfile::N_STATES:
        break;
    }
    return out << "Unknown AI Profile valid state " << static_cast<int>(state);
}

std::ostream& operator<<(std::ostream& out, const VLPhysAIProfile& profile)
{
    out << "VLPhysAIProfile " << profile.name() << " build army? " << profile.buildsArmy() << " perm. zone LOS? "
        << profile.alwaysHasZoneLos() << " use POPS? " << profile.usesPops() << " will scout zones? "
        << profile.willScoutZones() << " suitable for QB? " << profile.isQuickbattle() << std::endl;
    // Lists the states in enum order, whether or not they are defined; with default stream flags a
    // missing one reads "uses state WANDER 0".
    for (int kind = 0; kind < VLPhysAIProfile::N_STATES; ++kind)
    {
        const auto state = static_cast<VLPhysAIProfile::ValidState>(kind);
        out << "uses state " << state << " " << profile.hasState(state) << "  ";
    }
    return out << std::endl;
}
