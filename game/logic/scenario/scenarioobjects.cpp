// The scenario file's objects block: the collectable objects lying in the world at the start,
// and those that first appear after their regeneration delay.

#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/regenhandheldobject.hpp"
#include "game/logic/scenario/scenarioreading.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "utility/linetokeniser.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace
{
// Ties the word that opens an object line to the kind it creates. Two words may share a kind, as
// both spellings of campaign_artifact do.
struct ObjectKeyword
{
    const char* keyword;
    VLLogHandHeldObjectType kind;
};

constexpr std::array<ObjectKeyword, 7> objectKeywords{{{"food", FOOD},
                                                      {"ingredient", INGREDIENT_OBJECT},
                                                      {"campaign_artifact", CAMPAIGN_ARTIFACT},
                                                      {"campaign_artefact", CAMPAIGN_ARTIFACT},
                                                      {"enchanted_item", ENCHANTED_ITEM},
                                                      {"talisman", TALISMAN_OBJECT},
                                                      {"mana_sprite", MANA_SPRITE}}};

// Returns no value for an unknown word, which readObjectLine turns into a failed line.
std::optional<VLLogHandHeldObjectType> kindOfKeyword(const string& keyword)
{
    for (const ObjectKeyword& entry : objectKeywords)
        if (keyword == entry.keyword)
            return entry.kind;
    return std::nullopt;
}

// True on the computer that may create world objects: with no network session open, or as the
// session's host.
bool isOwningWorld()
{
    const NetNetwork& network = NetNetwork::instance();
    return !network.isSessionOpen() || network.isHost();
}

// One object line; false when it FAILED.
bool readObjectLine(const UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const std::optional<VLLogHandHeldObjectType> kind = kindOfKeyword(tokens[0]);
    if (!kind)
        return false;
    const bool sprite = *kind == MANA_SPRITE;
    // A mana sprite has no name, so its words sit one place earlier. "mana_sprite position 10 20"
    // needs 1 + 3 = 4 tokens and "food x position 10 20" needs 2 + 3 = 5. This length check must
    // come before tokens[1] is read as the name.
    const std::size_t positionAt = sprite ? 1 : 2;
    if (tokens.size() < positionAt + 3 || tokens[positionAt] != "position")
        return false;
    const std::string_view name = sprite ? std::string_view() : tokens[1].view();
    if (!vlLogIsHandHeldObjectType(*kind, name))
        return false;
    float x = 0.0f;
    float y = 0.0f;
    if (!vlLogScenarioFloat(tokeniser, tokens[positionAt + 1], x) ||
        !vlLogScenarioFloat(tokeniser, tokens[positionAt + 2], y))
        return false;
    // A client of an open session has checked the line's syntax by now, but must create nothing
    // itself, so the line counts as read.
    if (!isOwningWorld())
        return true;

    const VLLogRegenHandHeldObjectI record = VLLogRegenHandHeldObjectI::parse(tokens);
    float radius = 0.0f;
    if (!vlLogScenarioFitsFloat(tokeniser, "the regeneration radius", record.radius(), radius))
        return false;
    // The word counts wherever it stands on the line. The object is then only scheduled with its
    // regeneration delay, and nothing is placed now.
    if (std::find(tokens.begin(), tokens.end(), string("no_placement")) != tokens.end())
    {
        VLLogEventCreateObject::schedule(record.regenerationDelay(), record);
        return true;
    }
    const MexPoint3d at(x, y, 0.0f);
    // A null result leaves the line successful: the object is missing, but the scenario goes on
    // loading.
    if (VLLogHandHeldObject* pObject = vlLogCreateHandHeldObject(*kind, name, MexTransform3d(at)))
    {
        pObject->setRegenData(record);
        pObject->parseVariable(tokens);
    }
    return true;
}
} // namespace

// Returns true on failure, the reverse of readObjectLine. Objects from earlier lines stay in the
// world when a later one fails, and load deletes them afterwards.
bool VLLogScenarioImpl::readObjectsBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
        if (!readObjectLine(tokeniser))
            return true;
    return failed;
}
