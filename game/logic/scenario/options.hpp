#pragma once
// VLLogOptions: the fifteen game options of the registry section "options" (current user), each
// checked as it is read against the table of allowed values "data/Options.dat" and replaced by
// the table's default when it is missing or not allowed. The program holds no defaults of its
// own: an option whose block (or the choice its check needs) the table lacks keeps the value
// read, or 0, with a warning naming the block.
//
// The table is a sequence of blocks, read with the line tokeniser through the packed archive
// when it is in use:
//     Option <block name> ...          ("Option" in any case)
//     {
//     <choice number> <IDS name> <value> [<value> ...]
//     }
// A range option's block has one line, choice 0, whose values are minimum, maximum, default; a
// choice option's block has one line per choice, the option taking the value in its column,
// the first choice with a value "default" (any case) being the default, else choice 0. The
// reading ends, keeping the blocks read so far, at a line that is not an "Option" line, at a
// block of a name read before, at an "Option" line not followed by "{", and at a block the file
// ends in (dropped). Lines of fewer than three tokens inside a block are skipped; the first of
// two lines of one choice number stays.

#include "game/logic/scenario/optionsentry.hpp"
#include "game/logic/scenario/regkeymanipulator.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class SysPathName;
class UtlLineTokeniser;

class VLLogOptions : public VLLogRegKeyManipulator
{
public:
    enum OptionId : int
    {
        SCREEN_WIDTH = 0,
        SCREEN_HEIGHT = 1,
        SCREEN_BRIGHTNESS = 2,
        SOUND_SPATIALISATION_QUALITY = 3,
        SOUND_SAMPLES_QUALITY = 4,
        SOUND_TRUE_3D = 5,
        MUSIC_VOLUME = 6,
        SOUNDFX_VOLUME = 7,
        ACTOR_MODEL_SET = 8,
        VISUALFX_MODEL_SET = 9,
        OTHER_MODEL_SET = 10,
        GAME_SPEED = 11,
        MIN_FOW_UPDATE_INTERVAL = 12,
        MAXIMUM_LIGHTS = 13,
        PARTICLE_EMISSIONS = 14,
        N_OPTIONS = 15
    };

    // Choice number to entry, in choice-number order.
    using Choices = std::map<std::int32_t, VLLogOptionsEntry>;

    // Built on first use over "data/Options.dat".
    static VLLogOptions& instance();

    // Over the given table file.
    explicit VLLogOptions(const SysPathName& optionsFile);
    ~VLLogOptions() override;

    using VLLogRegKeyManipulator::stringValue;
    // The number of the option's current choice: its value as text looked up with findChoice;
    // 0 when no choice matches.
    std::int32_t stringValue(int id);

    // Empty for an option whose block the table lacks.
    const Choices& choices(int id) const;
    // The option takes the value text, in its column, of the choice; a choice the block lacks
    // (or a line without that column) changes nothing.
    void setChoice(int id, std::int32_t choice);
    // 1 for the screen height, 0 for every other option.
    static std::size_t valueColumn(int id);
    // The block name of an option; empty for an id outside 0 to 14.
    static const char* blockName(int id);
    // Null when the block or the choice is missing.
    const VLLogOptionsEntry* entry(const string& blockName, std::int32_t choice) const;
    // The first choice, in number order, whose value in the option's column equals the text
    // without regard to case.
    bool findChoice(int id, const string& text, std::int32_t& choice) const;
    bool findChoiceOfInteger(int id, std::int32_t value, std::int32_t& choice) const;
    // The first choice, in number order, with a value "default" (any case); 0 when none has.
    std::int32_t defaultChoice(const string& blockName) const;

    // The manipulator's print, then every block with its choices.
    friend std::ostream& operator<<(std::ostream& out, const VLLogOptions& options);

protected:
    string valueName(int id) const override;
    void afterReadString(int id, string& text, bool found) override;
    void afterReadInteger(int id, std::int32_t& value, bool found) override;

private:
    void readTable(const SysPathName& optionsFile);
    bool readBlock(UtlLineTokeniser& tokeniser);
    // The value text, in the option's column, of the block's default choice (of choice 0 for
    // a range option: its third value); null with a warning when the table lacks it.
    const string* defaultText(int id) const;

    std::map<string, Choices> table_;
};
