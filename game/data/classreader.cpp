/*
 * Turns one brace block of a class definition into a class data object and its statistics. The
 * block reader creates the object with the defaults of its kind, then offers each line to the
 * keyword readers; a bad line or an unknown keyword ends the block without a result. The
 * inner-block readers defined here share the tokeniser and stop on their closing brace, because
 * the outer loop itself steps to the next line. Values go into the object as the lines are read,
 * so for some keywords the order of lines matters.
 */
#include "game/data/classreader.hpp"

#include "game/data/bodytypes.hpp"
#include "game/data/classdata.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/textvalues.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "world/manager.hpp"

#include <charconv>
#include <optional>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

// What a keyword reader made of a line. NOT_MINE lets readKeyword try the next reader, while
// FAILED stops the search at once.
enum class Outcome
{
    NOT_MINE,
    READ,
    FAILED
};

Outcome outcome(bool ok)
{
    return ok ? Outcome::READ : Outcome::FAILED;
}

bool isOneOf(const string& value, std::string_view a, std::string_view b, std::string_view c)
{
    return value == a || value == b || value == c;
}

// Any other word counts as off, not as an error. "1" is therefore off here, whereas oneWord takes
// "1" but not "on", so swapping the two changes what a data file means.
bool onWord(const string& value)
{
    return isOneOf(value, "yes", "true", "on");
}

bool oneWord(const string& value)
{
    return isOneOf(value, "yes", "true", "1");
}

// The whole token as a number, or nothing.
template <typename T>
std::optional<T> strict(const string& token)
{
    const std::string_view text(token);
    T value{};
    // from_chars skips no leading space, takes no plus sign and reports a value out of range, and
    // the end check below rejects leftovers. As an integer "12" passes, while "12x", "1.5" and
    // "+12" give nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads a keyword with one value by the strict rule. On a wrong item count or a bad number the
// field keeps what it had. The field's own type picks the number format, so an integer field
// refuses "1.5".
template <typename T>
bool strictInto(const Tokens& tokens, T* pValue)
{
    if (tokens.size() != 2)
        return false;
    const std::optional<T> value = strict<T>(tokens[1]);
    if (value)
        *pValue = *value;
    return value.has_value();
}

// The lenient counterpart of strictInto: only the item count can fail, and the value is whatever
// the leading-number helpers make of the token. The field's type decides between the integer and
// the floating-point helper.
template <typename T>
bool leadingInto(const Tokens& tokens, T* pValue)
{
    if (tokens.size() != 2)
        return false;
    if constexpr (std::is_integral_v<T>)
        *pValue = vlPhysLeadingInt(tokens[1]);
    else
        *pValue = static_cast<T>(vlPhysLeadingDouble(tokens[1]));
    return true;
}

bool stringInto(const Tokens& tokens, string* pValue)
{
    if (tokens.size() != 2)
        return false;
    *pValue = tokens[1];
    return true;
}

// The union of the bits of the attributes named after the keyword; nothing for an unknown name.
std::optional<std::uint32_t> attributeMask(const Tokens& tokens)
{
    const UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
    std::uint32_t mask = 0;
    for (std::size_t i = 1; i < tokens.size(); ++i)
    {
        // One unknown name drops the whole result, so a caller never stores half a list. A line
        // without names gives a mask of 0, which counts as a value and clears the field.
        if (!set.isNameDefined(tokens[i]))
            return std::nullopt;
        mask |= set.mask(tokens[i]);
    }
    return mask;
}

// Accepts letters, digits and underscores, but no digit in front: "no_v_mail" passes, "2nd", "a-b"
// and an empty text do not. The casts matter because the character tests are undefined for
// negative values, which a plain char can hold.
bool isIdentifier(std::string_view text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Handles the keywords that all kinds of class share. It looks at the first token straight away,
// so the line must not be empty; vlPhysReadClassBlock passes over empty lines before it gets here.
Outcome readCommon(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data, VLPhysClassStatistics& statistics,
                   const VLPhysClassContext& context)
{
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    const std::size_t n = tokens.size();

    if (keyword == "hitpoints")
    {
        if (n != 2)
            return Outcome::FAILED;
        statistics.hitPoints(vlPhysLeadingInt(tokens[1]));
        // A score of 0 stands for "not given" and is derived from the hit points: 100 gives 33,
        // and 2 gives 1 because of the lower bound. A score line read earlier is kept if it is not
        // 0, and a later one overwrites the derived value.
        if (data.scoreValueWhenKilled == 0)
            data.scoreValueWhenKilled = std::max(1, statistics.hitPoints() / 3);
        return Outcome::READ;
    }
    if (keyword == "alignment")
    {
        if (n == 2)
            data.alignment = alignmentFromName(tokens[1]);
        return outcome(n == 2);
    }
    if (keyword == "melee_attack_skill" || keyword == "melee_defence_skill")
    {
        if (n != 2)
            return Outcome::FAILED;
        const std::int32_t value = vlPhysLeadingInt(tokens[1]);
        keyword == "melee_attack_skill" ? statistics.meleeAttackSkill(value) : statistics.meleeDefenceSkill(value);
        return Outcome::READ;
    }
    // These keywords must stand alone; with anything after them the line fails and the field is
    // left as it was. The functions capture the object by reference and are used up within this
    // call.
    const std::pair<std::string_view, std::function<void()>> flags[] = {
        {"undead", [&] { data.undead = UNDEAD; }},
        {"edible", [&] { data.edibility = EDIBLE; }},
        {"has_lifeforce", [&] { data.hasLifeforce = true; }},
        {"has_not_lifeforce", [&] { data.hasLifeforce = false; }},
        {"will_trade_experience_for_life", [&] { data.willTradeExperienceForLife = true; }}};
    for (const auto& [name, set] : flags)
        if (keyword == name)
        {
            if (n == 1)
                set();
            return outcome(n == 1);
        }
    if (keyword == "body_type")
    {
        if (n != 2)
            return Outcome::FAILED;
        // The tokeniser may deliver lower case while the registry holds upper-case names. The body
        // types have to be registered before classes are read, since an unknown one fails the
        // whole block.
        const string name = vlPhysUpperCased(tokens[1]);
        if (!isRegisteredBodyType(name))
            return Outcome::FAILED;
        data.setBodyType(bodyTypeCode(name));
        return Outcome::READ;
    }
    if (keyword == "ai_characteristics")
    {
        // The second argument is the name's place in the list, counted from 0: the first name
        // after the keyword gets 0, the next 1. An empty list is accepted and sets nothing.
        for (std::size_t i = 1; i < n; ++i)
            data.setAiCharacteristic(aiCharacteristicFromName(tokens[i]), static_cast<std::int32_t>(i - 1));
        return Outcome::READ;
    }
    if (keyword == "stringid")
    {
        if (n != 2)
            return Outcome::FAILED;
        // The upper-case form is tried first, then the token as written. A name in neither form is
        // no error: the line counts as read and the id stays as it was.
        const VLPhysStringIdTable& table = VLPhysStringIdTable::instance();
        if (table.contains(vlPhysUpperCased(tokens[1])))
            data.stringId = table.id(vlPhysUpperCased(tokens[1]));
        else if (table.contains(tokens[1]))
            data.stringId = table.id(tokens[1]);
        return Outcome::READ;
    }
    if (keyword == "type")
    {
        if (n == 2)
            data.actorType = actorTypeFromName(tokens[1]);
        return outcome(n == 2);
    }
    if (keyword == "weapon")
    {
        if (n == 2)
        {
            // Each line adds one more name. The callback is optional and runs at once, so it has
            // already been told of the weapon even if a later line makes the block fail.
            data.weaponNames.push_back(tokens[1]);
            if (context.weaponNamed)
                context.weaponNamed(tokeniser, std::string_view(tokens[1].c_str()));
        }
        return outcome(n == 2);
    }
    if (keyword == "autoattack" || keyword == "use_bloodspurt")
    {
        if (n == 2)
            (keyword == "autoattack" ? data.autoattack : data.useBloodspurt) = onWord(tokens[1]);
        return outcome(n == 2);
    }
    if (keyword == "autoattackscanningrange")
        return outcome(leadingInto(tokens, &data.autoattackScanningRange));
    if (keyword == "bloodspurt")
    {
        if (n == 2)
        {
            data.bloodspurt = tokens[1];
            // Naming a bloodspurt also switches it on, which overrules an earlier "use_bloodspurt
            // no"; the same line placed afterwards switches it off again.
            data.useBloodspurt = true;
        }
        return outcome(n == 2);
    }
    if (keyword == "upgrade")
    {
        // Only two upgrades fit, and a further line fails the block. A name that is not a
        // registered class is passed over without failing and takes no place, so a class must be
        // registered before a block that names it as an upgrade. Without the callback no upgrade
        // is stored.
        if (n != 2 || data.upgrades.size() >= 2)
            return Outcome::FAILED;
        if (context.isRegisteredClass && context.isRegisteredClass(tokens[1]))
            data.upgrades.push_back(tokens[1]);
        return Outcome::READ;
    }
    if (keyword == "attributes")
    {
        const std::optional<std::uint32_t> mask = attributeMask(tokens);
        // A second line replaces the first mask rather than adding to it.
        if (mask)
            data.attributes = *mask;
        return outcome(mask.has_value());
    }
    if (keyword == "sight_radius")
        return outcome(leadingInto(tokens, &data.sightRadius));
    if (keyword == "general_military_value")
        return outcome(leadingInto(tokens, &data.generalMilitaryValue));
    if (keyword == "score_value_when_killed")
        return outcome(leadingInto(tokens, &data.scoreValueWhenKilled));
    if (keyword == "import_scale")
        return outcome(leadingInto(tokens, &data.importScale));
    // The inner-block readers return true on failure, the opposite of what outcome expects, hence
    // the negation here and in the similar calls below.
    if (keyword == "saving_throw_modifiers")
        return outcome(!vlPhysReadSavingThrowModifiers(tokeniser, data));
    if (keyword == "flames")
        return outcome(!vlPhysReadFlames(tokeniser, data));
    if (keyword == "should_create_corpse")
    {
        if (n == 2)
            data.shouldCreateCorpse = oneWord(tokens[1]);
        return outcome(n == 2);
    }
    if (keyword == "indestructible" || keyword == "indestructable")
    {
        if (n != 2)
            return Outcome::FAILED;
        data.indestructible = oneWord(tokens[1]);
        statistics.hitPoints(1);
        return Outcome::READ;
    }
    const std::pair<std::string_view, std::int32_t> abilities[] = {
        {"special_ability_area", VLPhysSpecialAbilityData::AREA},
        {"special_ability_opponent", VLPhysSpecialAbilityData::OPPONENT},
        {"special_ability_self", VLPhysSpecialAbilityData::SELF}};
    for (const auto& [name, kind] : abilities)
        if (keyword == name)
            return outcome(!vlPhysReadSpecialAbility(tokeniser, data, kind));
    if (keyword == "health_bar_length")
        return outcome(strictInto(tokens, &data.healthBarLength));
    if (keyword == "health_bar_offset")
        return outcome(strictInto(tokens, &data.healthBarOffset));
    if (keyword == "height")
    {
        const bool ok = strictInto(tokens, &data.height);
        // The flag records that a height was given, which the number alone cannot tell; once set
        // it stays set.
        data.hasHeight = data.hasHeight || ok;
        return outcome(ok);
    }
    if (keyword == "base_model")
        return outcome(stringInto(tokens, &data.baseModel));
    if (keyword == "burn_radius")
        return outcome(strictInto(tokens, &data.burnRadius));
    if (keyword == "group")
    {
        const bool ok = stringInto(tokens, &data.group);
        data.hasGroup = data.hasGroup || ok;
        return outcome(ok);
    }
    if (keyword == "flinch" || keyword == "flinch_threshold")
        return outcome(strictInto(tokens, &data.flinchThreshold));
    if (keyword == "immune_to_flinch_after_flinch_time")
        return outcome(strictInto(tokens, &data.immuneToFlinchAfterFlinchTime));
    return Outcome::NOT_MINE;
}

// Serves wizards as well as plain mobile classes, and sees only lines that readCommon did not
// claim. "clearance" therefore can have its own form here and another in readImmobile; adding it
// to readCommon would take it from both.
Outcome readMobile(UtlLineTokeniser& tokeniser, VLPhysMobileObjectData& object)
{
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    const std::size_t n = tokens.size();
    VLPhysMobileObjectDataImpl& data = object.mobileImpl();

    if (keyword == "locomotion")
    {
        if (n == 2)
            data.locomotion = locomotionFromName(tokens[1]);
        return outcome(n == 2);
    }
    // Unlike the flags in readCommon, these ignore whatever follows the keyword. The three walk
    // styles share one field, so the last of them in the block counts.
    const std::pair<std::string_view, std::function<void()>> anyCount[] = {
        {"walks_across_fluids", [&] { data.walksAcrossFluids = true; }},
        {"walks_upright", [&] { data.walkStyle = 0; }},
        {"walks_flat_on_terrain", [&] { data.walkStyle = 1; }},
        {"walks_tilted_forwards", [&] { data.walkStyle = 2; }}};
    for (const auto& [name, set] : anyCount)
        if (keyword == name)
        {
            set();
            return Outcome::READ;
        }
    if (keyword == "speed")
        return outcome(leadingInto(tokens, &data.speed));
    if (keyword == "uphill_speed_factor")
        return outcome(leadingInto(tokens, &data.uphillSpeedFactor));
    if (keyword == "downhill_speed_factor")
        return outcome(leadingInto(tokens, &data.downhillSpeedFactor));
    if (keyword == "clearance")
    {
        if (n != 3)
            return Outcome::FAILED;
        data.clearance = static_cast<float>(vlPhysLeadingDouble(tokens[1]));
        data.interactionClearance = static_cast<float>(vlPhysLeadingDouble(tokens[2]));
        // Without a positive health bar length one is derived: "clearance 0.75 1.5" gives a bar of
        // 1.5. An explicit length read earlier is kept and a later one overwrites this. Once
        // derived, the length no longer follows a second clearance line.
        if (!(object.impl().healthBarLength > 0.0f))
            object.impl().healthBarLength = 2.0f * data.clearance;
        return Outcome::READ;
    }
    if (keyword == "forwards_distance")
        return outcome(leadingInto(tokens, &data.forwardsDistance));
    if (keyword == "turn_rate" || keyword == "turn_threshold")
    {
        if (n != 2)
            return Outcome::FAILED;
        // The file's number is taken as degrees and converted before it is stored.
        const MexRadians angle = NavFlightData::degrees(static_cast<float>(vlPhysLeadingDouble(tokens[1])));
        (keyword == "turn_rate" ? data.turnRate : data.turnThreshold) = angle;
        return Outcome::READ;
    }
    if (keyword == "flying")
        return outcome(!vlPhysReadFlierBlock(tokeniser, object));
    if (keyword == "mana_per_second")
        return outcome(leadingInto(tokens, &data.manaPerSecond));
    if (keyword == "cannot_eat" || keyword == "cannot_handle_objects" || keyword == "ambler")
    {
        // The value assigned is the last comparison: true for "ambler", false for the two "cannot"
        // keywords, whose fields say what the class can do.
        if (n == 1)
            (keyword == "cannot_eat" ? data.canEat
             : keyword == "ambler"   ? data.ambler
                                     : data.canHandleObjects) = keyword == "ambler";
        return outcome(n == 1);
    }
    if (keyword == "invisibility")
    {
        if (n != 1)
            return Outcome::FAILED;
        // The invisibility data reads its own lines from the tokeniser. Its call gives no result
        // to test here, so the line counts as read.
        data.invisibility.read(tokeniser);
        return Outcome::READ;
    }
    const std::pair<std::string_view, string*> ids[] = {{"selection_v_mail_id", &data.selectionVMailId},
                                                        {"task_v_mail_id", &data.taskVMailId},
                                                        {"attack_v_mail_id", &data.attackVMailId}};
    for (const auto& [name, pValue] : ids)
        if (keyword == name)
        {
            // The ids must be identifiers; a bad one fails the block and leaves the default in
            // place.
            const bool ok = n == 2 && isIdentifier(tokens[1]);
            if (ok)
                *pValue = tokens[1];
            return outcome(ok);
        }
    if (keyword == "transformation")
    {
        if (n != 3)
            return Outcome::FAILED;
        // Neither name is checked here, unlike the class names of "upgrade" and "damaged_form", so
        // the target class need not be registered yet.
        data.hasTransformation = true;
        data.transformationClass = tokens[1];
        data.transformationSpell = tokens[2];
        return Outcome::READ;
    }
    return Outcome::NOT_MINE;
}

// Four ":"-separated parts summing to 100; empty parts do not count.
std::optional<std::array<std::int32_t, 4>> readSplits(std::string_view text)
{
    if (text.size() > 255)
        return std::nullopt;
    std::array<std::int32_t, 4> splits{};
    std::size_t count = 0;
    std::int32_t sum = 0;
    while (!text.empty())
    {
        const std::size_t end = text.find(':');
        // Without a further ":" the end is npos and substr takes all that is left, which makes the
        // last part; the text is then emptied and the loop ends.
        const std::string_view part = text.substr(0, end);
        if (!part.empty())
        {
            // Stops a fifth part before it would be written past the end of the array.
            if (count == 4)
                return std::nullopt;
            splits[count] = vlPhysLeadingInt(part);
            sum += splits[count++];
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    // "45:40:10:5" passes, and so does "45::40:10:5" because the empty part is skipped. "50:50"
    // has too few parts and "40:40:10:5" adds up to 95, so both are refused.
    if (count != 4 || sum != 100)
        return std::nullopt;
    return splits;
}

// Covers only what a wizard adds. The numbers are read leniently and the texts as they stand, so
// apart from the splits a line here fails only by its item count.
Outcome readWizard(UtlLineTokeniser& tokeniser, VLPhysWizardObjectData& object)
{
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    VLPhysWizardPart& data = object.wizardPart();

    const std::pair<std::string_view, std::int32_t*> ints[] = {
        {"max_mana", &data.maxMana}, {"control_limit", &data.controlLimit}, {"talisman_number", &data.talismanNumber}};
    for (const auto& [name, pValue] : ints)
        if (keyword == name)
            return outcome(leadingInto(tokens, pValue));
    const std::pair<std::string_view, string*> strings[] = {{"portrait_texture", &data.portraitTexture},
                                                            {"healthy_texture", &data.healthyTexture},
                                                            {"injured_texture", &data.injuredTexture},
                                                            {"quickbattle_profile", &data.quickbattleProfile}};
    for (const auto& [name, pValue] : strings)
        if (keyword == name)
            return outcome(stringInto(tokens, pValue));
    if (keyword == "cameo")
    {
        if (tokens.size() == 2)
            data.cameo = onWord(tokens[1]);
        return outcome(tokens.size() == 2);
    }
    if (keyword == "configuration_percentage_splits")
    {
        if (tokens.size() != 2)
            return Outcome::FAILED;
        // The numbers are checked as a set before any is stored, so a refused line leaves the
        // earlier four untouched.
        const auto splits = readSplits(tokens[1]);
        if (splits)
            data.splits = *splits;
        return outcome(splits.has_value());
    }
    return Outcome::NOT_MINE;
}

Outcome readImmobile(UtlLineTokeniser& tokeniser, VLPhysImmobileObjectData& object, const VLPhysClassContext& context)
{
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    VLPhysImmobileObjectDataImpl& data = object.immobileImpl();

    // The keyword alone sets the flag and the rest of the line is not looked at; nothing in a
    // block can turn it off again.
    const std::pair<std::string_view, bool*> flags[] = {{"blocks_arcs", &data.blocksArcs},
                                                        {"usable", &data.usable},
                                                        {"selectable", &data.selectable},
                                                        {"can_remotely_cast_spells", &data.canRemotelyCastSpells},
                                                        {"no_auto_variable_creation", &data.noAutoVariableCreation}};
    for (const auto& [name, pValue] : flags)
        if (keyword == name)
        {
            *pValue = true;
            return Outcome::READ;
        }
    const std::pair<std::string_view, string*> strings[] = {
        {"topless_model", &data.toplessModel},
        {"replacement_model_when_used", &data.replacementModelWhenUsed},
        {"variable_root_name", &data.variableRootName}};
    for (const auto& [name, pValue] : strings)
        if (keyword == name)
            return outcome(stringInto(tokens, pValue));
    if (keyword == "behaviour")
    {
        const bool ok = stringInto(tokens, &data.behaviour);
        data.hasBehaviour = data.hasBehaviour || ok;
        return outcome(ok);
    }
    // One strictly read number, where a mobile class has two lenient ones.
    if (keyword == "clearance")
        return outcome(strictInto(tokens, &data.clearance));
    if (keyword == "damaged_form")
    {
        // Lives in the common part although only immobile classes can set it here. An unregistered
        // class is passed over and leaves the field empty, so another line may follow; once a form
        // is stored, a second line fails the block.
        string& damagedForm = object.impl().damagedForm;
        if (tokens.size() != 2 || !damagedForm.empty())
            return Outcome::FAILED;
        if (context.isRegisteredClass && context.isRegisteredClass(tokens[1]))
            damagedForm = tokens[1];
        return Outcome::READ;
    }
    return Outcome::NOT_MINE;
}

// Offers the line to the readers from the special to the general: wizard, common, then mobile or
// immobile. The static casts rely on the object having been made by createClass for the same kind;
// a mismatch would be undefined behaviour.
Outcome readKeyword(UtlLineTokeniser& tokeniser, VLPhysObjectData& object, VLPhysClassKind kind,
                    VLPhysClassStatistics& statistics, const VLPhysClassContext& context)
{
    if (kind == VLPhysClassKind::WIZARD)
    {
        const Outcome wizard = readWizard(tokeniser, static_cast<VLPhysWizardObjectData&>(object));
        if (wizard != Outcome::NOT_MINE)
            return wizard;
    }
    const Outcome common = readCommon(tokeniser, object.impl(), statistics, context);
    if (common != Outcome::NOT_MINE)
        return common;
    if (kind == VLPhysClassKind::IMMOBILE)
        return readImmobile(tokeniser, static_cast<VLPhysImmobileObjectData&>(object), context);
    return readMobile(tokeniser, static_cast<VLPhysMobileObjectData&>(object));
}

// Sets the values that depend on the kind or the context before any line is read, so that the
// block's own lines override them.
std::unique_ptr<VLPhysObjectData> createClass(VLPhysClassKind kind, const string& name,
                                              const VLPhysClassContext& context)
{
    std::unique_ptr<VLPhysObjectData> pObject;
    if (kind == VLPhysClassKind::IMMOBILE)
    {
        pObject = std::make_unique<VLPhysImmobileObjectData>(name);
        // Immobile classes return here and so keep the other common defaults of VLPhysObjectData.
        pObject->impl().sightRadius = 0.0f;
        return pObject;
    }
    auto pMobile = kind == VLPhysClassKind::WIZARD ? std::make_unique<VLPhysWizardObjectData>(name)
                                                   : std::make_unique<VLPhysMobileObjectData>(name);
    VLPhysObjectDataImpl& common = pMobile->impl();
    common.shouldCreateCorpse = true;
    // Plain mobile classes start with a lifeforce and wizards without; "has_lifeforce" and
    // "has_not_lifeforce" change either.
    common.hasLifeforce = kind == VLPhysClassKind::MOBILE;
    common.useBloodspurt = true;
    common.bloodspurt = context.defaultBloodspurt;
    common.sightRadius = 5.0f;
    pMobile->mobileImpl().uphillSpeedFactor = context.defaultUphillSpeedFactor;
    pMobile->mobileImpl().downhillSpeedFactor = context.defaultDownhillSpeedFactor;
    return pMobile;
}
} // namespace

// Expects the tokeniser on the class line or anywhere before the first keyword. On success it
// writes the statistics through the pointer, which must then not be null, and hands over ownership
// of the object. On failure it returns null and leaves the caller's statistics alone, though the
// weapon callback may already have run.
std::unique_ptr<VLPhysObjectData> vlPhysReadClassBlock(UtlLineTokeniser& tokeniser, VLPhysClassKind kind,
                                                       const string& name, const VLPhysClassContext& context,
                                                       VLPhysClassStatistics* pStatistics)
{
    std::unique_ptr<VLPhysObjectData> pObject = createClass(kind, name, context);
    VLPhysClassStatistics statistics;
    bool failed = false;
    bool open = false;
    bool ended = false;
    while (!tokeniser.finished() && !failed && !ended)
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens.empty())
        {
        }
        else if (tokens[0] == "}")
        {
            // A closing brace only counts after an opening one; without it the block fails.
            failed = !open;
            ended = true;
        }
        else if (tokens[0] == "{")
            open = true;
        else if (tokens[0] != "class")
            failed = readKeyword(tokeniser, *pObject, kind, statistics, context) != Outcome::READ;
        // No step is taken after the closing brace or a failure, so the caller finds the tokeniser
        // still on that line.
        if (!tokeniser.finished() && !failed && !ended)
            tokeniser.parseNextLine();
    }
    // Reaching the end of input is not a failure in itself; the validity checks decide whether
    // what was read is enough.
    if (failed || !pObject->isValid() || !statistics.isValid())
        return nullptr;
    *pStatistics = statistics;
    return pObject;
}

// Reads the block after "flying" and returns true on failure. The flight data is created first and
// filled in place, so its defaults stand for missing lines, and a second block adjusts the values
// of the first. A failure may leave some values changed; vlPhysReadClassBlock then drops the whole
// object.
bool vlPhysReadFlierBlock(UtlLineTokeniser& tokeniser, VLPhysMobileObjectData& object)
{
    VLPhysMobileObjectDataImpl& mobile = object.mobileImpl();
    mobile.setFlier(true);
    NavFlightData& flight = *mobile.pFlightData;
    // The first step leaves the keyword line and the second the line of the opening brace, which
    // is not inspected. The brace must therefore have a line to itself, or the first entry would
    // be skipped.
    tokeniser.parseNextLine();
    if (!tokeniser.finished())
        tokeniser.parseNextLine();
    bool failed = false;
    while (!failed && !tokeniser.finished() && !(tokeniser.tokens().size() > 0 && tokeniser.tokens()[0] == "}"))
    {
        const Tokens& tokens = tokeniser.tokens();
        const std::size_t n = tokens.size();
        // A lone word must be the one flag; empty lines match neither branch and are passed over.
        if (n == 1)
        {
            failed = tokens[0] != "lands_when_idle";
            if (!failed)
                flight.landsWhenIdle = true;
        }
        else if (n > 1)
        {
            const string& keyword = tokens[0];
            const float value = static_cast<float>(vlPhysLeadingDouble(tokens[1]));
            const std::pair<std::string_view, float*> positive[] = {{"speed", &flight.speed},
                                                                    {"climb_rate", &flight.climbRate},
                                                                    {"fly_over_clearance", &flight.flyOverClearance}};
            const std::pair<std::string_view, MexRadians*> angles[] = {
                {"max_turn_rate", &flight.maxTurnRate},
                {"min_turn_rate", &flight.minTurnRate},
                {"max_bank_angle", &flight.maxBankAngle},
                {"stop_and_turn_threshold", &flight.stopAndTurnThreshold}};
            bool known = false;
            for (const auto& [name, pValue] : positive)
                if (keyword == name)
                {
                    known = true;
                    // Written as a negation so that a NaN is refused along with zero and negative
                    // numbers.
                    failed = !(value > 0.0f);
                    if (!failed)
                        *pValue = value;
                }
            for (const auto& [name, pValue] : angles)
                if (keyword == name)
                {
                    known = true;
                    failed = !(value > 0.0f);
                    if (!failed)
                        *pValue = NavFlightData::degrees(value);
                }
            if (keyword == "low_cruise_height" || keyword == "high_cruise_height")
            {
                known = true;
                // The fourth token is read only when it exists. "low_cruise_height 5 to 10" stores
                // 5 and 10; the lower end may be 0 or equal the upper one, but "10 to 5" fails.
                const float high = n == 4 ? static_cast<float>(vlPhysLeadingDouble(tokens[3])) : 0.0f;
                failed = n != 4 || tokens[2] != "to" || !(value >= 0.0f) || value > high;
                if (!failed)
                {
                    const bool low = keyword == "low_cruise_height";
                    (low ? flight.lowCruiseMin : flight.highCruiseMin) = value;
                    (low ? flight.lowCruiseMax : flight.highCruiseMax) = high;
                }
            }
            if (keyword == "attributes" || keyword == "fly_over_attributes")
            {
                known = true;
                const std::optional<std::uint32_t> mask = attributeMask(tokens);
                failed = !mask;
                if (mask)
                    (keyword == "attributes" ? flight.attributes : flight.flyOverAttributes) = *mask;
            }
            // Catches lines whose keyword matched none of the groups above.
            failed = failed || !known;
        }
        if (!failed)
            tokeniser.parseNextLine();
    }
    return failed;
}

// Starts while the tokeniser is still on the keyword line, which is why that word is skipped along
// with the brace. Returns true on failure, which here means an entry that is not exactly a name
// and a number.
bool vlPhysReadSavingThrowModifiers(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data)
{
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens.empty() || tokens[0] == "saving_throw_modifiers" || tokens[0] == "{")
            continue;
        if (tokens[0] == "}")
            return false;
        if (tokens.size() != 2)
            return true;
        data.savingThrowModifiers.emplace(vlPhysKey(tokens[0]), vlPhysLeadingInt(tokens[1]));
    }
    return false;
}

// Adds each one-word line to the list, so a second block extends the first. Lines with more words
// are passed over, and the result is false on every path, meaning this block cannot fail a class.
bool vlPhysReadFlames(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data)
{
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens.empty() || tokens[0] == "flames" || tokens[0] == "{")
            continue;
        if (tokens[0] == "}")
            return false;
        if (tokens.size() == 1)
            data.flames.push_back(tokens[0]);
    }
    return false;
}

// Gathers the values in locals and builds the ability only at the end, because its constructor
// needs the frequency and the tactic, which may come in any order. A failed block therefore adds
// nothing to the class. Returns true on failure.
bool vlPhysReadSpecialAbility(UtlLineTokeniser& tokeniser, VLPhysObjectDataImpl& data, std::int32_t kind)
{
    tokeniser.parseNextLine();
    if (!tokeniser.finished())
        tokeniser.parseNextLine();
    std::optional<double> frequency;
    std::optional<string> tactic;
    double recharge = 0.0;
    std::int32_t castingLimit = 0;
    string animation;
    std::int32_t check = VLPhysSpecialAbilityData::NO_CHECK;
    string checkName;
    float checkValue = 0.0f;
    bool failed = false;
    bool ended = false;
    while (!failed && !ended && !tokeniser.finished())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (!tokens.empty() && tokens[0] == "}")
        {
            ended = true;
            continue;
        }
        // Every entry needs a value, and an empty line fails too, unlike in the other inner
        // blocks.
        if (tokens.size() < 2)
            return true;
        const string& keyword = tokens[0];
        if (keyword == "frequency")
            failed = !(frequency = strict<double>(tokens[1]));
        else if (keyword == "recharge")
        {
            const auto value = strict<double>(tokens[1]);
            failed = !value;
            recharge = value.value_or(0.0);
        }
        else if (keyword == "casting_limit")
        {
            const auto value = strict<std::int32_t>(tokens[1]);
            // A casting limit belongs to area abilities only; for the other two kinds the line
            // fails even with a good number.
            failed = kind != VLPhysSpecialAbilityData::AREA || !value;
            castingLimit = value.value_or(0);
        }
        else if (keyword == "spell_tactic")
            tactic = tokens[1];
        else if (keyword == "animation")
            animation = tokens[1];
        else if (keyword == "environment_check")
        {
            if (tokens.size() != 3)
                return true;
            checkName = tokens[1];
            // The third word is either "visual" or a whole number: 50 gives a value check against
            // 50.0, while "50.5" fails the block.
            if (tokens[2] == "visual")
                check = VLPhysSpecialAbilityData::VISUAL_CHECK;
            else
            {
                const auto value = strict<std::int32_t>(tokens[2]);
                failed = !value;
                check = VLPhysSpecialAbilityData::VALUE_CHECK;
                checkValue = static_cast<float>(value.value_or(0));
            }
        }
        else
            failed = true;
        if (!failed)
            tokeniser.parseNextLine();
    }
    // Frequency and spell tactic are required; the rest falls back to the initial values of the
    // locals above.
    if (failed || !frequency || !tactic)
        return true;
    auto pAbility = std::make_unique<VLPhysSpecialAbilityData>(kind, *frequency, *tactic);
    pAbility->recharge(recharge);
    pAbility->castingLimit(castingLimit);
    if (!animation.empty())
        pAbility->animation(animation);
    if (check != VLPhysSpecialAbilityData::NO_CHECK)
        pAbility->environmentCheck(check, checkName, checkValue);
    data.addSpecialAbility(std::move(pAbility));
    return false;
}
