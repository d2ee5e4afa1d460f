#pragma once
// The small vocabulary the data tables share: kinds of locomotion, actor, animation, alignment,
// difficulty, undead and edibility, the AI characteristics, and the readings of their words in
// the data files (which reach them lower-cased).

#include <iosfwd>
#include <string_view>

enum LocomotionType : int
{
    NO_LOCOMOTION = 0,
    BIPED,
    FLIER
};

enum ActorType : int
{
    ARTIFACT = 0,
    WIZARD,
    CREATURE
};

enum AnimationType : int
{
    NO_ANIMATION = 0,
    LOCOMOTION,
    BLOODSPURT
};

// The alignment codes of every data file and store.
enum Alignment : int
{
    LAW = 0,
    CHAOS,
    NEUTRAL
};

enum DifficultyLevel : int
{
    DIFFICULTY_APPRENTICE = 0,
    DIFFICULTY_INITIATE,
    DIFFICULTY_ADEPT,
    DIFFICULTY_WIZARD,
    N_DIFFICULTY_LEVELS
};

enum UndeadType : int
{
    UNDEAD = 0,
    NOT_UNDEAD
};

enum EdibilityType : int
{
    EDIBLE = 0,
    INEDIBLE
};

enum AICharacteristic : int
{
    AGGRESSIVE = 0,
    CAREFUL,
    CARRION_EATER,
    UNDEAD_EATER,
    DRAINS_LIFE,
    COLLECTOR,
    COMRADE,
    EMERGENCY_EATER,
    ROBOT
};

// The enumerator's name; a value outside the enumeration writes a message and a line end.
std::ostream& operator<<(std::ostream& out, LocomotionType type);
std::ostream& operator<<(std::ostream& out, ActorType type);
std::ostream& operator<<(std::ostream& out, AnimationType type);
// Nothing for a value outside 0 to 4.
std::ostream& operator<<(std::ostream& out, DifficultyLevel level);
std::ostream& operator<<(std::ostream& out, UndeadType type);
std::ostream& operator<<(std::ostream& out, EdibilityType type);

// "biped", "flier" (exact); any other word NO_LOCOMOTION.
LocomotionType locomotionFromName(std::string_view word);
// "artifact", "wizard" (exact); any other word CREATURE.
ActorType actorTypeFromName(std::string_view word);
// "law", "chaos", "neutral" in any case, with ok true; any other word LAW with ok false.
Alignment alignmentFromName(std::string_view word, bool* pOk = nullptr);
// The nine words in any case; an unknown word AGGRESSIVE.
AICharacteristic aiCharacteristicFromName(std::string_view word);
