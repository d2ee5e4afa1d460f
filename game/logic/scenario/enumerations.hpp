#pragma once
// The logic's enumerations and their texts in debug dumps and logs. Each writer puts the value's
// upper-case name on the stream without a line end; a value outside its table gets a text that
// begins with "Unknown", names the enumeration, and ends with the number and a new line (the cast
// result writes nothing for such a value).

#include <cstdint>
#include <iosfwd>
#include <string_view>

enum class VLLogRaceType : std::int32_t
{
    PC = 0,
    AI = 1,
    PC_REMOTE = 2,
    AI_REMOTE = 3
};

enum class VLLogCameraType : std::int32_t
{
    GROUND = 0,
    VL_ZENITH = 1,
    FLIGHT_SIM = 2
};

// The kinds of operation an actor carries out; 4, 5, 6 and 8 have no text of their own.
enum class VLLogOperationType : std::int32_t
{
    MOVE_TO = 0,
    MOVE_AND_TURN = 1,
    SUMMON_CREATURE = 2,
    ANIMATION = 3,
    ATTACK = 4,
    PICK_UP_OBJECT = 5,
    COUNTERATTACK = 6,
    FOLLOW = 7,
    EAT_CORPSE = 8
};

enum class VLLogOperationPriority : std::int32_t
{
    LOW_PRIORITY = 0,
    NORMAL_PRIORITY = 1,
    HIGH_PRIORITY = 2,
    USER_PRIORITY = 3
};

enum class VLLogGameType : std::int32_t
{
    SINGLE_PLAYER_GAME = 0,
    SKIRMISH_GAME = 1,
    MULTIPLAYER_GAME = 2
};

enum class VLLogSystemCode : std::int32_t
{
    VLLOG = 0,
    VLGUI = 1
};

enum class VLLogSelection : std::int32_t
{
    NOT_SELECTED = 0,
    PERMANENT_SELECTED = 1,
    TEMPORARY_SELECTED = 2
};

enum class VLLogCastResult : std::int32_t
{
    SUCCEEDED = 0,
    NOT_ENOUGH_MANA = 1,
    NOT_CASTABLE_AT_THIS = 2,
    BEHIND_COVER = 3,
    OUT_OF_RANGE = 4
};

// The magic eye laid by race n carries MAGIC_EYE + n.
enum class VLLogEnchantmentCode : std::int32_t
{
    BLOODLUST = 1,
    EXCALIBUR = 2,
    FEAR = 3,
    GORGON_STARE = 4,
    HASTE = 5,
    INVISIBILITY = 6,
    IRON_SKIN = 7,
    LURE = 8,
    MORPH = 9,
    PESTILENCE = 10,
    SCYTHIAN_BOW = 11,
    MAGIC_EYE = 12
};

// How one race stands toward another.
enum class Disposition : std::int32_t
{
    ENEMY = 0,
    NEUTRAL = 1,
    ALLY = 2,
    PARTY_MEMBER = 3,
    SAME_RACE = 4
};

std::ostream& raceTypeText(std::ostream& out, VLLogRaceType type);
std::ostream& cameraTypeText(std::ostream& out, VLLogCameraType type);
std::ostream& operationTypeText(std::ostream& out, VLLogOperationType type);
std::ostream& operationPriorityText(std::ostream& out, VLLogOperationPriority priority);
std::ostream& gameTypeText(std::ostream& out, VLLogGameType type);
std::ostream& systemCodeText(std::ostream& out, VLLogSystemCode code);
std::ostream& selectionText(std::ostream& out, VLLogSelection selection);
std::ostream& castResultText(std::ostream& out, VLLogCastResult result);
// Codes 12 to 20 are written "MAGIC_EYE (RACE n)".
std::ostream& enchantmentCodeText(std::ostream& out, const VLLogEnchantmentCode& code);

// The disposition's name; null for any other value (callers must not write it).
const char* dispositionName(Disposition disposition);

// The code of a lower-case enchantment name of the data files, compared exactly ("magic_eye" is the
// eye of race 0); any other name gives BLOODLUST.
VLLogEnchantmentCode enchantmentCodeFromName(std::string_view name);
