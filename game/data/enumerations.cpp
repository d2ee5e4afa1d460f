/*
 * Writes the data tables' enumerators as text and turns data file words into enumerators. The
 * readers do not fail: an unknown word yields a fixed fallback, and only the alignment reader can
 * tell its caller so. Locomotion and actor type compare the word as it stands with lower-case
 * literals, while alignment and AI characteristic bring it to upper case first.
 */
#include "game/data/enumerations.hpp"

#include "containers/string.hpp"
#include "game/data/textvalues.hpp"

#include <array>
#include <ostream>

std::ostream& operator<<(std::ostream& out, LocomotionType type)
{
    // The switch has no default, so a compiler can warn when a new enumerator lacks its case; the
    // line after it is reached just by values outside the enumeration, written as numbers.
    switch (type)
    {
    case NO_LOCOMOTION:
        return out << "NO_LOCOMOTION";
    case BIPED:
        return out << "BIPED";
    case FLIER:
        return out << "FLIER";
    }
    return out << "Unknown locomotion type " << static_cast<int>(type) << std::endl;
}

std::ostream& operator<<(std::ostream& out, ActorType type)
{
    switch (type)
    {
    case ARTIFACT:
        return out << "ARTIFACT";
    case WIZARD:
        return out << "WIZARD";
    case CREATURE:
        return out << "CREATURE";
    }
    return out << "Unknown ActorType type " << static_cast<int>(type) << std::endl;
}

std::ostream& operator<<(std::ostream& out, AnimationType type)
{
    switch (type)
    {
    case NO_ANIMATION:
        return out << "NO_ANIMATION";
    case LOCOMOTION:
        return out << "LOCOMOTION";
    case BLOODSPURT:
        return out << "BLOODSPURT";
    }
    return out << "Unknown AnimationType type " << static_cast<int>(type) << std::endl;
}

std::ostream& operator<<(std::ostream& out, DifficultyLevel level)
{
    switch (level)
    {
    case DIFFICULTY_APPRENTICE:
        return out << "DIFFICULTY_APPRENTICE";
    case DIFFICULTY_INITIATE:
        return out << "DIFFICULTY_INITIATE";
    case DIFFICULTY_ADEPT:
        return out << "DIFFICULTY_ADEPT";
    case DIFFICULTY_WIZARD:
        return out << "DIFFICULTY_WIZARD";
    // The count of levels is an enumerator too, with value 4, so it needs a case like the real
    // levels.
    case N_DIFFICULTY_LEVELS:
        return out << "N_DIFFICULTY_LEVELS";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, UndeadType type)
{
    switch (type)
    {
    case UNDEAD:
        return out << "UNDEAD";
    case NOT_UNDEAD:
        return out << "NOT_UNDEAD";
    }
    return out << "Unknown undead type " << static_cast<int>(type) << std::endl;
}

std::ostream& operator<<(std::ostream& out, EdibilityType type)
{
    switch (type)
    {
    case EDIBLE:
        return out << "EDIBLE";
    case INEDIBLE:
        return out << "INEDIBLE";
    }
    return out << "Unknown edilibity type " << static_cast<int>(type) << std::endl;
}

// The match is exact, so "Biped" would give NO_LOCOMOTION; callers have to pass lower-case words.
LocomotionType locomotionFromName(std::string_view word)
{
    if (word == "biped")
        return BIPED;
    if (word == "flier")
        return FLIER;
    return NO_LOCOMOTION;
}

// CREATURE is also the answer for a misspelt or empty word, and the caller gets no sign of it.
ActorType actorTypeFromName(std::string_view word)
{
    if (word == "artifact")
        return ARTIFACT;
    if (word == "wizard")
        return WIZARD;
    return CREATURE;
}

Alignment alignmentFromName(std::string_view word, bool* pOk)
{
    const string upper = vlPhysUpperCased(word);
    Alignment alignment = LAW;
    bool ok = true;
    if (upper == "LAW")
        alignment = LAW;
    else if (upper == "CHAOS")
        alignment = CHAOS;
    else if (upper == "NEUTRAL")
        alignment = NEUTRAL;
    else
        ok = false;
    // The flag is optional. A caller that leaves it out cannot tell an unknown word from a real
    // "law", as both return LAW.
    if (pOk)
        *pOk = ok;
    return alignment;
}

AICharacteristic aiCharacteristicFromName(std::string_view word)
{
    // The order has to match AICharacteristic, because the index found is cast straight to it:
    // "COLLECTOR" is at 5, the value of COLLECTOR. A new characteristic needs its word at the same
    // position and a larger array size.
    static constexpr std::array<const char*, 9> words = {"AGGRESSIVE",  "CAREFUL",  "CARRION_EATER",
                                                         "UNDEAD_EATER", "DRAINS_LIFE", "COLLECTOR",
                                                         "COMRADE",     "EMERGENCY_EATER", "ROBOT"};
    const string upper = vlPhysUpperCased(word);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (upper == words[i])
            return static_cast<AICharacteristic>(i);
    return AGGRESSIVE;
}
