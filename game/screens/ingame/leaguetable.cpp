/*
 * Lays out the standings as two multi-line texts over a stretched background. refresh collects the
 * rows into a multimap of descending keys, from the scenario's cast or, once pStore_ is set, from
 * the store's records. It then builds names and values line by line, measures them for the widest
 * row, and places the values and the background from that width. update calls refresh when the
 * interval has passed. Visibility is one static flag, applied by the constructor and by toggle;
 * refresh runs whatever its state.
 */
#include "game/screens/ingame/leaguetable.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/race.hpp"
#include "game/data/stringidtable.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "network/network.hpp"
#include "render/scale.hpp"
#include "simulation/timesources.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace
{
constexpr std::uint32_t LIVES_HEADER = 10553;
constexpr std::uint32_t SCORE_HEADER = 10554;
// Takes the race's short name first, then the fitted name with its suffix.
constexpr std::uint32_t NAME_ROW = 10556;
constexpr std::uint32_t LOCAL_VALUE = 10558;
constexpr std::uint32_t COMPUTER_SUFFIX = 10570;
// The 32-bit maximum held in 64 bits, so that the sums and products of livesRank have room above
// it.
constexpr std::int64_t INT_LIMIT = std::numeric_limits<std::int32_t>::max();

bool& shownFlag()
{
    static bool shown = true;
    return shown;
}

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

string text(std::uint32_t id, const string& first)
{
    ctl_vector<string> arguments;
    arguments.push_back(first);
    return GuiResourceString(id, arguments).text();
}

string text(std::uint32_t id, const string& first, const string& second)
{
    ctl_vector<string> arguments;
    arguments.push_back(first);
    arguments.push_back(second);
    return GuiResourceString(id, arguments).text();
}

// A whole number property; the field keeps its value when the first token is no number, and
// answers false.
bool readNumber(const VLGuiDialogItemData& item, std::string_view name, double* pField)
{
    const string value = vlGuiFirstValue(item, name);
    double number = 0.0;
    if (value.empty() || !utlStringToDouble(value.view(), &number))
        return false;
    *pField = number;
    return true;
}

// The seconds of a time, truncated, kept within what a key can add.
std::int64_t wholeSeconds(double time)
{
    // Both tests are negated so that a NaN fails the first one and ends at -INT_LIMIT; converting
    // a NaN or an out-of-range double to an integer would be undefined.
    if (!(time > -double(INT_LIMIT)))
        return -INT_LIMIT;
    if (!(time < double(INT_LIMIT)))
        return INT_LIMIT;
    return static_cast<std::int64_t>(time);
}

// Goes down through the children, so that the parts of a composite background get the same alpha
// as its root.
void setAlpha(W4dEntity& entity, float alpha)
{
    entity.meshInstanceAlpha(alpha);
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        setAlpha(*pChild, alpha);
}

struct Row
{
    string name;
    std::int32_t race = 0;
    // Costs the name the suffix's width and appends the suffix after the cut, so that the suffix
    // itself is never shortened.
    bool computer = false;
    // A name the players typed, shown without markup.
    bool plain = false;
    // The number shown. In a lives game it differs from the key the row is sorted by, which also
    // holds the time of the last loss.
    std::int64_t value = 0;
};

using Rows = std::multimap<std::int64_t, Row, std::greater<std::int64_t>>;

// Returns the sort key and fills pRow->value on the way, so it has to run before the row is copied
// into the multimap. In a score game the total serves as both; in a lives game the value is the
// plain lives and the key comes from livesRank.
std::int64_t rankKey(bool scoreGame, std::int32_t race, std::int64_t lives, Row* pRow)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (scoreGame)
        return pRow->value = scenario.raceScore(race).total();
    pRow->value = lives;
    const std::int32_t livesLimit = VLPhysDataParser::instance().generalData().livesSetting().maximum;
    return VLGuiLeagueTable::livesRank(lives, scenario.gameData().deathTime(race), livesLimit);
}

// The skirmish's rows in cast order.
Rows collectRows(bool scoreGame)
{
    Rows rows;
    const VLLogScenario& scenario = VLLogScenario::instance();
    const VLLogCastOfCharacters* pCast = scenario.castOfCharacters();
    if (!pCast)
        return rows;
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const VLLogGameData& data = scenario.gameData();
    for (const VLLogCharacterData* pCharacter : pCast->characters())
    {
        const VLLogCharacterLabel& label = pCharacter->label();
        Row row;
        if (const VLPhysWizardObjectData* pWizard = parser.wizardObjectData(label.className.view()))
            row.name = text(static_cast<std::uint32_t>(pWizard->stringId()));
        row.race = scenario.raceByName(label.name.view());
        // A name that gives no race in range gets no row; the test comes before the race is used
        // to look up lives, score or death time.
        if (row.race < 0 || row.race >= std::int32_t(VLPhysRace::N_RACES))
            continue;
        row.computer = row.race != scenario.localRace();
        const std::int64_t key = rankKey(scoreGame, row.race, data.lives(row.race), &row);
        // A multimap inserts an equal key behind those already there, which is what keeps ties in
        // cast order.
        rows.emplace(key, row);
    }
    return rows;
}

// The session's rows in player id order: a computer player by its wizard class, a human by the
// session's name for it.
Rows collectRows(bool scoreGame, const VLGuiMultiplayerDataStore& store)
{
    Rows rows;
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const VLPhysGeneralData& general = parser.generalData();
    for (const auto& [id, record] : store.players())
    {
        Row row;
        row.race = static_cast<std::int32_t>(record.race);
        if (row.race <= 0 || row.race >= std::int32_t(VLPhysRace::N_RACES))
            continue;
        if (record.isAI != 0)
        {
            row.computer = true;
            // An index past the wizard names, or a class the parser does not know, leaves the name
            // empty; the row still appears with its race code, suffix and value.
            if (record.wizardMesh < general.nWizardNames())
                if (const VLPhysWizardObjectData* pWizard =
                        parser.wizardObjectData(general.wizardName(record.wizardMesh).name().view()))
                    row.name = text(static_cast<std::uint32_t>(pWizard->stringId()));
        }
        else
        {
            row.name = NetNetwork::instance().playerName(id);
            row.plain = true;
        }
        // The lives come from the record, but the score or the death time is still read from the
        // scenario by race.
        const std::int64_t key = rankKey(scoreGame, row.race, record.livesRemaining, &row);
        rows.emplace(key, row);
    }
    return rows;
}
} // namespace

VLGuiLeagueTable::VLGuiLeagueTable(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                   const VLGuiScaffoldRootBase& root)
    : pRoot_(&root), pTimer_(std::make_unique<PhysTimer>(&physRealTimeSource()))
{
    const VLGuiDialogItemData& backgroundItem = dialog.itemData(vlGuiFirstValue(item, "BackgroundItemTag").view());
    const VLGuiDialogItemData& namesItem = dialog.itemData(vlGuiFirstValue(item, "NamesTextItemTag").view());
    const VLGuiDialogItemData& scoresItem = dialog.itemData(vlGuiFirstValue(item, "ScoresTextItemTag").view());
    pBackground_ = std::make_unique<VLGuiDialogArt>(backgroundItem, root);
    double alpha = 1.0;
    // Without a readable number the alpha stays 1.
    readNumber(backgroundItem, "SafeMeshAlpha", &alpha);
    setAlpha(*pBackground_, float(alpha));
    pNames_ = std::make_unique<VLGuiDialogText>(namesItem, root, "");
    pScores_ = std::make_unique<VLGuiDialogText>(scoresItem, root, "");

    backgroundDepth_ = backgroundItem.depth();
    scoresDepth_ = scoresItem.depth();
    namesX_ = namesItem.position().position().x();
    namesY_ = namesItem.position().position().y();

    // The three sizes have no default: one missing reads 0, and one warning names them all.
    string missing;
    for (const auto& [name, pField] : {std::pair<std::string_view, double*>{"WidthBorder", &borderWidth_},
                                       {"TableMaxWidth", &maxRowWidth_},
                                       {"NameToScoreGap", &nameToScoreGap_}})
        if (!readNumber(item, name, pField))
            missing += string(missing.empty() ? "'" : ", '") + string(name) + "'";
    if (!missing.empty())
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The league table has no number for " << missing
                        << ": 0 is used" << std::endl;
    }
    // With an unknown string id truncationEnd_ stays empty, and a cut name then ends without a
    // mark.
    const std::int32_t endId = VLPhysStringIdTable::instance().id(vlGuiFirstValue(item, "TruncatedNameEnd").view());
    if (endId != VLPhysStringIdTable::undefinedId)
        truncationEnd_ = text(static_cast<std::uint32_t>(endId));
    computerSuffix_ = text(COMPUTER_SUFFIX);
    float width = 0.0f, height = 0.0f;
    // Measured once here, since the suffix does not change; refresh takes this width off the limit
    // of computer rows.
    pNames_->measure(computerSuffix_.view(), &width, &height);
    computerSuffixWidth_ = width;

    readNumber(item, "UpdateInterval", &updateInterval_);
    // Counted from the timer's start. The refresh at the end of the constructor fills the table
    // until then.
    nextRefresh_ = updateInterval_;
    applyVisibility();
    refresh();
}

VLGuiLeagueTable::VLGuiLeagueTable(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                                   const VLGuiScaffoldRootBase& root, const VLGuiMultiplayerDataStore& store)
    : VLGuiLeagueTable(dialog, item, root)
{
    pStore_ = &store;
    // The delegated constructor has already run refresh with pStore_ null, which lays out the
    // cast's rows; this second pass replaces them with the store's.
    refresh();
}

VLGuiLeagueTable::~VLGuiLeagueTable()
{
    pScores_.reset();
    pNames_.reset();
    pBackground_.reset();
}

std::int64_t VLGuiLeagueTable::livesRank(std::int64_t lives, double deathTime, std::int32_t livesLimit)
{
    // Eliminated wizards get keys from -INT_LIMIT for a time of 0 up to 0 at most, below the
    // living, whose keys are at least one step. Out at 300 s gives 300 - 2147483647 = -2147483347,
    // above one out at 200 s.
    if (lives <= 0)
        return wholeSeconds(deathTime) - INT_LIMIT;
    // Each life is worth one step and the time fills the room below the next. With a limit of 10
    // the step is 214748364: 3 lives with a last loss at 120 s give 644245212, while 2 lives and
    // no loss give 644245091, still lower. The divisor is at least 1 and at most the 32-bit
    // maximum, so the step is never 0 and the clamp's upper bound never negative.
    const std::int64_t step = INT_LIMIT / std::max<std::int64_t>(livesLimit, 1);
    std::int64_t t = std::clamp<std::int64_t>(wholeSeconds(deathTime), 0, step - 1);
    // Zero whole seconds counts as no loss yet and takes the best place within the same number of
    // lives.
    if (t == 0)
        t = step - 1;
    return lives * step + t;
}

void VLGuiLeagueTable::update()
{
    const double elapsed = pTimer_->time() - pTimer_->startTime();
    if (elapsed < nextRefresh_)
        return;
    // Counted from now and not from the missed moment, so a long gap between updates costs one
    // refresh and not a series. With an interval of 1, a refresh due at 5.0 but run at 5.3 sets
    // the next to 6.3.
    nextRefresh_ = elapsed + updateInterval_;
    refresh();
}

void VLGuiLeagueTable::refresh()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    // Without a level the texts and refreshCount_ stay as they are.
    if (!scenario.hasLevel())
        return;
    const bool scoreGame = scenario.gameData().winConditions_ != 0;
    const Rows rows = pStore_ ? collectRows(scoreGame, *pStore_) : collectRows(scoreGame);
    ++refreshCount_;

    string names;
    // The values start with a header while the names start empty. The newline put before each row
    // leaves the first names line blank beside the header, so a player's name and value share a
    // line.
    string scores = text(scoreGame ? SCORE_HEADER : LIVES_HEADER);
    double widest = 0.0;
    for (const auto& [key, row] : rows)
    {
        const string value(std::to_string(row.value));
        float valueWidth = 0.0f, valueHeight = 0.0f;
        pScores_->measure(value.view(), &valueWidth, &valueHeight);
        scores += "\n";
        const string shownValue = row.race == scenario.localRace() ? text(LOCAL_VALUE, value) : value;
        scores += shownValue;

        names += "\n";
        // With a maximum of 300, a value 20 wide, a gap of 10 and a suffix of 40, a computer's
        // name may take 230. The race code is not deducted, so a row can come out wider than the
        // maximum; widest is measured from the finished line for that reason.
        double limit = maxRowWidth_ - valueWidth - nameToScoreGap_;
        if (row.computer)
            limit -= computerSuffixWidth_;
        string name = fittedName(row.name, row.plain, limit);
        if (row.computer)
            name += computerSuffix_;
        // The row is as wide as its line with the race code before the name and its value as
        // shown (the local one marked): the value starts past the line, so that neither overlaps
        // the other. The name's cut keeps to the plain number's width.
        const string line = text(NAME_ROW, raceShortName(static_cast<VLPhysRace>(row.race)), name);
        float lineWidth = 0.0f, lineHeight = 0.0f;
        pNames_->measure(line.view(), &lineWidth, &lineHeight);
        float shownWidth = 0.0f, shownHeight = 0.0f;
        pScores_->measure(shownValue.view(), &shownWidth, &shownHeight);
        widest = std::max(widest, lineWidth + nameToScoreGap_ + shownWidth);
        names += line;
    }
    pNames_->setText(names.view());
    pScores_->setText(scores.view());

    rightEdge_ = namesX_ + widest;
    pScores_->localTransform(
        pRoot_->itemTransform(MexTransform2d(MexPoint2d(float(rightEdge_), float(namesY_))), float(scoresDepth_)));
    // Read after setText, so that the height is that of the rows just built.
    const double height = pNames_->height();
    // The border counts twice, once for each side: a widest row of 200 and a border of 5 give a
    // width of 210. The background is then centred on the rows, half of widest and half of the
    // height away from the names' position.
    const MexVec3 scale(float(widest + 2.0 * borderWidth_), float(height + 2.0 * borderWidth_), 1.0f);
    pBackground_->scale(pRoot_->itemScale(scale), true);
    pBackground_->localTransform(pRoot_->itemTransform(
        MexTransform2d(MexPoint2d(float(namesX_ + widest / 2.0), float(namesY_ - height / 2.0))), float(backgroundDepth_)));
}

string VLGuiLeagueTable::fittedName(const string& name, bool plain, double limit) const
{
    string fitted;
    if (!plain)
    {
        // Markup names are left to the text item's own truncation. That is done on pNames_ itself,
        // and refresh sets the full text only after the last row has been fitted.
        pNames_->setTextTruncated(name.view(), &fitted, limit, truncationEnd_.view());
        return fitted;
    }
    // Measured as shown, the markers around it taking no room.
    const auto widthOf = [this](const string& part) {
        float width = 0.0f, height = 0.0f;
        pNames_->measure(GuiW4dText::plain(part.view()).view(), &width, &height);
        return double(width);
    };
    string cut = name;
    // Compared with the whole limit, since no end is needed when the name fits.
    if (widthOf(cut) <= limit)
        return GuiW4dText::plain(cut.view());
    float endWidth = 0.0f, endHeight = 0.0f;
    pNames_->measure(truncationEnd_.view(), &endWidth, &endHeight);
    // Room for the end is reserved before cutting: with a limit of 100 and an end 12 wide, a name
    // 101 wide is shortened until it takes 88 or less. When even the end does not fit, the loop
    // stops at the empty string and the end alone is returned.
    while (!cut.empty() && widthOf(cut) > limit - endWidth)
        cut.erase(cut.size() - 1, 1);
    return GuiW4dText::plain(cut.view()) + truncationEnd_;
}

void VLGuiLeagueTable::toggle()
{
    // Other tables that exist already take up the new state at their own next applyVisibility, not
    // here.
    shownFlag() = !shownFlag();
    applyVisibility();
}

bool VLGuiLeagueTable::isShown()
{
    return shownFlag();
}

void VLGuiLeagueTable::applyVisibility()
{
    const bool shown = shownFlag();
    pBackground_->visible(shown);
    pNames_->visible(shown);
    pScores_->visible(shown);
}

std::ostream& operator<<(std::ostream& out, const VLGuiLeagueTable& table)
{
    baseWriteDebugStart(out, "VLGuiLeagueTable", &table);
    baseWriteDebugEnd(out, "VLGuiLeagueTable", &table);
    return out;
}
