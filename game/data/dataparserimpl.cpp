/*
 * Reads the blocks of the parameter file that are not about classes, and the attribute and shape
 * files. readDataBlock() picks the block by its first word, readBlock() walks its lines and a
 * callback takes in one entry; a nested block is handled by a further reader called on its keyword
 * line. The bool of the block readers means failure, so true ends the reading of the file. Results
 * land in the general data and the weapon tables, but some go straight to process-wide objects
 * such as the saving throw table, the missile planner, the font manager and the network.
 */
#include "game/data/dataparserimpl.hpp"

#include "base/debugprint.hpp"
#include "game/data/blockparser.hpp"
#include "game/data/bodytypes.hpp"
#include "game/data/dataerror.hpp"
#include "game/data/missileplanner.hpp"
#include "game/data/race.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/textvalues.hpp"
#include "gui/fontmanager.hpp"
#include "maths/colourhsv.hpp"
#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "navigation/shapefilereader.hpp"
#include "navigation/shapetable.hpp"
#include "network/network.hpp"
#include "render/importconventions.hpp"
#include "system/datafile.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <utility>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

constexpr double degreesToRadians = std::numbers::pi / 180.0;

double number(const string& token)
{
    return vlPhysLeadingDouble(token);
}

std::int32_t whole(const string& token)
{
    return vlPhysLeadingInt(token);
}

// A keyword with one number: false (an error) unless the line has two items.
template <typename T>
bool readNumber(const Tokens& tokens, T* pValue)
{
    // True means success here, the reverse of the block readers, so the callers negate the result.
    if (tokens.size() != 2)
        return false;
    *pValue = static_cast<T>(number(tokens[1]));
    return true;
}

// "+x" ... "-z" as 1, -1, 2, -2, 3, -3; 0 for anything else.
std::int32_t axisCode(const string& item)
{
    // The two arrays run in step: "-y" is item 3 and gives -2. The number says which axis, the
    // sign which way along it; no axis has 0, which leaves 0 free as the answer for a bad word.
    static constexpr std::string_view names[] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    static constexpr std::int32_t codes[] = {1, -1, 2, -2, 3, -3};
    for (std::size_t i = 0; i < 6; ++i)
        if (item == names[i])
            return codes[i];
    return 0;
}

// "axis conventions forwards <axis> up <axis> <handedness>", seven items, as model files give it.
std::optional<MexAxisConventions> readAxisConventions(const Tokens& tokens)
{
    if (tokens.size() != 7 || tokens[1] != "conventions")
        return std::nullopt;
    std::int32_t forwards = 0;
    std::int32_t up = 0;
    // -1 means not given yet, as 0 and 1 are both real answers.
    std::int32_t leftHanded = -1;
    // The parts may come in any order, and the item after forwards or up is consumed together with
    // it. "axis conventions forwards -y up +z righthanded" gives -2, 3 and 0.
    for (std::size_t i = 2; i < tokens.size(); ++i)
    {
        const string& item = tokens[i];
        if (item == "forwards" || item == "up")
        {
            if (i + 1 >= tokens.size() || axisCode(tokens[i + 1]) == 0)
                return std::nullopt;
            (item == "up" ? up : forwards) = axisCode(tokens[++i]);
        }
        else if (item == "righthanded" || item == "right-handed")
            leftHanded = 0;
        else if (item == "lefthanded" || item == "left-handed")
            leftHanded = 1;
    }
    // Forwards and up must lie on different axes: "+y" and "-y" are 2 and -2, equal in size, and
    // are refused together.
    if (forwards == 0 || up == 0 || leftHanded < 0 || std::abs(forwards) == std::abs(up))
        return std::nullopt;
    return MexAxisConventions(forwards, up, leftHanded);
}

// Starts on the animation line, which gives a name, wants "{" alone on the next line and stops on
// its own "}". The outer readBlock() then steps past that brace; were the tokeniser left on a
// later line, an entry of the weapon would be lost. A file that ends inside the block is a
// failure.
bool readMissileTiming(UtlLineTokeniser& tokeniser, VLPhysWeaponData& weapon)
{
    if (tokeniser.tokens().size() != 2)
        return true;
    const string name = tokeniser.tokens()[1];
    tokeniser.parseNextLine();
    if (tokeniser.finished() || tokeniser.tokens().size() != 1 || tokeniser.tokens()[0] != "{")
        return true;
    // Values for a block that does not give them: no delay, and 30 degrees, about 0.524 radians.
    double delay = 0.0;
    float angle = static_cast<float>(30.0 * degreesToRadians);
    for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
        {
            weapon.addMissileTiming(std::make_unique<VLPhysMissileTiming>(name, delay, angle));
            return false;
        }
        if (tokens.size() != 2)
            return true;
        // Three spellings fill the same value, so the last one in the block counts.
        if (tokens[0] == "delay" || tokens[0] == "hit_delay" || tokens[0] == "launch_delay")
            delay = number(tokens[1]);
        else if (tokens[0] == "launch_angle")
            angle = static_cast<float>(number(tokens[1]) * degreesToRadians);
        else
            return true;
    }
    return true;
}

// Reads lines of a body type and its factor, starting from the keyword line, and stops on the
// closing brace of the block. A "}" with no "{" before it is a failure.
bool readBodyTypeMultipliers(UtlLineTokeniser& tokeniser, VLPhysWeaponData& weapon)
{
    bool open = false;
    for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
            return !open;
        if (tokens[0] == "{")
        {
            open = true;
            continue;
        }
        if (tokens.size() != 2)
            return true;
        // Body types are registered in upper case while the line is in lower case. A type without
        // a code fails, so registered_body_types has to stand above the weapons in the file. A
        // type that already has a factor fails too, which keeps one line from silently replacing
        // another.
        const std::int32_t code = bodyTypeCode(vlPhysUpperCased(tokens[0]));
        if (code < 0 || weapon.hasBodyTypeMultiplier(code))
            return true;
        weapon.setBodyTypeMultiplier(code, static_cast<float>(number(tokens[1])));
    }
    return false;
}

// The choice words of a skirmish option; -1 for another word.
std::int32_t choiceValue(std::string_view keyword, const string& word)
{
    using Choice = std::pair<std::string_view, std::int32_t>;
    // The numbers are what the general data keep: "timed_score" is stored as 1. A word has meaning
    // for its own keyword alone, so "fixed" under default_win_conditions gives -1.
    static const std::vector<std::pair<std::string_view, std::vector<Choice>>> choices = {
        {"default_magic_items_type", {{"same_items_per_player", 0}, {"random_items", 1}, {"in_character", 2}}},
        {"default_statistics_and_talisman", {{"fixed", 0}, {"configurable", 1}}},
        {"default_win_conditions", {{"last_man_standing", 0}, {"timed_score", 1}}}};
    for (const auto& [name, words] : choices)
        if (name == keyword)
            for (const auto& [text, value] : words)
                if (word == text)
                    return value;
    return -1;
}
} // namespace

VLPhysDataParserImpl::VLPhysDataParserImpl()
    : pGeneralData_(std::make_unique<VLPhysGeneralData>()), pPopShapes_(std::make_unique<NavShapeTable>())
{
}

VLPhysDataParserImpl::~VLPhysDataParserImpl() = default;

// Fresh general data bring back the defaults and empty the lists that entries append to, such as
// fonts and default wizards; without that a reload would double them. The names point into
// weapons_, so they go first. The shapes stay until loadPopShapes() replaces them.
void VLPhysDataParserImpl::clear()
{
    pGeneralData_ = std::make_unique<VLPhysGeneralData>();
    weaponsByName_.clear();
    weapons_.clear();
}

const VLPhysWeaponData* VLPhysDataParserImpl::weaponData(std::string_view name) const
{
    const auto it = weaponsByName_.find(string(name));
    return it == weaponsByName_.end() ? nullptr : it->second;
}

// The cast takes off the const that the shared lookup added; the weapons themselves are not const.
// applyImportScales() needs this form to scale them in place.
VLPhysWeaponData* VLPhysDataParserImpl::weaponData(std::string_view name)
{
    return const_cast<VLPhysWeaponData*>(std::as_const(*this).weaponData(name));
}

// Starts on the header line, passes over it and the "{", and hands other lines to readEntry until
// the "}", on which it stops. An entry that is itself a block must leave the tokeniser on its own
// "}", as the loop steps on after it. When an entry fails the tokeniser stays there, so that
// read() can quote the line. An entry whose first word equals the header is passed over as well,
// and a file that ends before the "}" counts as read.
bool VLPhysDataParserImpl::readBlock(UtlLineTokeniser& tokeniser, std::string_view header,
                                     const std::function<bool(UtlLineTokeniser&)>& readEntry)
{
    bool open = false;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const string& first = tokeniser.tokens()[0];
        if (first == "}")
            return !open;
        if (first == "{")
            open = true;
        else if (first == header)
            continue;
        else if (readEntry(tokeniser))
            return true;
    }
    return false;
}

// The last resort of readLine(): a word that neither of them knows fails, which ends the reading
// of the file.
bool VLPhysDataParserImpl::readDataBlock(UtlLineTokeniser& tokeniser)
{
    const string& first = tokeniser.tokens()[0];
    if (first == "general")
        return readGeneral(tokeniser);
    if (first == "weapon")
        return readWeapon(tokeniser);
    if (first == "spellpath")
        return readSpellPath(tokeniser);
    return true;
}

bool VLPhysDataParserImpl::readGeneral(UtlLineTokeniser& tokeniser)
{
    return readBlock(tokeniser, "general", [this](UtlLineTokeniser& t) { return readGeneralEntry(t); });
}

// Takes one line of the general block, or a nested block from its keyword line to its "}". Plain
// values come first, nested blocks after them, and a keyword that matches nothing is a failure at
// the end. A new plain number needs no code of its own, just a row with its keyword and its field
// in the table of its type below.
bool VLPhysDataParserImpl::readGeneralEntry(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    const std::size_t n = tokens.size();

    if (keyword == "general")
        return false;
    if (keyword == "health_bar_texture")
    {
        if (n == 2)
            data.healthBarTexture = tokens[1];
        return n != 2;
    }
    if (keyword == "default_actor_burn_flame")
    {
        if (n == 2)
            data.defaultActorBurnFlame = tokens[1];
        return n != 2;
    }
    const std::pair<std::string_view, float*> floats[] = {{"health_bar_depth_offset", &data.healthBarDepthOffset},
                                                          {"health_bar_height", &data.healthBarHeight}};
    for (const auto& [name, pValue] : floats)
        if (keyword == name)
            return !readNumber(tokens, pValue);
    const std::pair<std::string_view, double*> doubles[] = {
        {"tooltip_delay", &data.tooltipDelay},
        {"tooltip_duration", &data.tooltipDuration},
        {"corpse_decay_period", &data.corpseDecayPeriod},
        {"burn_damage_rate", &data.burnDamageRate},
        {"place_of_power_mana_extraction_rate", &data.placeOfPowerManaExtractionRate},
        {"ai_summon_time_constraint", &data.aiSummonTimeConstraint}};
    for (const auto& [name, pValue] : doubles)
        if (keyword == name)
            return !readNumber(tokens, pValue);
    const std::pair<std::string_view, std::int32_t*> ints[] = {
        {"default_alignment_mana_total", &data.defaultAlignmentManaTotal},
        {"mana_stored_in_mana_sprite", &data.manaStoredInManaSprite},
        {"bonus_for_killing_a_wizard", &data.bonusForKillingAWizard}};
    for (const auto& [name, pValue] : ints)
        if (keyword == name)
        {
            if (n != 2)
                return true;
            // Cut towards zero, then held within the range of 32 bits, since casting a double
            // beyond it is undefined: -1.9 gives -1 and 3000000000 gives 2147483647. The least
            // value is written as -2147483647 - 1 because 2147483648 by itself does not fit an
            // int.
            const double value = std::trunc(number(tokens[1]));
            *pValue = value >= 2147483647.0    ? 2147483647
                      : value <= -2147483648.0 ? -2147483647 - 1
                                               : static_cast<std::int32_t>(value);
            return false;
        }
    if (keyword == "place_of_power_activation_distance" || keyword == "place_of_power_attraction_distance")
    {
        if (n != 2)
            return true;
        // Kept squared: a distance of 5 is stored as 25, so the field must be compared with a
        // squared distance.
        const auto distance = static_cast<float>(number(tokens[1]));
        (keyword == "place_of_power_activation_distance" ? data.placeOfPowerActivationDistance
                                                         : data.placeOfPowerAttractionDistance) = distance * distance;
        return false;
    }
    if (keyword == "spell_cost_rounding_system")
    {
        if (n != 2)
            return true;
        const string word = vlPhysUpperCased(tokens[1]);
        if (word == "ROUND_TO_NEAREST")
            data.spellCostRoundingSystem = ROUND_TO_NEAREST;
        else if (word == "BIAS_AWAY_FROM_AVERAGE")
            data.spellCostRoundingSystem = BIAS_AWAY_FROM_AVERAGE;
        else if (word == "ROUND_UP")
            data.spellCostRoundingSystem = ROUND_UP;
        else
            return true;
        return false;
    }
    if (keyword == "potential_spell_cost_change_percentage")
    {
        if (n != 2)
            return true;
        // A percentage in the file, a fraction in the data: 25 becomes 0.25. The test is written
        // as a negation so that a NaN, for which both comparisons are false, fails as well; 0 and
        // 100 are allowed.
        const double fraction = number(tokens[1]) / 100.0;
        if (!(fraction >= 0.0 && fraction <= 1.0))
            return true;
        data.potentialSpellCostChangePercentage = static_cast<float>(fraction);
        return false;
    }
    if (keyword == "army_death_on_wizard_death_delay")
    {
        // With four items the second is the delay and the fourth its variation; the third is not
        // looked at. With two, the variation keeps the value it had.
        if (n == 2)
            data.armyDeathDelay = number(tokens[1]);
        else if (n == 4)
        {
            data.armyDeathDelay = number(tokens[1]);
            data.armyDeathDelayVariation = number(tokens[3]);
        }
        return n != 2 && n != 4;
    }
    if (keyword == "v_mail_catalogue_file")
    {
        if (n != 2)
            return true;
        const SysPathName path(tokens[1]);
        // A file that is not there is no failure; the catalogue set before stays.
        if (path.existsAsFile())
            data.vMailCatalogueFile = path;
        return false;
    }
    if (keyword == "no_of_free_talismans_increments_in_a_configurable_skirmish")
    {
        if (n != 2)
            return true;
        std::int32_t value = 0;
        // Text that does not convert is passed over, and the earlier number stays.
        if (utlStringToLong(tokens[1], &value, 0))
            data.freeTalismanIncrements = value;
        return false;
    }
    if (keyword == "wizard")
    {
        if (n == 1)
            return false;
        // "wizard default" lists one name to a line, "wizard names" a name with two paths. Both
        // append to what is there; it is clear() that empties the lists.
        if (tokens[1] == "default")
            return readBlock(tokeniser, "wizard",
                             [&data](UtlLineTokeniser& t)
                             {
                                 if (t.tokens().size() != 1)
                                     return true;
                                 data.defaultWizards.push_back(t.tokens()[0]);
                                 return false;
                             });
        if (tokens[1] == "names")
            return readBlock(tokeniser, "wizard",
                             [&data](UtlLineTokeniser& t)
                             {
                                 const Tokens& entry = t.tokens();
                                 if (entry.size() != 3)
                                     return true;
                                 data.wizards.push_back(
                                     VLPhysWizardMPData(entry[0], SysPathName(entry[1]), SysPathName(entry[2])));
                                 return false;
                             });
        return true;
    }
    if (keyword == "persisted")
        return readPersisted(tokeniser);
    if (keyword == "colours")
        return readColours(tokeniser);
    if (keyword == "race_scanner_colours")
        return readScannerColours(tokeniser, data.raceScannerColours, keyword, true);
    if (keyword == "ally_scanner_colours")
        return readScannerColours(tokeniser, data.allyScannerColours, keyword, false);
    if (keyword == "enemy_scanner_colours")
        return readScannerColours(tokeniser, data.enemyScannerColours, keyword, false);
    if (keyword == "fonts")
        return readBlock(tokeniser, "fonts",
                         [&data](UtlLineTokeniser& t)
                         {
                             if (t.tokens().size() != 1)
                                 return true;
                             data.fonts.push_back(t.tokens()[0]);
                             return false;
                         });
    if (keyword == "fog_of_war")
    {
        // This reader gives no result, so a fault in its block does not end the reading here.
        readFogOfWar(tokeniser);
        return false;
    }
    if (keyword == "line_of_sight")
        return readLineOfSight(tokeniser);
    if (keyword == "death_falling")
        return readDeathFalling(tokeniser);
    if (keyword == "skirmish")
        return readSkirmish(tokeniser);
    if (keyword == "character_stat")
        return readCharacterStat(tokeniser);
    if (keyword == "saving_throws")
        return readSavingThrows(tokeniser);
    if (keyword == "tcpip_connection_options")
        return readTcpipConnectionOptions(tokeniser);
    return true;
}

bool VLPhysDataParserImpl::readPersisted(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(tokeniser, "persisted",
                     [&data](UtlLineTokeniser& t)
                     {
                         const Tokens& tokens = t.tokens();
                         // The line is "models", a path and perhaps "deferred". Another third word
                         // is accepted, and the path then goes to the models that are not
                         // deferred.
                         if (tokens[0] != "models" || (tokens.size() != 2 && tokens.size() != 3))
                             return true;
                         if (tokens.size() == 3 && tokens[2] == "deferred")
                             data.deferredModels.push_back(SysPathName(tokens[1]));
                         else
                             data.persistedModels.push_back(SysPathName(tokens[1]));
                         return false;
                     });
}

bool VLPhysDataParserImpl::readColours(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(tokeniser, "colours",
                     [&data](UtlLineTokeniser& t)
                     {
                         const Tokens& tokens = t.tokens();
                         if (tokens.size() != 4)
                             return true;
                         const VLPhysRace race = raceFromName(tokens[0]);
                         // An unknown race ends the reading here, whereas readScannerColours()
                         // passes over one.
                         if (race == N_RACES)
                             return true;
                         data.raceColours[race] = {number(tokens[1]), number(tokens[2]), number(tokens[3])};
                         return false;
                     });
}

// Serves the three scanner blocks, which differ in their table and in markupColours. A line holds
// a race and its hue, saturation and value; the colour is stored as RGB with full opacity.
bool VLPhysDataParserImpl::readScannerColours(UtlLineTokeniser& tokeniser, VLPhysGeneralDataImpl::RaceColours& table,
                                              std::string_view header, bool markupColours)
{
    // Only the race scanner colours name the races' text colours; the other two tables keep
    // to the scanner.
    return readBlock(tokeniser, header,
                     [&table, markupColours](UtlLineTokeniser& t)
                     {
                         const Tokens& tokens = t.tokens();
                         if (tokens.size() != 4)
                             return true;
                         const VLPhysRace race = raceFromName(tokens[0]);
                         if (race == N_RACES)
                             return false;
                         ColourHSV hsv;
                         hsv.setHue(number(tokens[1]));
                         hsv.setSaturation(number(tokens[2]));
                         hsv.setValue(number(tokens[3]));
                         RenColour colour = hsv.toRGB();
                         colour.alpha(1.0f);
                         table[race] = colour;
                         GuiFontManager& fonts = GuiFontManager::instance();
                         const string& name = raceShortName(race);
                         // The font manager outlives a reading, and a name it already has is not
                         // added again: after a reload the scanner table has the new colour while
                         // the text colour remains the first one.
                         if (markupColours && !fonts.hasColour(name))
                             fonts.addColour(name, colour);
                         return false;
                     });
}

bool VLPhysDataParserImpl::readLineOfSight(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(tokeniser, "line_of_sight",
                     [&data](UtlLineTokeniser& t)
                     {
                         const Tokens& tokens = t.tokens();
                         if (tokens[0] == "off_screen_los_interval")
                             return !readNumber(tokens, &data.offScreenLosInterval);
                         if (tokens[0] == "on_screen_los_interval")
                             return !readNumber(tokens, &data.onScreenLosInterval);
                         if (tokens[0] == "ai_los_decay_time")
                             return !readNumber(tokens, &data.aiLosDecayTime);
                         return true;
                     });
}

bool VLPhysDataParserImpl::readDeathFalling(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(tokeniser, "death_falling",
                     [&data](UtlLineTokeniser& t)
                     {
                         const Tokens& tokens = t.tokens();
                         if (tokens[0] == "free_space_radius_factor")
                             return !readNumber(tokens, &data.freeSpaceRadiusFactor);
                         if (tokens[0] == "drop_speed")
                             return !readNumber(tokens, &data.dropSpeed);
                         if (tokens[0] != "ignore_attributes")
                             return true;
                         // This set must have been given to the manager by loadAttributes() before
                         // the general block is read.
                         const UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
                         std::uint32_t mask = 0;
                         for (std::size_t i = 1; i < tokens.size(); ++i)
                         {
                             if (!attributes.isNameDefined(tokens[i]))
                                 return true;
                             // The masks are combined by OR: 1 and 4 give 5. The result is stored
                             // after the loop, so an unknown name leaves the earlier mask as it
                             // was; the keyword alone stores 0.
                             mask |= attributes.mask(tokens[i]);
                         }
                         data.deathFallingIgnoreAttributes = mask;
                         return false;
                     });
}

// The block parser is given the keywords with the places for their values. The colours have their
// places in the general data itself, while the cell size goes through a local and is taken over
// when its keyword was found.
void VLPhysDataParserImpl::readFogOfWar(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    bool cellSizeFound = false;
    bool foggedFound = false;
    bool exploredFound = false;
    bool activeFound = false;
    std::int32_t cellSize = data.fogOfWarCellSize;
    VLPhysBlockParser parser(tokeniser, false);
    parser.addInt("size_in_cells", &cellSize, &cellSizeFound);
    parser.addColour("fogged_colour", &data.foggedColour, &foggedFound);
    parser.addColour("explored_colour", &data.exploredColour, &exploredFound);
    parser.addColour("active_colour", &data.activeColour, &activeFound);
    parser.parse();
    if (cellSizeFound)
        data.fogOfWarCellSize = cellSize;
}

bool VLPhysDataParserImpl::readSkirmish(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(
        tokeniser, "skirmish",
        [&data](UtlLineTokeniser& t)
        {
            const Tokens& tokens = t.tokens();
            const string& keyword = tokens[0];
            // In step with choiceNames below: the position of the keyword gives the field it
            // fills.
            std::int32_t* const choiceFields[] = {&data.defaultMagicItemsType, &data.defaultStatisticsAndTalisman,
                                                  &data.defaultWinConditions};
            const std::string_view choiceNames[] = {"default_magic_items_type", "default_statistics_and_talisman",
                                                    "default_win_conditions"};
            for (std::size_t i = 0; i < 3; ++i)
                if (keyword == choiceNames[i])
                {
                    // A line with a wrong count of items gets the same -1 as an unknown word, so
                    // one test below refuses both.
                    const std::int32_t value = tokens.size() == 2 ? choiceValue(choiceNames[i], tokens[1]) : -1;
                    if (value < 0)
                        return true;
                    *choiceFields[i] = value;
                    return false;
                }
            // The position of a name in this list is also its index in settings, so the order of
            // the names decides which option a line fills.
            const auto& names = VLPhysGeneralDataImpl::skirmishOptionNames();
            for (std::size_t i = 0; i < names.size(); ++i)
                if (keyword == names[i])
                {
                    if (tokens.size() != 4)
                        return true;
                    data.settings[i] = {whole(tokens[1]), whole(tokens[2]), whole(tokens[3])};
                    return false;
                }
            if (keyword == "default_map_index")
            {
                if (tokens.size() != 2)
                    return true;
                data.defaultMapIndex = whole(tokens[1]);
                return false;
            }
            if (keyword == "mana_rings_worth_of_sprites_on_reentry")
            {
                double value = 0;
                // A value that does not convert is passed over here, as is a line of another
                // length; neither ends the reading.
                if (tokens.size() == 2 && utlStringToDouble(tokens[1], &value))
                    data.manaRingsWorthOfSpritesOnReentry = static_cast<float>(value);
                return false;
            }
            return true;
        });
}

bool VLPhysDataParserImpl::readCharacterStat(UtlLineTokeniser& tokeniser)
{
    VLPhysGeneralDataImpl& data = pGeneralData_->impl();
    return readBlock(
        tokeniser, "character_stat",
        [&data](UtlLineTokeniser& t)
        {
            const Tokens& tokens = t.tokens();
            VLPhysStatisticRule* pRule = nullptr;
            if (tokens[0] == "mana")
                pRule = &data.manaStat;
            else if (tokens[0] == "health")
                pRule = &data.healthStat;
            else if (tokens[0] == "controllimit")
                pRule = &data.controlLimitStat;
            else if (tokens[0] == "talismannumber")
                pRule = &data.talismanNumberStat;
            // The line needs the statistic's name and five whole numbers, and replaces the rule as
            // a whole; a name outside the four above leaves the pointer null and fails.
            if (pRule == nullptr || tokens.size() != 6)
                return true;
            *pRule = {whole(tokens[1]), whole(tokens[2]), whole(tokens[3]), whole(tokens[4]), whole(tokens[5])};
            return false;
        });
}

// Fills the process-wide table, which is emptied first so that a second block or a reload leaves
// no old entries. It walks the lines itself instead of using readBlock(), and the "{" is passed
// over without being required. If a line fails, the entries above it remain in the table.
bool VLPhysDataParserImpl::readSavingThrows(UtlLineTokeniser& tokeniser)
{
    VLPhysSavingThrowTable& table = VLPhysSavingThrowTable::instance();
    table.clear();
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "saving_throws" || tokens[0] == "{")
            continue;
        if (tokens[0] == "}")
            return false;
        if (tokens.size() != 2)
            return true;
        table.set(tokens[0], whole(tokens[1]));
    }
    return false;
}

bool VLPhysDataParserImpl::readTcpipConnectionOptions(UtlLineTokeniser& tokeniser)
{
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "tcpip_connection_options" || tokens[0] == "{")
            continue;
        if (tokens[0] == "}")
            return false;
        if (tokens.size() != 2)
            return true;
        NetNetwork& network = NetNetwork::instance();
        // Fetched, changed and set back as a pair, so the first part is kept. The line's second
        // item is the one used; with several lines the last one counts.
        NetNetwork::ConnectionOptions options = network.connectionOptions();
        options.second = tokens[1];
        network.setConnectionOptions(options);
    }
    return false;
}

// Collects the shape of a path and gives it to the missile planner when the block is complete.
// Keywords left out keep the values set here. An unknown keyword is passed over, unlike in the
// general and weapon blocks.
bool VLPhysDataParserImpl::readSpellPath(UtlLineTokeniser& tokeniser)
{
    float distance = -1.0f;
    float height = 2.0f;
    std::int32_t samplePoints = 10;
    float sineWaves = 1.0f;
    float amplitude = 3.0f;
    const bool failed = readBlock(tokeniser, "spellpath",
                                  [&](UtlLineTokeniser& t)
                                  {
                                      const Tokens& tokens = t.tokens();
                                      const std::pair<std::string_view, float*> floats[] = {{"distance", &distance},
                                                                                            {"height", &height},
                                                                                            {"sine_waves", &sineWaves},
                                                                                            {"amplitude", &amplitude}};
                                      for (const auto& [name, pValue] : floats)
                                          if (tokens[0] == name)
                                              return !readNumber(tokens, pValue);
                                      if (tokens[0] == "sample_points")
                                      {
                                          if (tokens.size() != 2)
                                              return true;
                                          samplePoints = whole(tokens[1]);
                                      }
                                      return false;
                                  });
    if (failed)
        return true;
    // Fewer than one sample gives no path at all (the shape divides by the count).
    if (samplePoints <= 0)
    {
        // This text names the cause; read() adds its own report when the failure reaches it.
        vlPhysReportDataError(tokeniser, "spellpath: sample_points must be above 0");
        return true;
    }
    return !VLPhysMissilePlanner::instance().addPlan(distance, height, samplePoints, sineWaves, amplitude);
}

// Builds one weapon and stores it when its block has been read without a failure. The header is
// "weapon a", or "weapon b : a" for a weapon that starts as a copy of a, so that its lines need
// give just the differences; a must stand above it in the file.
bool VLPhysDataParserImpl::readWeapon(UtlLineTokeniser& tokeniser)
{
    // The renderer's import conventions as they stand now come back when the block ends.
    RenImportConventionsScope savedConventions;
    std::optional<MexAxisConventions> blockConventions;

    const Tokens& header = tokeniser.tokens();
    std::unique_ptr<VLPhysWeaponData> pWeapon;
    if (header.size() == 2)
        pWeapon = std::make_unique<VLPhysWeaponData>();
    else if (header.size() == 4 && header[2] == ":")
    {
        const VLPhysWeaponData* pOriginal = weaponData(header[3]);
        if (pOriginal == nullptr)
            return true;
        pWeapon = std::make_unique<VLPhysWeaponData>(*pOriginal);
    }
    else
        return true;
    // header refers to the tokeniser's tokens, which change once the block is read, so the name is
    // copied now.
    const string name = header[1];

    // The line entry is remembered and converted after the block, because the axis entry that
    // governs it may come later.
    bool lineGiven = false;
    MexPoint3d end1;
    MexPoint3d end2;
    // The first weapon_link of the block sets the main link, also in a copied weapon, and further
    // ones are added to it.
    bool firstLink = true;
    VLPhysWeaponData& weapon = *pWeapon;
    const bool failed = readBlock(
        tokeniser, "weapon",
        [&](UtlLineTokeniser& t)
        {
            const Tokens& tokens = t.tokens();
            const string& keyword = tokens[0];
            const std::size_t n = tokens.size();
            if (keyword == "animation")
                return readMissileTiming(t, weapon);
            if (keyword == "special_body_type_multipliers")
                return readBodyTypeMultipliers(t, weapon);
            if (keyword == "burndata")
            {
                weapon.setBurnData(VLPhysBurnData::read(t));
                return false;
            }
            if (keyword == "vertical_range")
            {
                if (n != 4 || tokens[2] != "to")
                    return true;
                const auto a = static_cast<float>(number(tokens[1]));
                const auto b = static_cast<float>(number(tokens[3]));
                // The ends may be given either way round: "5 to -3" is stored as -3 and 5.
                weapon.setVerticalRange(std::min(a, b), std::max(a, b));
                return false;
            }
            if (keyword == "line")
            {
                // Item 4 separates the two points and is not looked at: items 1 to 3 are the first
                // end, 5 to 7 the second.
                if (n != 8)
                    return true;
                lineGiven = true;
                end1 = MexPoint3d(float(number(tokens[1])), float(number(tokens[2])), float(number(tokens[3])));
                end2 = MexPoint3d(float(number(tokens[5])), float(number(tokens[6])), float(number(tokens[7])));
                return false;
            }
            if (keyword == "axis")
            {
                blockConventions = readAxisConventions(tokens);
                if (!blockConventions)
                    return true;
                // Makes the conventions current until the weapon is finished; the copy in
                // blockConventions is for the line entry.
                savedConventions.set(*blockConventions);
                return false;
            }
            if (n != 2)
                return true;
            const string& value = tokens[1];
            // Damage is cut to a whole number and held within 32 bits. A fire arc is given as the
            // full angle in degrees and kept as half of it in radians: 90 becomes 45 degrees,
            // about 0.785.
            if (keyword == "range")
                weapon.setRange(float(number(value)));
            else if (keyword == "min_range")
                weapon.setMinRange(float(number(value)));
            else if (keyword == "speed")
                weapon.setSpeed(float(number(value)));
            else if (keyword == "damage_multiplier_against_undead")
                weapon.setDamageMultiplierAgainstUndead(float(number(value)));
            else if (keyword == "damage")
                weapon.setDamage(
                    static_cast<std::int32_t>(std::clamp(std::trunc(number(value)), -2147483648.0, 2147483647.0)));
            else if (keyword == "attacktime" || keyword == "attack_time")
                weapon.setAttackTime(number(value));
            else if (keyword == "projectile")
                weapon.setProjectile(value);
            else if (keyword == "spell_name")
                weapon.setSpellName(value);
            else if (keyword == "weapon_link")
            {
                if (firstLink)
                    weapon.setWeaponLink(value);
                else
                    weapon.addWeaponLink(value);
                firstLink = false;
            }
            else if (keyword == "type")
            {
                static constexpr std::pair<std::string_view, std::int32_t> types[] = {
                    {"closecombat", CLOSE_COMBAT},
                    {"close_combat", CLOSE_COMBAT},
                    {"ranged_arc", RANGED_ARC},
                    {"ranged_linear", RANGED_LINEAR},
                    {"spell_ranged_linear", SPELL_RANGED_LINEAR}};
                for (const auto& [word, code] : types)
                    if (value == word)
                    {
                        weapon.setType(code);
                        return false;
                    }
                return true;
            }
            else if (keyword == "vertical_scope")
            {
                // The position in the list is the stored number, so "below" gives 2 and the order
                // must not change. The usage modes further down work the same way.
                static constexpr std::string_view scopes[] = {"level", "above", "below", "anywhere"};
                for (std::int32_t i = 0; i < 4; ++i)
                    if (value == scopes[i])
                    {
                        weapon.setVerticalScope(i);
                        return false;
                    }
                return true;
            }
            else if (keyword == "usage_mode")
            {
                static constexpr std::string_view modes[] = {"standing", "flying", "anytime"};
                for (std::int32_t i = 0; i < 3; ++i)
                    if (value == modes[i])
                    {
                        weapon.setUsageMode(i);
                        return false;
                    }
                return true;
            }
            else if (keyword == "vertical_firearc" || keyword == "vertical_fire_arc")
                weapon.setVerticalFireArc(static_cast<float>(number(value) / 2.0 * degreesToRadians));
            else if (keyword == "horizontal_firearc" || keyword == "horizontal_fire_arc")
                weapon.setHorizontalFireArc(static_cast<float>(number(value) / 2.0 * degreesToRadians));
            else if (keyword == "radial_damage")
            {
                weapon.setRadialDamage(float(number(value)));
                // The mark is set by the keyword, not the amount, so a radial damage of 0 also
                // counts as given.
                weapon.setHasRadialDamage(true);
            }
            else
                return true;
            return false;
        });
    // The unfinished weapon is freed on return, and the weapon tables stay as they were.
    if (failed)
        return true;

    if (lineGiven)
    {
        // The axis line of the block goes first, then conventions already overridden in the
        // renderer, then the default of forwards -y, up +z, right-handed. The points are converted
        // from these to the conventions of MexCoordSystem.
        const MexAxisConventions from = blockConventions                   ? *blockConventions
                                        : renImportConventionsOverridden() ? renImportConventionsCurrent()
                                                                           : MexAxisConventions(-2, 3, 0);
        const MexConventionsConverter converter(from, MexCoordSystem::instance().conventions());
        converter.convertPoint(end1);
        converter.convertPoint(end2);
        weapon.setLine(MexLine3d(end1, end2, -1.0f));
    }
    // The pointer must be taken before the move below; the weapon itself stays at its address.
    // emplace() keeps the first weapon of a name, so a later one is owned but not found by that
    // name.
    weaponsByName_.emplace(name, pWeapon.get());
    weapons_.push_back(std::move(pWeapon));
    return false;
}

void VLPhysDataParserImpl::loadAttributes()
{
    loadAttributes(SysPathName("data/attributes.lst"));
}

// Gives the manager a new set when the file opened and parsed; otherwise the manager's present set
// stays. release() hands the object over, so it must not be deleted here.
void VLPhysDataParserImpl::loadAttributes(const SysPathName& path)
{
    const auto pStream = sysOpenDataFile(path);
    if (!*pStream)
        return;
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    auto pSet = std::make_unique<UtlAttributeMaskSet>();
    UtlAttributeMaskSetParser parser;
    if (parser.parse(tokeniser, *pSet))
        W4dManager::instance().attributeMaskSet(pSet.release());
}

bool VLPhysDataParserImpl::loadPopShapes()
{
    return loadPopShapes(SysPathName("data/popshapes.dat"));
}

// Starts from an empty table, so no shape of an earlier reading remains. The old table is
// destroyed, and references popShapes() gave out before must not be used any more.
bool VLPhysDataParserImpl::loadPopShapes(const SysPathName& path)
{
    pPopShapes_ = std::make_unique<NavShapeTable>();
    NavShapeFileReader reader;
    return reader.read(path, *pPopShapes_);
}

// Weapons are listed under their lookup names, so one that shares its name with an earlier weapon
// is not written.
std::ostream& operator<<(std::ostream& out, const VLPhysDataParserImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysDataParserImpl", &impl);
    out << *impl.pGeneralData_;
    for (const auto& [name, pWeapon] : impl.weaponsByName_)
        out << "weapon " << name << std::endl << *pWeapon;
    baseWriteDebugEnd(out, "VLPhysDataParserImpl", &impl);
    return out;
}
