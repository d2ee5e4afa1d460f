// Reading a battle's scenario file into the registry: the load sequence, the top-level loops of
// the three game types, and the blocks that make the races, their dispositions, their cameras and
// their starting actors.

#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioreading.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/services/network.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "game/data/dataerror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/race.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <ostream>
#include <sstream>

namespace
{
// Size of the scanner override table, giving entries 0 to 8. Race numbers handed out by
// readRacesBlock run from 1 to 8 and so have an entry.
constexpr std::int32_t nRaces = 9;
// The most logical races a scenario names: races 1 to 8.
constexpr std::uint32_t maxLogicalRaces = 8;
// A camera with an azimuth looks down 50 degrees.
constexpr float zenithElevation = 0.87266463f;

// The game types a top-level keyword is read in.
enum GameColumn : std::uint8_t
{
    // The values are single bits, so that one entry can serve several game types. SKIRMISH | MULTI
    // is 6, which matches column 2 or 4 but not 1.
    SINGLE = 1,
    SKIRMISH = 2,
    MULTI = 4,
    EVERY_GAME = SINGLE | SKIRMISH | MULTI
};

// One row of the dispatch table. The reader is a member function that readTopLevel calls on the
// scenario with the tokeniser standing on the keyword's line; it returns true on failure.
struct TopLevelKeyword
{
    const char* keyword;
    std::uint8_t games;
    VLLogScenarioImpl::BlockReader read;
};

// The keywords each game type reads. A block's reader may be listed for more game types than
// take it: "races" fails outside single player.
const TopLevelKeyword topLevelKeywords[] = {
    {"races", EVERY_GAME, &VLLogScenarioImpl::readRacesBlock},
    {"dispositions", SINGLE, &VLLogScenarioImpl::readDispositionsBlock},
    {"race", SINGLE, &VLLogScenarioImpl::readRaceBlock},
    {"race", SKIRMISH | MULTI, &VLLogScenarioImpl::readNetworkRaceBlock},
    {"scanner_race_overrides", EVERY_GAME, &VLLogScenarioImpl::readScannerOverridesBlock},
    {"objects", EVERY_GAME, &VLLogScenarioImpl::readObjectsBlock},
    {"models", EVERY_GAME, &VLLogScenarioImpl::readModelsBlock},
    {"entities", EVERY_GAME, &VLLogScenarioImpl::readEntitiesBlock},
    {"milestone", SINGLE, &VLLogScenarioImpl::readMilestoneBlock},
    {"sound_catalogues", EVERY_GAME, &VLLogScenarioImpl::readSoundCataloguesBlock},
    {"music_channels", EVERY_GAME, &VLLogScenarioImpl::readMusicChannelsBlock},
    {"volumetric_files", EVERY_GAME, &VLLogScenarioImpl::readVolumetricFilesBlock},
    {"entry_exit_portals", SINGLE, &VLLogScenarioImpl::readPortalsBlock},
    {"traps", EVERY_GAME, &VLLogScenarioImpl::readTrapsBlock},
    {"avoidance_areas", SINGLE, &VLLogScenarioImpl::readAvoidanceAreasBlock},
    {"independent_strategic_zones", EVERY_GAME, &VLLogScenarioImpl::readZonesBlock},
    {"places", EVERY_GAME, &VLLogScenarioImpl::readPlacesBlock},
};

// Returns the first row whose mask holds the column and whose word matches, or null. "race" has
// two rows with separate masks, so the column alone decides between readRaceBlock (1) and
// readNetworkRaceBlock (2 or 4).
const TopLevelKeyword* topLevelReader(const string& keyword, std::uint8_t column)
{
    for (const TopLevelKeyword& entry : topLevelKeywords)
        if ((entry.games & column) != 0 && keyword == entry.keyword)
            return &entry;
    return nullptr;
}

// An actor line's class must be one of the data's; the line fails naming it otherwise.
bool isKnownClass(const UtlLineTokeniser& tokeniser, const string& className)
{
    if (VLPhysDataParser::instance().hasClass(className))
        return true;
    vlLogScenarioLineError(tokeniser, "\"" + std::string(className) + "\" is no class of the data");
    return false;
}

void reportInformation(const string& text)
{
    utlReportInformation(text.c_str());
}

// The race of a race block: its number, whether a line named it.
struct RaceBlockState
{
    std::int32_t race = 0;
    bool named = false;
    // Set once an ai_profile line was read without failure. The end of readRaceBlock needs it to
    // refuse a computer-driven race that has none.
    bool hasAIProfile = false;
};
} // namespace

namespace
{
// The number at the token's start; 0 when the token holds none. Beyond is set when the number
// lies outside a double's range or is not finite.
double leadingNumber(const string& token, bool& beyond)
{
    const char* pBegin = token.c_str();
    const char* pEnd = pBegin + token.length();
    // std::from_chars takes a minus sign but no plus sign, so "+12" would otherwise read as no
    // number.
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    double value = 0.0;
    const auto result = std::from_chars(pBegin, pEnd, value, std::chars_format::general);
    // The words "inf" and "nan" parse without an error code, so a finite check is needed besides
    // the range error.
    beyond = result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(value));
    // Parsing stops at the first character that does not belong to the number: "12abc" gives 12,
    // and "abc" gives 0 without setting beyond.
    return result.ec == std::errc() && !beyond ? value : 0.0;
}
} // namespace

// Drops the range flag, so "1e999" quietly becomes 0. Use vlLogScenarioFloat where such a number
// must fail the line.
double vlLogScenarioNumber(const string& token)
{
    bool beyond = false;
    return leadingNumber(token, beyond);
}

bool vlLogScenarioFloat(const UtlLineTokeniser& tokeniser, const string& token, float& value)
{
    bool beyond = false;
    const double number = leadingNumber(token, beyond);
    // A number beyond a double is passed on as infinity, because leadingNumber returns 0 for it
    // and 0 would pass the check. A token without a number does pass, as 0.
    return vlLogScenarioFitsFloat(tokeniser, "\"" + std::string(token) + "\"", beyond ? HUGE_VAL : number, value);
}

// Narrows to float and reports a line error if the result is not finite. 1e39 fits a double but
// not a float, whose largest value is about 3.4e38. The output is written even on failure, so
// callers must test the result before using it.
bool vlLogScenarioFitsFloat(const UtlLineTokeniser& tokeniser, std::string_view what, double number, float& value)
{
    value = static_cast<float>(number);
    if (std::isfinite(value))
        return true;
    vlLogScenarioLineError(tokeniser, std::string(what) + " lies beyond a float's range");
    return false;
}

// Checks the four rows of three elements and stops at the first one that is not finite, so a bad
// transform is reported once.
bool vlLogScenarioFiniteTransform(const UtlLineTokeniser& tokeniser, std::string_view what,
                                  const MexTransform3d& transform)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(transform.element(row, column)))
            {
                vlLogScenarioLineError(tokeniser, std::string(what) + " lies beyond a float's range");
                return false;
            }
    return true;
}

void vlLogScenarioLineError(const UtlLineTokeniser& tokeniser, std::string_view text)
{
    vlPhysReportDataError(tokeniser, text);
}

// Steps to the next content line of a block. True means a line is ready in the tokeniser; false
// means the block has ended, and failed then tells a proper end from a broken one. The caller
// starts both flags at false and passes the same ones on each call. For "{", "a b", "}" the first
// call skips the brace and returns true at "a b", and the second returns false with failed still
// false.
bool vlLogNextBlockLine(UtlLineTokeniser& tokeniser, bool& opened, bool& failed)
{
    while (true)
    {
        tokeniser.parseNextLine();
        // The file ended before the closing brace.
        if (tokeniser.finished())
        {
            failed = true;
            return false;
        }
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // Only the first lone "{" is taken as the opening. A later one is handed to the caller as
        // content, and the caller's own keyword checks decide on it.
        if (tokens.size() == 1 && tokens[0] == "{" && !opened)
        {
            opened = true;
            continue;
        }
        if (tokens.size() == 1 && tokens[0] == "}")
        {
            // A closing brace with no opening one before it is a failure, though the loop ends the
            // same way.
            failed = failed || !opened;
            return false;
        }
        // Content before the opening brace.
        if (!opened)
        {
            failed = true;
            return false;
        }
        return true;
    }
}

// Returns true on success, unlike the block readers. The races are created first, because the
// readers look them up, then navigation is set up, then the file is read. After a failure whatever
// was made so far is torn down here, so the caller has no half-loaded world to clear.
bool VLLogScenarioImpl::load(const VLLogGameData& gameData)
{
    SimTime& clock = SimManager::instance().simTime();
    if (clock.isPaused())
        clock.resume();
    clock.synchronise();
    createRaces();
    reportInformation("Loading scenario from data...");
    reportInformation(string(gameData.scenarioPath().pathname()));
    // Must be stored before reading starts: the readers ask gameData_ for the game type, the
    // scenario path and the entry portal's name.
    gameData_ = gameData;

    // The reporter is taken out of its current place for the length of the load, and only the
    // lambda below reports to it. It is put back near the end, and pushLimits is paired with
    // popLimits there.
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    if (pReporter)
    {
        clearCurrentProgressReporter();
        pReporter->pushLimits(0.0f, 1.0f);
    }
    const auto progress = [pReporter](float done) {
        if (pReporter)
            pReporter->report(done, 1.0f);
    };

    // If navigation fails, the scenario file is not even opened and control goes straight to the
    // clean-up.
    bool succeeded = setUpNavigation();
    progress(0.4f);
    if (succeeded)
    {
        std::unique_ptr<std::istream> pStream = sysOpenDataFile(gameData_.scenarioPath());
        // Words are turned to lower case while reading, which is why the keywords compared against
        // in these readers are written in lower case.
        UtlLineTokeniser tokeniser(*pStream, gameData_.scenarioPath(), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        progress(0.5f);
        immobileDisplayMode_ = 0;
        // An empty table is what makes readScannerOverridesBlock start again from "each race shown
        // as itself". Without this, overrides of the previous scenario would stay.
        scannerOverrides_.clear();
        switch (gameData_.gameType())
        {
        case VLLogGameType::MULTIPLAYER_GAME:
            succeeded = readMultiplayer(tokeniser);
            break;
        case VLLogGameType::SKIRMISH_GAME:
            succeeded = readSkirmish(tokeniser);
            break;
        // Single player, and also a game type that has no case above.
        default:
            succeeded = readSinglePlayer(tokeniser);
            break;
        }
        if (succeeded)
            registerSoundCatalogues();
    }
    progress(0.9f);
    // A failed load deletes the grid below: no visual is bound to it.
    if (succeeded)
        bindFogOfWarToLocalRace();
    else
    {
        // The actors, objects and traps made before the failure hold bodies, sights and circles in
        // the navigation space: they go first.
        deleteEntryExitPortals();
        deleteRegisteredActors();
        pWorldObjectsStore_->deleteObjects();
        deleteTraps();
        deletePlacesOfPower();
        deleteFogOfWar();
        deleteNavigation();
    }
    clock.synchronise();
    progress(1.0f);
    if (pReporter)
    {
        pReporter->popLimits();
        setCurrentProgressReporter(pReporter);
    }
    if (succeeded)
        finishFogOfWarSetUp();
    return succeeded;
}

void VLLogScenarioImpl::deleteRegisteredActors()
{
    // Works from the back. An actor that did not remove itself must be popped below, or the next
    // pass would delete the same pointer again.
    while (!allActors_.empty())
    {
        VLLogActor* pActor = allActors_.back();
        delete pActor;
        // An actor leaves the lists as it is deleted; this one did not.
        if (!allActors_.empty() && allActors_.back() == pActor)
            allActors_.pop_back();
    }
}

// Runs the file's outer loop for one game type and returns true on success. It looks at the tokens
// before asking for a line, so the tokeniser must already hold the first line when this is called.
bool VLLogScenarioImpl::readTopLevel(UtlLineTokeniser& tokeniser, std::uint8_t column)
{
    bool failed = false;
    while (!tokeniser.finished() && !failed)
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const TopLevelKeyword* pEntry = topLevelReader(tokens[0], column);
        // The reader returns true on failure, which ends the loop. On success a reader built on
        // vlLogNextBlockLine leaves the tokeniser on its closing brace, and the step below moves
        // past it.
        if (pEntry)
            failed = (this->*(pEntry->read))(tokeniser);
        else if (tokens[0] != "{" && tokens[0] != "}")
        {
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::WARNING);
            errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": \"" << tokens[0]
                            << "\" is not read in this game type: skipped" << std::endl;
        }
        if (!tokeniser.finished() && !failed)
            tokeniser.parseNextLine();
    }
    // The instances come to life after a failure too.
    createInstances();
    return !failed;
}

// The logical races come from the file's "races" block here, so those left from before are deleted
// first. In a network game they are there before reading and must be kept.
bool VLLogScenarioImpl::readSinglePlayer(UtlLineTokeniser& tokeniser)
{
    for (VLLogRaceData* pRace : logicalRaces_)
        delete pRace;
    logicalRaces_.clear();
    // Both flags enforce the order of blocks: dispositions fail until racesRead_ is set, and race
    // blocks fail once placesRead_ is set.
    racesRead_ = false;
    placesRead_ = false;
    const bool succeeded = readTopLevel(tokeniser, SINGLE);
    VLLogCameras& cameras = VLLogCameras::instance();
    // These two cameras are added after the file's own, and also when reading failed.
    cameras.addCamera(VLLogCameras::FLIGHT_SIM, MexPoint2d(0.0f, 0.0f));
    cameras.addCamera(VLLogCameras::GROUND, MexPoint2d(0.0f, 0.0f));
    return succeeded;
}

bool VLLogScenarioImpl::readSkirmish(UtlLineTokeniser& tokeniser)
{
    const bool succeeded = readNetworkGame(tokeniser, SKIRMISH);
    VLLogCameras& cameras = VLLogCameras::instance();
    cameras.addCamera(VLLogCameras::FLIGHT_SIM, MexPoint2d(0.0f, 0.0f));
    cameras.addCamera(VLLogCameras::GROUND, MexPoint2d(0.0f, 0.0f));
    return succeeded;
}

// Unlike single player and skirmish, this adds no flight or ground camera after reading.
bool VLLogScenarioImpl::readMultiplayer(UtlLineTokeniser& tokeniser)
{
    return readNetworkGame(tokeniser, MULTI);
}

// Needs logicalRaces_ filled beforehand, since a "races" block is refused in these games. The
// races get their types and dispositions before the file is read, and their wizards after it.
bool VLLogScenarioImpl::readNetworkGame(UtlLineTokeniser& tokeniser, std::uint8_t column)
{
    // True in a skirmish, and in multiplayer only on the host.
    VLLogNetwork::instance().setLocalRace(0, column == SKIRMISH || NetNetwork::instance().isHost());
    for (const VLLogRaceData* pRace : logicalRaces_)
    {
        const auto number = static_cast<std::int32_t>(pRace->raceNumber());
        VLLogIRace& theRace = race(number);
        // A race that already has a process keeps its type.
        if (!theRace.hasProcess())
            theRace.setType(pRace->raceType());
        if (pRace->raceType() == VLLogRaceType::PC)
            setLocalRace(number);
    }
    // Once every race knows whether this computer drives it: a disposition is sent only for the
    // races driven here.
    for (const VLLogRaceData* pRace : logicalRaces_)
        for (const VLLogRaceData* pOther : logicalRaces_)
            if (pOther->raceNumber() != pRace->raceNumber())
                setMutualDisposition(static_cast<std::int32_t>(pRace->raceNumber()),
                                     static_cast<std::int32_t>(pOther->raceNumber()), Disposition::ENEMY);
    // No "races" block can set this in a network game, so it is set by hand.
    racesRead_ = true;
    const bool succeeded = readTopLevel(tokeniser, column);
    // Runs after a failed read too. A race of some other type than PC or AI gets no wizard here.
    for (const VLLogRaceData* pRace : logicalRaces_)
    {
        const auto number = static_cast<std::int32_t>(pRace->raceNumber());
        if (pRace->raceType() == VLLogRaceType::PC || pRace->raceType() == VLLogRaceType::AI)
            createQuickBattleWizard(number, pRace->raceType());
        if (pRace->raceType() == VLLogRaceType::AI)
            race(number).resetAIProfile();
    }
    return succeeded;
}

// Reads lines such as "race x pc" and numbers the races in the order they stand, from 1. As in the
// other block readers, true means failure.
bool VLLogScenarioImpl::readRacesBlock(UtlLineTokeniser& tokeniser)
{
    if (gameData_.gameType() != VLLogGameType::SINGLE_PLAYER_GAME)
        return true;
    bool opened = false;
    bool failed = false;
    std::uint32_t number = 0;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // A repeated name fails, and so does a ninth race: number is 8 by then. Since this is
        // tested before ++number, eight races are accepted.
        if (tokens[0] != "race" || tokens.size() < 3 || raceIsKnown(tokens[1]) || number == maxLogicalRaces)
            return true;
        VLLogRaceType type = VLLogRaceType::PC;
        if (tokens[2] == "pc" || tokens[2] == "player" || tokens[2] == "human")
            type = VLLogRaceType::PC;
        else if (tokens[2] == "ai" || tokens[2] == "computer")
            type = VLLogRaceType::AI;
        else
            return true;
        addLogicalRace(type, ++number, tokens[1]);
    }
    // Set only when the block was closed properly, because readDispositionsBlock relies on it.
    if (!failed)
        racesRead_ = true;
    return failed;
}

void VLLogScenarioImpl::addLogicalRace(VLLogRaceType type, std::uint32_t number, const string& name)
{
    if (logicalRaces_.empty())
        logicalRaces_.setPendingReserve(maxLogicalRaces);
    // The list owns the object: readSinglePlayer deletes the entries before it clears the list.
    logicalRaces_.push_back(new VLLogRaceData(type, number, name));
    // There may be no navigation handler, and the bound keeps the shift below inside the mask's
    // range of races.
    if (pNavRaceHandler_ && number <= static_cast<std::uint32_t>(NavRaceMask::maxRace))
    {
        NavRaceMask& present = pNavRaceHandler_->presentRaces();
        const std::uint32_t bit = 1u << number;
        // Race 3 has bit 1 << 3 = 8. Testing it first keeps a race that is already present from
        // being counted twice.
        if ((present.mask & bit) == 0)
        {
            present.mask |= bit;
            ++present.count;
        }
    }
}

// Each line is a word and two different, known races. "allies", "enemies" and "party_member" set
// the pair mutually, while "ally_to" and "enemy_to" go through setDisposition with the first race
// named as the first argument. Lines before a failing one have already taken effect.
bool VLLogScenarioImpl::readDispositionsBlock(UtlLineTokeniser& tokeniser)
{
    if (!racesRead_)
        return true;
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.size() != 3 || !raceIsKnown(tokens[1]) || !raceIsKnown(tokens[2]))
            return true;
        const std::int32_t a = raceByName(tokens[1]);
        const std::int32_t b = raceByName(tokens[2]);
        if (a == b)
            return true;
        if (tokens[0] == "allies")
            setMutualDisposition(a, b, Disposition::ALLY);
        else if (tokens[0] == "enemies")
            setMutualDisposition(a, b, Disposition::ENEMY);
        else if (tokens[0] == "party_member")
            setMutualDisposition(a, b, Disposition::PARTY_MEMBER);
        else if (tokens[0] == "ally_to")
            setDisposition(a, b, Disposition::ALLY);
        else if (tokens[0] == "enemy_to")
            setDisposition(a, b, Disposition::ENEMY);
        else
            return true;
    }
    return failed;
}

// The first content line must be "name" with a known race; it selects the race that the later
// lines act on. The other lines go to one reader each, and the first that fails ends the block
// with true.
bool VLLogScenarioImpl::readRaceBlock(UtlLineTokeniser& tokeniser)
{
    if (placesRead_)
        return true;
    bool opened = false;
    bool failed = false;
    RaceBlockState state;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& keyword = tokens[0];
        if (!state.named)
        {
            if (keyword != "name" || tokens.size() < 2 || !raceIsKnown(tokens[1]))
                return true;
            state.named = true;
            state.race = raceByName(tokens[1]);
            const VLLogRaceType type = raceTypeByName(tokens[1]);
            VLLogIRace& theRace = race(state.race);
            if (!theRace.hasProcess())
                theRace.setType(type);
            if (type == VLLogRaceType::PC)
                setLocalRace(state.race);
            reportInformation("Adding logical race to system");
            // Done at the name line, so that an ai_profile line further down is applied after the
            // reset and not wiped by it.
            if (type == VLLogRaceType::AI)
                theRace.resetAIProfile();
            continue;
        }
        // Starts as true so that an unknown keyword, which no branch below takes, fails the block.
        bool lineFailed = true;
        if (keyword == "camera")
            lineFailed = readCamera(tokeniser);
        else if (keyword == "actor")
            lineFailed = readActor(tokeniser, state.race);
        else if (keyword == "actor_ex" || keyword == "actorex")
            lineFailed = readActorEx(tokeniser, state.race);
        else if (keyword == "incoming_actor")
            lineFailed = readIncomingActor(tokeniser, state.race);
        else if (keyword == "ai_profile")
        {
            lineFailed = readAIProfile(tokeniser, state.race);
            state.hasAIProfile = state.hasAIProfile || !lineFailed;
        }
        else if (keyword == "amble_point")
            lineFailed = readAmblePoint(tokeniser, state.race);
        if (lineFailed)
            return true;
    }
    // An empty block has no closing error but names no race, so it fails here.
    if (failed || !state.named)
        return true;
    // Gives true, a failure, for an AI race without an ai_profile line. Race 0 is exempt.
    return state.race != 0 && race(state.race).type() == VLLogRaceType::AI && !state.hasAIProfile;
}

// Takes the camera lines and passes over the actor lines without parsing them, since
// readNetworkGame creates the wizards of these games. A line with some other keyword, "name"
// included, fails the block.
bool VLLogScenarioImpl::readNetworkRaceBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const string& keyword = tokeniser.tokens()[0];
        if (keyword == "camera")
        {
            if (readCamera(tokeniser))
                return true;
        }
        else if (keyword != "actor")
            return true;
    }
    return failed;
}

bool VLLogScenarioImpl::readCamera(UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    // "camera vl_zenith position 10 20" has 5 tokens, and "azimuth 90" after it makes 7.
    if ((tokens.size() != 5 && tokens.size() != 7) || tokens[1] != "vl_zenith" || tokens[2] != "position")
        return true;
    float x = 0.0f;
    float y = 0.0f;
    if (!vlLogScenarioFloat(tokeniser, tokens[3], x) || !vlLogScenarioFloat(tokeniser, tokens[4], y))
        return true;
    for (std::size_t i = 3; i < tokens.size(); ++i)
        if (tokens[i] == "azimuth")
        {
            // "azimuth" without a value after it.
            if (i + 1 == tokens.size())
                return true;
            float degrees = 0.0f;
            if (!vlLogScenarioFloat(tokeniser, tokens[i + 1], degrees))
                return true;
            // The file gives degrees and the angle class takes radians: 90 becomes about 1.5708.
            // The elevation is fixed and the third angle is zero.
            const MexEulerAngles angles(MexRadians(static_cast<float>(degrees * std::numbers::pi / 180.0)),
                                        MexRadians(zenithElevation), MexRadians(0.0f));
            VLLogCameras::instance().addCamera(VLLogCameras::VL_ZENITH,
                                               MexTransform3d(angles, MexPoint3d(x, y, 0.0f)));
            return false;
        }
    // Without an azimuth only the position is handed over, and no angles are set here.
    VLLogCameras::instance().addCamera(VLLogCameras::VL_ZENITH, MexPoint2d(x, y));
    return false;
}

bool VLLogScenarioImpl::readActor(UtlLineTokeniser& tokeniser, std::int32_t number)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const std::size_t n = tokens.size();
    // The base line "actor c position x y" has 5 tokens. One named option makes 7, both make 9,
    // and prevent_death after them makes 10. The race needs a process because the actor is created
    // in it.
    if ((n != 5 && n != 7 && n != 9 && n != 10) || tokens[2] != "position" || !race(number).hasProcess())
        return true;
    string portmanteau;
    string spellTactics;
    bool hasPortmanteau = false;
    bool hasSpellTactics = false;
    bool preventDeath = false;
    for (std::size_t i = 5; i < n; ++i)
    {
        const bool takesValue = tokens[i] == "portmanteau" || tokens[i] == "spell_tactics";
        // A name keyword that ends the line has no name.
        if (takesValue && i + 1 == n)
            return true;
        if (tokens[i] == "portmanteau")
        {
            portmanteau = tokens[i + 1];
            hasPortmanteau = true;
        }
        else if (tokens[i] == "spell_tactics")
        {
            spellTactics = tokens[i + 1];
            hasSpellTactics = true;
        }
        else if (tokens[i] == "prevent_death")
            preventDeath = true;
    }
    float x = 0.0f;
    float y = 0.0f;
    if (!isKnownClass(tokeniser, tokens[1]) || !vlLogScenarioFloat(tokeniser, tokens[3], x) ||
        !vlLogScenarioFloat(tokeniser, tokens[4], y))
        return true;
    // The line carries no height and no facing, so the actor starts at z = 0 with default angles.
    const MexTransform3d start(MexEulerAngles(), MexPoint3d(x, y, 0.0f));
    // The result is not looked at: a class that yields no actor does not fail the line.
    createActorAtStart(number, tokens[1], start, spellTactics, hasSpellTactics, portmanteau, hasPortmanteau,
                       preventDeath);
    return false;
}

bool VLLogScenarioImpl::readActorEx(UtlLineTokeniser& tokeniser, std::int32_t number)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() != 2 || !race(number).hasProcess())
        return true;
    // A copy, because the tokens change once the parser below reads on through the block.
    const string className = tokens[1];
    if (!isKnownClass(tokeniser, className))
        return true;
    MexTransform3d start;
    string portmanteau;
    string spellTactics;
    string instanceName;
    bool hasStart = false;
    bool hasPortmanteau = false;
    bool hasSpellTactics = false;
    bool hasInstanceName = false;
    bool preventDeath = false;
    {
        // The parser holds pointers to the variables above and fills them in parse(), so they must
        // be declared outside this scope. The has... flags tell an absent entry from an empty one.
        UtilityParser parser(tokeniser, false);
        parser.addTransform("start_transform", &start, &hasStart);
        parser.addString("portmanteau", &portmanteau, &hasPortmanteau);
        parser.addString("spell_tactics", &spellTactics, &hasSpellTactics);
        parser.addString("instance_name", &instanceName, &hasInstanceName);
        parser.addBool("prevent_death", &preventDeath, false);
        parser.parse();
    }
    // The position is the one entry the block cannot do without. The rest have usable defaults.
    if (!hasStart)
    {
        UtlTokeniserParser errors;
        errors.errorStream() << "start_transform" << " not specified";
        errors.reportError(tokeniser);
        return true;
    }
    if (!vlLogScenarioFiniteTransform(tokeniser, "the block's start_transform", start))
        return true;
    VLLogActor* pActor = createActorAtStart(number, className, start, spellTactics, hasSpellTactics, portmanteau,
                                            hasPortmanteau, preventDeath);
    // The actor may be null without the block failing, so it must be tested before it is named.
    if (pActor && hasInstanceName)
        pActor->setInstanceName(instanceName);
    return false;
}

// Reads an actor that enters through a portal. The block may hold several start_transform lines,
// each for a named portal, and the one for the portal in gameData_ places the actor.
bool VLLogScenarioImpl::readIncomingActor(UtlLineTokeniser& tokeniser, std::int32_t number)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (gameData_.gameType() != VLLogGameType::SINGLE_PLAYER_GAME || tokens.size() != 2 ||
        !race(number).hasProcess())
        return true;
    // A copy is needed: tokens refers to the tokeniser's current line, and parseNextLine below
    // replaces its contents.
    const string className = tokens[1];
    if (!isKnownClass(tokeniser, className))
        return true;
    tokeniser.parseNextLine();
    if (tokeniser.finished() || tokens.size() != 1 || tokens[0] != "{")
        return true;
    string portmanteau;
    string spellTactics;
    bool hasPortmanteau = false;
    bool hasSpellTactics = false;
    bool preventDeath = false;
    bool matched = false;
    MexTransform3d start;
    bool closed = false;
    while (!closed)
    {
        tokeniser.parseNextLine();
        if (tokeniser.finished())
            return true;
        const string& keyword = tokens[0];
        if (tokens.size() == 1 && keyword == "}")
            closed = true;
        else if (keyword == "portmanteau" && tokens.size() == 2)
        {
            portmanteau = tokens[1];
            hasPortmanteau = true;
        }
        else if (keyword == "spell_tactics" && tokens.size() == 2)
        {
            spellTactics = tokens[1];
            hasSpellTactics = true;
        }
        else if (keyword == "start_transform" && tokens.size() == 8 && tokens[1] == gameData_.entryPortalName())
        {
            // Indexed like the tokens, so elements 0 and 1 stay unused. Elements 2 to 4 are the
            // position and 5 to 7 the angles, taken as radians without the conversion that
            // readCamera makes.
            float values[8] = {};
            for (std::size_t i = 2; i < 8; ++i)
                if (!vlLogScenarioFloat(tokeniser, tokens[i], values[i]))
                    return true;
            start = MexTransform3d(
                MexEulerAngles(MexRadians(values[5]), MexRadians(values[6]), MexRadians(values[7])),
                MexPoint3d(values[2], values[3], values[4]));
            matched = true;
        }
        else if (keyword == "prevent_death")
            preventDeath = true;
    }
    // No line named the portal in use, so there is nowhere to put the actor and the block fails.
    if (!matched)
        return true;
    createActorAtStart(number, className, start, spellTactics, hasSpellTactics, portmanteau, hasPortmanteau,
                       preventDeath);
    return false;
}

// Hands the profile's name to the race. It must come after the block's name line, whose reset
// would otherwise undo it.
bool VLLogScenarioImpl::readAIProfile(UtlLineTokeniser& tokeniser, std::int32_t number)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() != 2)
        return true;
    race(number).setAIProfile(tokens[1]);
    return false;
}

bool VLLogScenarioImpl::readAmblePoint(UtlLineTokeniser& tokeniser, std::int32_t number)
{
    UtlTokeniserParser parser;
    MexPoint2d point;
    // The size is checked first, then the coordinate is parsed from token 1, just after the
    // keyword.
    if (tokeniser.tokens().size() < 2 || !parser.parse2dCoordinate(tokeniser, 1, point))
        return true;
    // The coordinate came from the parser and not through vlLogScenarioFloat, so it needs its own
    // range check.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
    {
        vlLogScenarioLineError(tokeniser, "the amble point lies beyond a float's range");
        return true;
    }
    race(number).addAmblePoint(point);
    return false;
}

// Builds a table from race number to the race it is displayed as. If a line maps race 2 to race 5,
// entry 2 becomes 5 and the others keep their own number. A later line for the same race replaces
// the earlier one.
bool VLLogScenarioImpl::readScannerOverridesBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        // On the first content line the table is filled with 0 to 8, so a race without a line maps
        // to itself and the assignment below has an element to write to.
        if (scannerOverrides_.empty())
            for (std::int32_t i = 0; i < nRaces; ++i)
                scannerOverrides_.push_back(i);
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.size() != 3 || tokens[1] != "display_as")
            return true;
        const VLPhysRace a = raceFromName(tokens[0]);
        const VLPhysRace b = raceFromName(tokens[2]);
        if (a >= N_RACES || b >= N_RACES)
            return true;
        scannerOverrides_[static_cast<std::size_t>(a)] = static_cast<std::int32_t>(b);
    }
    // A block with no lines never entered the loop, so the table is filled here.
    if (!failed && scannerOverrides_.empty())
        for (std::int32_t i = 0; i < nRaces; ++i)
            scannerOverrides_.push_back(i);
    return failed;
}

// A single lookup that follows no chain: with 2 shown as 5 and 5 shown as 1, race 2 still gives 5.
// A number outside the table, or one asked for while the table is empty, comes back unchanged.
std::int32_t VLLogScenarioImpl::scannerOverride(std::int32_t number) const
{
    if (number < 0 || static_cast<std::size_t>(number) >= scannerOverrides_.size())
        return number;
    return scannerOverrides_[static_cast<std::size_t>(number)];
}

// Shared by the three actor line readers, which check the class and the race's process first.
// Returns null when no actor was made.
VLLogActor* VLLogScenarioImpl::createActorAtStart(std::int32_t number, const string& className,
                                                  const MexTransform3d& start, const string& spellTactics,
                                                  bool hasSpellTactics, const string& portmanteau,
                                                  bool hasPortmanteau, bool preventDeath)
{
    // The kind the class is registered as decides between a creature and an artifact, so that a
    // class whose type line disagrees never gets the other kind's body.
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    VLLogProcess* pProcess = &raceProcess(number);
    VLLogActor* pActor = nullptr;
    // The wizard test comes first, as only wizards take a portmanteau or spell tactics. For
    // another class a portmanteau means no actor at all, while spell tactics are simply not used.
    if (parser.wizardObjectData(className))
        pActor = createStartingWizard(number, className, start, spellTactics, hasSpellTactics, portmanteau,
                                      hasPortmanteau);
    else if (hasPortmanteau)
        return nullptr;
    else if (parser.hasMobileClass(className))
    {
        const VLPhysStatisticsSource* pSource = statisticsSource(number, className);
        VLLogMobileActor* pMobile = nullptr;
        // A class without a statistics source is created with 0 hit points.
        VLLogActorMaker::createMobileActor(pProcess, className, start, pSource ? pSource->hitPoints() : 0,
                                           VLLogActor::CREATURE, &pMobile);
        pActor = pMobile;
    }
    else if (parser.hasImmobileClass(className))
    {
        const VLPhysStatisticsSource* pSource = statisticsSource(number, className);
        VLLogImmobileActor* pImmobile = nullptr;
        VLLogActorMaker::createImmobileActor(pProcess, className, start, pSource ? pSource->hitPoints() : 0,
                                             VLLogActor::ARTIFACT, &pImmobile);
        pActor = pImmobile;
    }
    // Reached with null when the class is of none of the three kinds or the creation gave nothing.
    if (!pActor)
        return nullptr;
    pActor->playStandAnimation();
    pActor->setDeathProtection(preventDeath);
    return pActor;
}

// Pops after every delete without a check, so it relies on a trap not removing itself from the
// list. If one did, the pop would drop the next trap undeleted.
void VLLogScenarioImpl::deleteTraps()
{
    while (!traps_.empty())
    {
        delete traps_.back();
        traps_.pop_back();
    }
}

void VLLogScenarioImpl::deletePlacesOfPower()
{
    // Each place leaves the list as it goes; its zone stays, without it.
    while (!placesOfPower_.empty())
    {
        VLLogPlaceOfPower* pPlace = placesOfPower_.back();
        // The zone outlives the place, so its pointer must be cleared before the delete. It is
        // left alone if the zone meanwhile points to another place.
        if (pPlace->hasZone() && pPlace->zone().placeOfPower() == pPlace)
            pPlace->zone().setPlaceOfPower(nullptr);
        delete pPlace;
        // Pops only a place that is still listed, since a blind pop would lose the next one
        // without deleting it.
        if (!placesOfPower_.empty() && placesOfPower_.back() == pPlace)
            placesOfPower_.pop_back();
    }
}
