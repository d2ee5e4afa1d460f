#include "game/logic/scenario/enumerations.hpp"

#include <array>
#include <ostream>

namespace
{
// One writer's table: the texts of values 0 upward, empty where a value has none.
template <std::size_t N>
std::ostream& writeText(std::ostream& out, std::int32_t value, const std::array<const char*, N>& texts,
                        const char* unknown)
{
    if (value >= 0 && static_cast<std::size_t>(value) < N && texts[value][0] != '\0')
        return out << texts[value];
    return out << unknown << value << '\n';
}

template <typename E>
std::int32_t number(E value)
{
    return static_cast<std::int32_t>(value);
}
} // namespace

std::ostream& raceTypeText(std::ostream& out, VLLogRaceType type)
{
    static constexpr std::array<const char*, 4> texts{"PC", "AI", "PC_REMOTE", "AI_REMOTE"};
    return writeText(out, number(type), texts, "Unknown race type ");
}

std::ostream& cameraTypeText(std::ostream& out, VLLogCameraType type)
{
    static constexpr std::array<const char*, 3> texts{"GROUND", "VL_ZENITH", "FLIGHT_SIM"};
    return writeText(out, number(type), texts, "Unknown camera type ");
}

std::ostream& operationTypeText(std::ostream& out, VLLogOperationType type)
{
    static constexpr std::array<const char*, 8> texts{"MOVE_TO_OPERATION",
                                                      "MOVE_AND_TURN_OPERATION",
                                                      "SUMMON_CREATURE_OPERATION",
                                                      "ANIMATION_OPERATION",
                                                      "",
                                                      "",
                                                      "",
                                                      "FOLLOW_OPERATION"};
    return writeText(out, number(type), texts, "Unknown operation type ");
}

std::ostream& operationPriorityText(std::ostream& out, VLLogOperationPriority priority)
{
    static constexpr std::array<const char*, 4> texts{"LOW_PRIORITY", "NORMAL_PRIORITY", "HIGH_PRIORITY",
                                                      "USER_PRIORITY"};
    return writeText(out, number(priority), texts, "Unknown operation priority ");
}

std::ostream& gameTypeText(std::ostream& out, VLLogGameType type)
{
    static constexpr std::array<const char*, 3> texts{"SINGLE_PLAYER_GAME", "SKIRMISH_GAME", "MULTIPLAYER_GAME"};
    return writeText(out, number(type), texts, "Unknown game type  ");
}

std::ostream& systemCodeText(std::ostream& out, VLLogSystemCode code)
{
    static constexpr std::array<const char*, 2> texts{"VLLOG", "VLGUI"};
    return writeText(out, number(code), texts, "Unknown system code ");
}

std::ostream& selectionText(std::ostream& out, VLLogSelection selection)
{
    static constexpr std::array<const char*, 3> texts{"NOT_SELECTED", "PERMANENT_SELECTED", "TEMPORARY_SELECTED"};
    return writeText(out, number(selection), texts, "Unknown selected type ");
}

std::ostream& castResultText(std::ostream& out, VLLogCastResult result)
{
    static constexpr std::array<const char*, 5> texts{"SUCCEEDED", "NOT_ENOUGH_MANA", "NOT_CASTABLE_AT_THIS",
                                                      "BEHIND_COVER", "OUT_OF_RANGE"};
    const std::int32_t value = number(result);
    if (value >= 0 && static_cast<std::size_t>(value) < texts.size())
        out << texts[value];
    return out;
}

std::ostream& enchantmentCodeText(std::ostream& out, const VLLogEnchantmentCode& code)
{
    static constexpr std::array<const char*, 12> texts{"",     "BLOODLUST",  "EXCALIBUR",    "FEAR",
                                                       "GORGON_STARE", "HASTE", "INVISIBILITY", "IRON_SKIN",
                                                       "LURE", "MORPH", "PESTILENCE", "SCYTHIAN_BOW"};
    const std::int32_t value = number(code);
    const std::int32_t eye = number(VLLogEnchantmentCode::MAGIC_EYE);
    if (value >= eye && value <= eye + 8)
        return out << "MAGIC_EYE (RACE " << value - eye << ")";
    return writeText(out, value, texts, "Unknown enchantment code ");
}

const char* dispositionName(Disposition disposition)
{
    static constexpr std::array<const char*, 5> names{"ENEMY", "NEUTRAL", "ALLY", "PARTY_MEMBER", "SAME_RACE"};
    const std::int32_t value = number(disposition);
    return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[value] : nullptr;
}

VLLogEnchantmentCode enchantmentCodeFromName(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> names{
        "bloodlust", "excalibur", "fear", "gorgon_stare", "haste",        "invisibility",
        "iron_skin", "lure",      "morph", "pestilence",  "scythian_bow", "magic_eye"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<VLLogEnchantmentCode>(i + 1);
    return VLLogEnchantmentCode::BLOODLUST;
}
