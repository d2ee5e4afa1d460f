/*
 * Checks game options as the registry manipulator reads them, against a table of allowed values
 * loaded once in the constructor. The ids index optionSpecs, which gives an option its registry
 * name, its table block and the kind of check. Reads come in through afterReadInteger and
 * afterReadString, which keep a value that the block allows and otherwise take defaultText;
 * setChoice goes the other way, from a choice number to the text stored. table_ is filled only
 * during construction, which keeps the references and pointers handed out from it valid.
 */
#include "game/logic/scenario/options.hpp"

#include "game/data/stringidtable.hpp"
#include "game/data/textvalues.hpp"

#include "base/usererror.hpp"
#include "system/datafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <memory>
#include <ostream>

namespace
{
// Decides the check of a read value: a range compares numbers with the limits of choice 0, the
// choice kinds look the value up as text.
enum class Kind
{
    INTEGER_RANGE,
    INTEGER_CHOICE,
    TEXT_CHOICE
};

struct OptionSpec
{
    const char* valueName;
    const char* blockName;
    Kind kind;
};

// Indexed by OptionId, so the rows must stay in the order of that enum. Both screen sizes name the
// same block and differ only in valueColumn.
constexpr OptionSpec optionSpecs[VLLogOptions::N_OPTIONS] = {
    {"screen width", "screenresolutions", Kind::INTEGER_CHOICE},
    {"screen height", "screenresolutions", Kind::INTEGER_CHOICE},
    {"brightness (gamma x 1000)", "screenbrightness", Kind::INTEGER_RANGE},
    {"sound spatialisation quality", "soundspatialisationquality", Kind::INTEGER_CHOICE},
    {"sound samples quality", "soundsamplesquality", Kind::INTEGER_CHOICE},
    {"true 3D sound", "soundtrue3d", Kind::INTEGER_CHOICE},
    {"music volume x 1000", "soundmusicvolume", Kind::INTEGER_RANGE},
    {"soundfx volume x 1000", "soundsoundfxvolume", Kind::INTEGER_RANGE},
    {"actor model set", "modelactorset", Kind::TEXT_CHOICE},
    {"visualfx model set", "modelvisualfxset", Kind::TEXT_CHOICE},
    {"other model set", "modelotherset", Kind::TEXT_CHOICE},
    {"game speed (warp x 1000)", "gamegamespeed", Kind::INTEGER_RANGE},
    {"min fow update interval (ms)", "gamefowupdateinterval", Kind::INTEGER_RANGE},
    {"maximum lights", "gamemaximumlights", Kind::INTEGER_RANGE},
    {"particle emissions", "gameparticleemissions", Kind::INTEGER_CHOICE},
};

const OptionSpec* specOf(int id)
{
    return id >= 0 && id < VLLogOptions::N_OPTIONS ? &optionSpecs[id] : nullptr;
}

bool sameIgnoringCase(const string& a, const string& b)
{
    return a.size() == b.size() && vlPhysLowerCased(a) == vlPhysLowerCased(b);
}

// A range option's line: minimum, maximum, default.
constexpr std::size_t rangeValues = 3;

void warnIncomplete(const char* blockName, const char* missing)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "data/Options.dat: option block \"" << blockName << "\" has no " << missing
                    << "; the option keeps its value" << std::endl;
}
} // namespace

VLLogOptions& VLLogOptions::instance()
{
    static VLLogOptions options(SysPathName("data/Options.dat"));
    return options;
}

VLLogOptions::VLLogOptions(const SysPathName& optionsFile) : VLLogRegKeyManipulator("options", 1)
{
    for (int id = SCREEN_WIDTH; id <= SOUNDFX_VOLUME; ++id)
        addIntegerOption(id);
    // Ids 8 to 10 are the TEXT_CHOICE rows, so they are registered as strings between the two runs
    // of integers.
    for (int id = ACTOR_MODEL_SET; id <= OTHER_MODEL_SET; ++id)
        addStringOption(id);
    for (int id = GAME_SPEED; id <= PARTICLE_EMISSIONS; ++id)
        addIntegerOption(id);
    readTable(optionsFile);
}

VLLogOptions::~VLLogOptions() = default;

void VLLogOptions::readTable(const SysPathName& optionsFile)
{
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(optionsFile);
    UtlLineTokeniser tokeniser(*pStream, optionsFile);
    // readBlock stops on the closing brace, so the loop's own step moves on to the next "Option"
    // line.
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        if (!sameIgnoringCase(tokeniser.tokens()[0], "Option") || !readBlock(tokeniser))
            break;
}

bool VLLogOptions::readBlock(UtlLineTokeniser& tokeniser)
{
    // A reference to the tokeniser's current line: it shows new tokens after each parseNextLine,
    // which is why the block name is copied before moving on.
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 2 || table_.find(tokens[1]) != table_.end())
        return false;
    const string name = tokens[1];
    tokeniser.parseNextLine();
    if (tokeniser.finished() || tokens[0] != "{")
        return false;
    // Gathered apart and moved into table_ only at the closing brace, so a block cut short leaves
    // nothing behind.
    Choices choices;
    for (tokeniser.parseNextLine(); !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokens[0] == "}")
        {
            table_.emplace(name, std::move(choices));
            return true;
        }
        if (tokens.size() < 3)
            continue;
        // The values begin at the third token: a line "2 IDS_A 1024 768" becomes choice 2 with
        // 1024 in column 0 and 768 in column 1.
        const ctl_vector<string> values(tokens.begin() + 2, tokens.end());
        choices.try_emplace(vlPhysLeadingInt(tokens[0]), VLPhysStringIdTable::instance().id(tokens[1]), values);
    }
    return false;
}

std::int32_t VLLogOptions::stringValue(int id)
{
    string text;
    VLLogRegKeyManipulator::stringValue(id, text);
    std::int32_t choice = 0;
    findChoice(id, text, choice);
    return choice;
}

const VLLogOptions::Choices& VLLogOptions::choices(int id) const
{
    static const Choices none;
    const OptionSpec* pSpec = specOf(id);
    if (!pSpec)
        return none;
    const auto found = table_.find(pSpec->blockName);
    return found == table_.end() ? none : found->second;
}

void VLLogOptions::setChoice(int id, std::int32_t choice)
{
    const VLLogOptionsEntry* pEntry = entry(blockName(id), choice);
    const std::size_t column = valueColumn(id);
    // A text set on an integer option is read as by atoi.
    if (pEntry && column < pEntry->values().size())
        setStringValue(id, pEntry->values()[column]);
}

std::size_t VLLogOptions::valueColumn(int id)
{
    return id == SCREEN_HEIGHT ? 1 : 0;
}

const char* VLLogOptions::blockName(int id)
{
    const OptionSpec* pSpec = specOf(id);
    return pSpec ? pSpec->blockName : "";
}

const VLLogOptionsEntry* VLLogOptions::entry(const string& blockName, std::int32_t choice) const
{
    const auto block = table_.find(blockName);
    if (block == table_.end())
        return nullptr;
    const auto found = block->second.find(choice);
    return found == block->second.end() ? nullptr : &found->second;
}

bool VLLogOptions::findChoice(int id, const string& text, std::int32_t& choice) const
{
    const std::size_t column = valueColumn(id);
    // choice is written only on a match, so the caller's starting value survives a failure;
    // stringValue relies on this for its 0.
    for (const auto& [number, entry] : choices(id))
        if (column < entry.values().size() && sameIgnoringCase(entry.values()[column], text))
        {
            choice = number;
            return true;
        }
    return false;
}

bool VLLogOptions::findChoiceOfInteger(int id, std::int32_t value, std::int32_t& choice) const
{
    // Compared as text, not as a number, so the table must spell the value just as decimalText
    // does.
    return findChoice(id, decimalText(value), choice);
}

std::int32_t VLLogOptions::defaultChoice(const string& blockName) const
{
    const auto block = table_.find(blockName);
    if (block == table_.end())
        return 0;
    // The mark may stand in any column, not only the option's own, so "1 IDS_A 800 600 default"
    // makes choice 1 the default.
    for (const auto& [number, entry] : block->second)
        for (const string& value : entry.values())
            if (sameIgnoringCase(value, "default"))
                return number;
    return 0;
}

// The id must be a valid option, since specOf is dereferenced here; both callers check it first.
// For a range line "0 IDS_A 500 2000 1000" the column is 2 and the answer "1000".
const string* VLLogOptions::defaultText(int id) const
{
    const char* pBlock = blockName(id);
    const bool range = specOf(id)->kind == Kind::INTEGER_RANGE;
    const VLLogOptionsEntry* pEntry = entry(pBlock, range ? 0 : defaultChoice(pBlock));
    const std::size_t column = range ? rangeValues - 1 : valueColumn(id);
    if (!pEntry || column >= pEntry->values().size())
    {
        warnIncomplete(pBlock, range ? "choice 0 with a minimum, a maximum and a default" : "default choice");
        return nullptr;
    }
    return &pEntry->values()[column];
}

string VLLogOptions::valueName(int id) const
{
    const OptionSpec* pSpec = specOf(id);
    return pSpec ? pSpec->valueName : "";
}

void VLLogOptions::afterReadInteger(int id, std::int32_t& value, bool found)
{
    const OptionSpec* pSpec = specOf(id);
    if (!pSpec)
        return;
    if (pSpec->kind == Kind::INTEGER_RANGE)
    {
        // A default found means that choice 0 has at least three values, so limits[0] and
        // limits[1] below exist. With the values 500 2000 1000, a read 2000 stays and 2500 becomes
        // 1000.
        const string* pDefault = defaultText(id);
        if (!pDefault)
            return;
        const ctl_vector<string>& limits = entry(pSpec->blockName, 0)->values();
        if (found && vlPhysLeadingInt(limits[0]) <= value && value <= vlPhysLeadingInt(limits[1]))
            return;
        value = vlPhysLeadingInt(*pDefault);
        return;
    }
    std::int32_t choice = 0;
    if (found && findChoiceOfInteger(id, value, choice))
        return;
    if (const string* pDefault = defaultText(id))
        value = vlPhysLeadingInt(*pDefault);
}

void VLLogOptions::afterReadString(int id, string& text, bool found)
{
    if (!specOf(id))
        return;
    std::int32_t choice = 0;
    if (found && findChoice(id, text, choice))
        return;
    if (const string* pDefault = defaultText(id))
        text = *pDefault;
}

std::ostream& operator<<(std::ostream& out, const VLLogOptions& options)
{
    // The cast selects the base class's print; without it the call would come back to this
    // operator without end.
    out << static_cast<const VLLogRegKeyManipulator&>(options);
    for (const auto& [name, choices] : options.table_)
    {
        out << "Option " << name << '\n';
        for (const auto& [number, entry] : choices)
            out << "  " << number << ' ' << entry;
    }
    return out;
}
