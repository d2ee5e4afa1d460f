// The scenario file's world content blocks: models, entities and their instances files,
// milestones, sound catalogues, music channels, volumetric files, traps,
// strategic zones and avoidance areas.

#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/placeofpower.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/modelsetfile.hpp"
#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioreading.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "game/data/aiprofile.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/race.hpp"
#include "game/data/stringidtable.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "render/texmanager.hpp"
#include "render/texturesetmanager.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "terrain/levelingame.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/parser.hpp"
#include "utility/pooledstring.hpp"
#include "utility/textutilities.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/soundmanager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

// An instance at this height or below stands on the terrain.
constexpr float groundedHeight = -250.0f;

// The whole token as a finite number.
bool readFloat(const string& token, float& value)
{
    const char* pEnd = token.c_str() + token.size();
    // from_chars stops at the first character that is no part of the number, so "12.5m" ends short
    // of pEnd and is refused below. It ignores the locale, takes no leading "+", and accepts "inf"
    // and "nan", which is what the isfinite test is for.
    const auto [pStop, error] = std::from_chars(token.c_str(), pEnd, value);
    return error == std::errc() && pStop == pEnd && std::isfinite(value);
}

// A block of one token a line, after its "{": each goes to the check, which answers whether it
// takes the token. True when the block FAILED.
template <class Take>
bool readTokenList(UtlLineTokeniser& tokeniser, Take take)
{
    bool opened = false;
    bool failed = false;
    // A line with several tokens, or a token the check refuses, ends the block at once. Tokens
    // taken before it stay wherever the check has put them.
    while (vlLogNextBlockLine(tokeniser, opened, failed))
        if (tokeniser.tokens().size() != 1 || !take(tokeniser.tokens()[0]))
            return true;
    return failed;
}

// True in a game without a network session and on a session's host; false on a machine that has
// joined someone else's session. The instance code uses it to decide who makes the actors.
bool isOwningWorld()
{
    const NetNetwork& network = NetNetwork::instance();
    return !network.isSessionOpen() || network.isHost();
}

// May be null, so each user of the manager tests the pointer before using it.
RenTextureSetManager* textureSetManager()
{
    return RenTexManager::instance().pTextureSetManager();
}

void reportInformation(const std::string& text)
{
    utlReportInformation(text.c_str());
}
} // namespace

// Collects the mesh paths and texture groups first and acts on them after the whole block has been
// read. A failure anywhere in the block therefore leaves no model loaded and no group locked,
// though group names already read stay in textureGroups_ until clearContent.
bool VLLogScenarioImpl::readModelsBlock(UtlLineTokeniser& tokeniser)
{
    ctl_vector<SysPathName> paths;
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const string& first = tokeniser.tokens()[0];
        // A line that begins with the block's own keyword is passed over; any first word other
        // than these three fails the block.
        if (first == "meshes")
            failed = readMeshesBlock(tokeniser, paths);
        else if (first == "textures")
            failed = readTexturesBlock(tokeniser);
        else
            failed = first != "models";
        if (failed)
            return true;
    }
    if (failed)
        return true;
    // Comes before the models, so the unused texture sets are released before this level's models
    // are loaded.
    lockTextureGroups();
    for (const SysPathName& path : paths)
        loadPersistedModels(path);
    return false;
}

bool VLLogScenarioImpl::readMeshesBlock(UtlLineTokeniser& tokeniser, ctl_vector<SysPathName>& paths)
{
    bool opened = false;
    bool failed = false;
    // Takes the first token of each line and checks neither that the file exists nor that it is
    // new. A path given twice is loaded twice and listed twice, and clearContent then unloads it
    // twice.
    while (vlLogNextBlockLine(tokeniser, opened, failed))
        if (tokeniser.tokens()[0] != "meshes")
            paths.push_back(SysPathName(tokeniser.tokens()[0]));
    return failed;
}

bool VLLogScenarioImpl::readTexturesBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const string& group = tokeniser.tokens()[0];
        const RenTextureSetManager* pSets = textureSetManager();
        // A group the manager does not define is skipped without failing the block, and without a
        // manager no group is recorded at all.
        if (group != "textures" && pSets && pSets->isDefined(group))
        {
            reportInformation("Loading texture group " + std::string(group.c_str()) + " for this level.\n");
            textureGroups_.push_back(group);
        }
    }
    return failed;
}

void VLLogScenarioImpl::lockTextureGroups()
{
    RenTextureSetManager* pSets = textureSetManager();
    if (!pSets)
        return;
    // The locks are set before releaseUnused, so this level's groups already carry them when the
    // unused sets are dropped. clearContent mirrors this: it unlocks, then releases.
    for (const string& group : textureGroups_)
        pSets->setLocked(group, true);
    pSets->releaseUnused();
}

void VLLogScenarioImpl::loadPersistedModels(const SysPathName& path)
{
    reportInformation("Scenario is loading persisted file " + std::string(path.c_str()) + "\n");
    SysPathName modelSetFile;
    modelSetFileName(&modelSetFile, path);
    W4dEntityRepository::instance().load(modelSetFile, true);
    // Keeps the path as given, not the file name derived from it; clearContent derives that name
    // again to unload the same file. Since the facade also calls this method, paths loaded outside
    // the models block are unloaded there too.
    modelSetFiles_.push_back(path);
}

bool VLLogScenarioImpl::readEntitiesBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const Tokens& tokens = tokeniser.tokens();
        // A "define" line is checked for its three tokens and otherwise ignored. An "instances"
        // line has its file read on the spot, and a failure in that file fails this block.
        if (tokens[0] == "define")
            failed = tokens.size() != 3;
        else if (tokens[0] == "instances")
            failed = tokens.size() != 2 || readInstancesFile(SysPathName(tokens[1]));
        else
            failed = tokens[0] != "entities";
        if (failed)
            return true;
    }
    return failed;
}

// Each line is a model name, "position" with x, y and z, "orientation" with degrees, and
// optionally "attributes" with a race: 1 + 4 + 2 = 7 tokens, or 9 with the race. The entities made
// wait in instances_ until createInstances turns them into actors or scenery. True means failure;
// entities made before the bad line stay in the list.
bool VLLogScenarioImpl::readInstancesFile(const SysPathName& path)
{
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    const LevelInGame* pLevel = gameData_.level();
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    bool ok = true;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        // After the first bad line the rest of the file is still stepped through, but nothing more
        // is made from it.
        if (!ok)
            continue;
        const Tokens& tokens = tokeniser.tokens();
        const std::size_t n = tokens.size();
        ok = (n == 7 || n == 9) && pLevel;
        float x = 0.0f, y = 0.0f, z = 0.0f, degrees = 0.0f;
        bool hasPosition = false, hasOrientation = false;
        std::int32_t race = NO_RACE;
        // i jumps over a keyword together with its values, and a word that is no keyword is
        // stepped over singly. The bounds are tested before any value is read, so a keyword too
        // close to the end of the line fails instead of reading past the tokens.
        for (std::size_t i = 1; ok && i < n;)
        {
            if (tokens[i] == "position")
            {
                ok = i + 3 < n && readFloat(tokens[i + 1], x) && readFloat(tokens[i + 2], y) &&
                     readFloat(tokens[i + 3], z);
                hasPosition = true;
                i += 4;
            }
            else if (tokens[i] == "orientation")
            {
                ok = i + 1 < n && readFloat(tokens[i + 1], degrees);
                hasOrientation = true;
                i += 2;
            }
            else if (tokens[i] == "attributes")
            {
                // A code that names no race would index past the nine races.
                ok = i + 1 < n && (race = raceFromName(tokens[i + 1])) != N_RACES;
                i += 2;
            }
            else
                ++i;
        }
        // ok is tested first and can be true only when pLevel is set, so the level is not used
        // through a null pointer. The position must also lie inside the level.
        ok = ok && hasPosition && hasOrientation && pLevel->contains(x, y);
        if (!ok)
            continue;
        const string& model = tokens[0];
        // On a joined machine a model that has a class is left out, while plain scenery is still
        // made. The line has been checked by then, so a malformed one fails here just as it does
        // on the host.
        if (!isOwningWorld() && parser.hasClass(model))
            continue;

        W4dEntityRepository& repository = W4dEntityRepository::instance();
        CtlCountedPtr<W4dEntity> prototype;
        repository.ensureLoaded(model);
        repository.prototypeEntity(&prototype, model);
        if (!prototype.isSet())
        {
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::RECOVERABLE);
            errors.stream() << path.c_str() << " line " << tokeniser.lineNumber() << ": the model repository has no \""
                            << model << "\"" << std::endl;
            ok = false;
            continue;
        }
        // A height of -300 or exactly -250 becomes the terrain's height at x, y; -249 is kept as
        // given. The domain and the final transform below use the same x and y.
        if (z <= groundedHeight)
            z = pLevel->terrainHeight(x, y);
        auto* pEntity = new W4dEntity(*prototype, pLevel->domainAt(x, y), MexTransform3d());
        // createInstances finds the class by the entity's name, so the copy must carry the model
        // name from the file, whatever its prototype is called.
        if (std::string_view(pEntity->name().text().c_str()) != std::string_view(model))
            pEntity->name(model);
        // Degrees to radians: 90 becomes about 1.571. Only the first of the three angles is set,
        // so the file can turn an instance but not tilt it.
        const auto azimuth = static_cast<float>(degrees * 3.141592653589793 / 180.0);
        pEntity->globalTransform(MexTransform3d(MexEulerAngles(MexRadians(azimuth), MexRadians(0.0f), MexRadians(0.0f)),
                                                MexPoint3d(x, y, z)));
        // The owner field carries the race from here to createInstances, which reads it and sets
        // it back to 0.
        pEntity->ownerData(race);
        instances_.push_back(pEntity);
    }
    return !ok;
}

void VLLogScenarioImpl::createInstances()
{
    // Needs the races. Without them it returns with instances_ untouched, so a later call can
    // still make everything.
    if (!racesRead_ || races_.empty())
        return;
    entities_.clear();
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    for (W4dEntity* pEntity : instances_)
    {
        const std::int32_t race = pEntity->ownerData();
        // The field was only on loan to carry the race, so it is cleared before the entity is
        // handed to an actor or to the scenery.
        pEntity->ownerData(0);
        const string className(pEntity->name().text().c_str());
        // The parser is asked for object data only when it knows the class; a model without a
        // class ends up as scenery.
        const VLPhysObjectData* pData = parser.hasClass(className) ? parser.objectData(className) : nullptr;
        if (!pData)
        {
            addScenery(pEntity);
            continue;
        }
        if (!this->race(race).hasProcess())
        {
            // A race the scenario never gave a type has no process to hold the actor.
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::RECOVERABLE);
            errors.stream() << "An instance of \"" << className << "\" is of race " << race
                            << ", which the scenario does not play: it is not made" << std::endl;
            // No actor has taken the entity, so it is deleted here. Loading goes on with the next
            // instance.
            delete pEntity;
            continue;
        }
        VLLogProcess* pProcess = &raceProcess(race);
        const VLPhysStatisticsSource* pStatistics = statisticsSource(race, className);
        // Without a statistics source for this race and class, the actor is made with 0 hit
        // points.
        const std::int32_t hitPoints = pStatistics ? pStatistics->hitPoints() : 0;
        switch (pData->actorType())
        {
        case ARTIFACT:
            VLLogActorMaker::newImmobileActor(pProcess, pEntity, hitPoints, VLLogActor::ARTIFACT);
            break;
        case WIZARD:
            // The wizard's character comes from the cast.
            if (pCastOfCharacters_)
            {
                // This is a reference to the cast's character, not a copy, and the wizard is made
                // with its address. If the wizard is of the local race, the same object becomes
                // the player's character; localRaceSet_ is tested first so that a local race not
                // yet chosen matches nothing.
                VLLogCharacterData& character = characterData(race, className);
                VLLogActorMaker::newWizard(pProcess, pEntity, &character);
                if (localRaceSet_ && race == localRace_)
                    setPlayerCharacter(character);
            }
            break;
        case CREATURE:
            VLLogActorMaker::newMobileActor(pProcess, pEntity, hitPoints, VLLogActor::CREATURE);
            break;
        }
    }
    // Emptied so that a second call does not make the same entities again.
    instances_.clear();
    if (!isOwningWorld())
        return;
    // A separate pass after the loop above, because a race's creatures may stand before its wizard
    // in the file. Race 0 is left out, and an actor that already has a master keeps it. A joined
    // machine has returned before this point.
    for (std::int32_t number = 1; number < static_cast<std::int32_t>(races_.size()); ++number)
    {
        if (!raceHasController(number) || !raceController(number).hasWizard())
            continue;
        // The cast is unchecked: it relies on a controller's wizard being a VLLogWizard.
        auto* pWizard = static_cast<VLLogWizard*>(raceController(number).wizard());
        for (VLLogActor* pActor : raceActors(number))
            if (!pActor->hasMasterWizard())
                pActor->setMasterWizard(pWizard);
    }
}

void VLLogScenarioImpl::destroyGooeyBlobs()
{
    for (std::int32_t number = 1; number <= 8 && number < static_cast<std::int32_t>(races_.size()); ++number)
    {
        // Each actor leaves the race's list as it goes.
        const ctl_pvector<VLLogActor>& blobs = races_[static_cast<std::size_t>(number)]->gooeyBlobs();
        // blobs refers to the race's live list, and the loop ends only because each destructor
        // takes its blob out of it. Asking for the last one afresh each time avoids holding an
        // iterator into a list that shrinks.
        while (!blobs.empty())
            delete blobs.back();
    }
}

void VLLogScenarioImpl::addScenery(W4dEntity* pEntity)
{
    entities_.push_back(pEntity);
    registerEntityDomains(*pEntity);
    pEntity->meshInstanceFlag(true, 1);
    // createInstances comes here in file order, and a joined machine lacks only the models with a
    // class, so host and joined machines reading the same file ask for scenery ids in the same
    // order. Making scenery in another order on one side would break that match.
    VLPhysEntityIdRegistry::instance().assignScenarioObjectId(*pEntity);
}

bool VLLogScenarioImpl::readMilestoneBlock(UtlLineTokeniser& tokeniser)
{
    string identifier;
    string description;
    std::int32_t experience = 0;
    UtilityParser parser(tokeniser, false);
    parser.addRequiredString("identifier", &identifier);
    parser.addRequiredString("description", &description);
    parser.addRequiredInt("experience_points_for_completion", &experience);
    parser.parse();
    const VLPhysStringIdTable& strings = VLPhysStringIdTable::instance();
    // The description in the file is a key into the string table, and the milestone keeps the
    // number found for it. A missing field or an unknown key fails the block.
    if (!parser.allRequiredFound() || !strings.contains(description))
        return true;
    // Without a score sheet the block is still checked in full, but no milestone is made.
    if (pScoreSheet_)
        pScoreSheet_->addMilestone(
            new VLLogScenarioMilestone(identifier, static_cast<std::uint32_t>(strings.id(description)), experience));
    return false;
}

bool VLLogScenarioImpl::readSoundCataloguesBlock(UtlLineTokeniser& tokeniser)
{
    return readTokenList(tokeniser, [this](const string& token) {
        const SysPathName path(token);
        // The file has to exist on disk only when no meta file is in use. The list is not cleared
        // first, unlike the music channels and volumetric files below, so a second block adds to
        // it.
        if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
            return false;
        soundCatalogues_.push_back(path);
        return true;
    });
}

bool VLLogScenarioImpl::readMusicChannelsBlock(UtlLineTokeniser& tokeniser)
{
    musicChannels_.clear();
    return readTokenList(tokeniser, [this](const string& token) {
        // A name that is no identifier, or that the block has already given, fails the block;
        // duplicates are not silently merged.
        if (!utlIsIdentifier(token) ||
            std::find(musicChannels_.begin(), musicChannels_.end(), token) != musicChannels_.end())
            return false;
        musicChannels_.push_back(token);
        return true;
    });
}

bool VLLogScenarioImpl::readVolumetricFilesBlock(UtlLineTokeniser& tokeniser)
{
    volumetricFiles_.clear();
    return readTokenList(tokeniser, [this](const string& token) {
        const SysPathName path(token);
        // SysPathName's == ignores case.
        if (!path.existsAsFile() || std::find(volumetricFiles_.begin(), volumetricFiles_.end(), path) !=
                                        volumetricFiles_.end())
            return false;
        volumetricFiles_.push_back(path);
        return true;
    });
}

void VLLogScenarioImpl::registerSoundCatalogues()
{
    // Without a sound manager nothing is read, but the paths stay listed, so a later call can
    // still register them.
    if (!W4dSoundManager::exists())
        return;
    for (const SysPathName& path : soundCatalogues_)
        W4dSoundManager::instance().readDefinitions(path);
}

void VLLogScenarioImpl::unregisterSoundCatalogues()
{
    // The paths must still be listed at this point, as they are what the manager unloads by. The
    // list is emptied even when there is no sound manager.
    if (W4dSoundManager::exists())
        for (const SysPathName& path : soundCatalogues_)
            W4dSoundManager::instance().unloadDefinitions(path);
    soundCatalogues_.clear();
}

void VLLogScenarioImpl::clearContent()
{
    // Undoes lockTextureGroups. The locks must come off before releaseUnused, or this level's
    // groups would still be locked when the unused sets are dropped.
    if (RenTextureSetManager* pSets = textureSetManager())
    {
        for (const string& group : textureGroups_)
            pSets->setLocked(group, false);
        pSets->releaseUnused();
    }
    textureGroups_.clear();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    for (const SysPathName& path : modelSetFiles_)
    {
        SysPathName modelSetFile;
        modelSetFileName(&modelSetFile, path);
        repository.unload(modelSetFile);
    }
    modelSetFiles_.clear();
    unregisterSoundCatalogues();
    volumetricFiles_.clear();
    // The scenery went with the level's domains.
    entities_.clear();
    instances_.clear();
}

bool VLLogScenarioImpl::readTrapsBlock(UtlLineTokeniser& tokeniser)
{
    // Seeded before the first trap is read, so random draws made while reading start from the
    // game's seed.
    VLLogTrap::seedRandom(gameData_.randomSeed());
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        VLLogTrap* pTrap = nullptr;
        // VLLogTrap::read answers true on success, the reverse of the block readers in this class.
        // A wrong keyword or a failed trap ends the block; traps already added stay.
        if (tokeniser.tokens()[0] != VLLogTrap::blockKeyword() || !VLLogTrap::read(pTrap, tokeniser))
            return true;
        addTrap(pTrap);
    }
    return failed;
}

void VLLogScenarioImpl::addTrap(VLLogTrap* pTrap)
{
    traps_.push_back(pTrap);
}

void VLLogScenarioImpl::addPlaceOfPower(VLLogPlaceOfPower* pPlace)
{
    placesOfPower_.push_back(pPlace);
}

void VLLogScenarioImpl::removePlaceOfPower(VLLogPlaceOfPower* pPlace)
{
    const auto found = std::find(placesOfPower_.begin(), placesOfPower_.end(), pPlace);
    if (found != placesOfPower_.end())
        placesOfPower_.erase(found);
}

VLLogPlaceOfPower* VLLogScenarioImpl::placeOfPowerById(std::uint32_t id) const
{
    // The lower bound is tested first because the ids are unsigned: subtracting from a smaller id
    // would wrap round to a huge index. With the first id at 7000 and 3 places, 7002 gives index
    // 2, while 6999 and 7003 give null.
    if (id < VLLogPlaceOfPower::firstWorldId || id - VLLogPlaceOfPower::firstWorldId >= placesOfPower_.size())
        return nullptr;
    return placesOfPower_[id - VLLogPlaceOfPower::firstWorldId];
}

void VLLogScenarioImpl::registerPlaceOfPower(VLLogPlaceOfPower* pPlace, std::uint32_t counter)
{
    pPlace->setWorldId(VLLogPlaceOfPower::firstWorldId + counter);
    // A place without a zone has its id by now and needs nothing more.
    if (!pPlace->hasZone())
        return;
    VLLogIStrategicZone& zone = pPlace->zone();
    for (std::int32_t number = 0; number < 9 && number < static_cast<std::int32_t>(races_.size()); ++number)
    {
        const VLLogIRace& entry = race(number);
        // The zone is switched off for a race without a controller and for a computer race whose
        // AI profile is missing or does not use these places. Other races with a controller keep
        // it active. The race type is read only when there is a controller to ask.
        const bool computer = entry.hasController() && entry.controller().raceType() == VLLogRaceType::AI;
        if (!entry.hasController() || (computer && !(entry.aiProfile() && entry.aiProfile()->usesPops())))
            zone.setInactiveFor(number, true);
    }
    // Added after the loop, so the manager receives the zone with its inactive races already
    // marked.
    pZonesManager_->addZone(&zone);
}

bool VLLogScenarioImpl::handOverPlaceOfPower(const VLLogActor& occupier, VLLogActor& newcomer) const
{
    // Only the first place the occupier holds is offered, and its answer is returned even when it
    // refuses the newcomer. False also when the occupier holds no place.
    for (VLLogPlaceOfPower* pPlace : placesOfPower_)
        if (pPlace->isOccupiedBy(occupier))
            return pPlace->offerTo(newcomer);
    return false;
}

bool VLLogScenarioImpl::readPlacesBlock(UtlLineTokeniser& tokeniser)
{
    // Ids go on from the places registered before: a second block keeps every id its own.
    auto counter = static_cast<std::uint32_t>(placesOfPower_.size());
    // The counter moves on only for a place that was really made, so a null result leaves no gap
    // in the ids.
    auto take = [&](VLLogPlaceOfPower* pPlace) {
        if (pPlace)
            registerPlaceOfPower(pPlace, counter++);
    };
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        const string& first = tokeniser.tokens()[0];
        bool refused = false;
        // Lines that begin with any other word are passed over. readRandomGroup reports failure
        // through refused, and the places it returns are registered before that flag is looked at.
        if (first == "place_of_power")
        {
            const std::optional<VLLogPlaceOfPowerLine> placeLine = VLLogPlaceOfPower::readPlaceLine(tokeniser);
            refused = !placeLine;
            if (placeLine)
                take(VLLogPlaceOfPower::createFromLine(*placeLine));
        }
        else if (first == "random_group")
            for (VLLogPlaceOfPower* pPlace : VLLogPlaceOfPower::readRandomGroup(tokeniser, gameData_, refused))
                take(pPlace);
        if (refused)
        {
            // Set on the failing way out as well as on the normal one, so the flag says that the
            // block was gone through, not that it succeeded.
            placesRead_ = true;
            return true;
        }
    }
    placesRead_ = true;
    return failed;
}

VLLogTrap* VLLogScenarioImpl::trapByName(std::string_view name) const
{
    for (VLLogTrap* pTrap : traps_)
        if (std::string_view(pTrap->name()) == name)
            return pTrap;
    return nullptr;
}

bool VLLogScenarioImpl::readPortalsBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
    {
        std::unique_ptr<VLLogEntryExitPortal> portal;
        // A portal line needs the navigation space, so that must exist before this block is read;
        // without it the first portal line fails. The pointer is tested before create, which is
        // handed the object itself.
        if (tokeniser.tokens()[0] != VLLogEntryExitPortal::keyword() || !pNavigation_ ||
            !VLLogEntryExitPortal::create(&portal, tokeniser, *pNavigation_))
            return true;
        // The unique_ptr owns the portal until it is known to be good; from here the list holds
        // it, and deleteEntryExitPortals deletes it.
        addEntryExitPortal(portal.release());
    }
    return failed;
}

void VLLogScenarioImpl::addEntryExitPortal(VLLogEntryExitPortal* pPortal)
{
    entryExitPortals_.push_back(pPortal);
}

bool VLLogScenarioImpl::hasEntryExitPortal(std::string_view name) const
{
    return std::any_of(entryExitPortals_.begin(), entryExitPortals_.end(),
                       [name](const VLLogEntryExitPortal* pPortal) { return std::string_view(pPortal->name()) == name; });
}

VLLogEntryExitPortal& VLLogScenarioImpl::entryExitPortal(std::string_view name) const
{
    // The first * gives the stored pointer and the second the portal. The result is not compared
    // with the end of the list, so the name must be one that hasEntryExitPortal confirms.
    return **std::find_if(entryExitPortals_.begin(), entryExitPortals_.end(), [name](const VLLogEntryExitPortal* pPortal) {
        return std::string_view(pPortal->name()) == name;
    });
}

void VLLogScenarioImpl::deleteEntryExitPortals()
{
    while (!entryExitPortals_.empty())
    {
        delete entryExitPortals_.back();
        // This loop takes each entry out itself, where destroyGooeyBlobs leaves that to the
        // destructors.
        entryExitPortals_.pop_back();
    }
}

namespace
{
void warnShortLine(const UtlLineTokeniser& tokeniser, std::string_view what)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": \"" << tokeniser.tokens()[0]
                    << "\" " << what << std::endl;
}

// Each race name after the first "not_used_by" that the scenario knows goes to take; an unknown one
// is reported as a recoverable error and makes the answer false, the others are still taken.
template <class Take>
bool readNotUsedBy(const UtlLineTokeniser& tokeniser, const VLLogScenarioImpl& scenario, Take take)
{
    const Tokens& tokens = tokeniser.tokens();
    const auto first = std::find(tokens.begin(), tokens.end(), string("not_used_by"));
    if (first == tokens.end())
        return true;
    bool known = true;
    // Everything after the keyword is read as a race name, so not_used_by must come last: a "name"
    // placed behind it would be reported as no race. If the second of three names is unknown, the
    // first and third are still taken and the answer is false.
    for (auto it = first + 1; it != tokens.end(); ++it)
        if (scenario.raceIsKnown(*it))
            take(scenario.raceByName(*it));
        else
        {
            vlLogScenarioLineError(tokeniser, "\"" + std::string(it->c_str()) + "\" after not_used_by is no race");
            known = false;
        }
    return known;
}
} // namespace

bool vlLogPositionalValue(const UtlLineTokeniser& tokeniser, std::size_t index, float fallback, float& value)
{
    const Tokens& tokens = tokeniser.tokens();
    // The fallback is only for a line that ends before this index. A token that is there but is no
    // number is not replaced by the fallback; the failure is passed on. A short line gets a
    // warning and counts as success.
    if (index < tokens.size())
        return vlLogScenarioFloat(tokeniser, tokens[index], value);
    warnShortLine(tokeniser, "line is short: value " + std::to_string(index) + " takes " + std::to_string(fallback));
    value = fallback;
    return true;
}

string vlLogPositionalName(const UtlLineTokeniser& tokeniser, std::string_view prefix, double x, double y)
{
    const Tokens& tokens = tokeniser.tokens();
    const auto found = std::find(tokens.begin(), tokens.end(), string("name"));
    // The word after the first "name" wins, and a line that ends with "name" gets a warning and a
    // made-up name.
    if (found != tokens.end() && found + 1 != tokens.end())
        return *(found + 1);
    if (found != tokens.end())
        warnShortLine(tokeniser, "line ends with \"name\": the name is made from the centre");
    char text[96];
    // %.3g keeps three significant digits: prefix "zone " with 120.4 and 80 gives "zone (120,80)",
    // and 1234 is written 1.23e+03, so close centres can share a name. The prefix is printed by
    // its length because a string_view need not end in a null, and snprintf cuts off what does not
    // fit.
    std::snprintf(text, sizeof text, "%.*s(%.3g,%.3g)", static_cast<int>(prefix.size()), prefix.data(), x, y);
    return string(text);
}

bool VLLogScenarioImpl::readAvoidanceAreasBlock(UtlLineTokeniser& tokeniser)
{
    bool opened = false;
    bool failed = false;
    // Lines with another first word are ignored; the first area that fails ends the block.
    while (vlLogNextBlockLine(tokeniser, opened, failed))
        if (tokeniser.tokens()[0] == "avoidance_area" && readAvoidanceArea(tokeniser))
            return true;
    return failed;
}

bool VLLogScenarioImpl::readAvoidanceArea(UtlLineTokeniser& tokeniser)
{
    float x = 0.0f, y = 0.0f, radius = 0.0f, height = 0.0f, weight = 0.0f;
    // Values are found by position alone: x and y at 2 and 3, radius at 5, height at 7, weight at
    // 9. The words between them are not checked. A line that ends after the radius gets height 20
    // and weight 1, with a warning for each. The optional name and not_used_by must follow the
    // numbers, since a word in a value's place fails the line.
    if (!vlLogPositionalValue(tokeniser, 2, 100.0f, x) || !vlLogPositionalValue(tokeniser, 3, 100.0f, y) ||
        !vlLogPositionalValue(tokeniser, 5, 5.0f, radius) || !vlLogPositionalValue(tokeniser, 7, 20.0f, height) ||
        !vlLogPositionalValue(tokeniser, 9, 1.0f, weight))
        return true;
    const string name = vlLogPositionalName(tokeniser, "avoidance_area", x, y);
    auto* pRaces = new VLLogAvoidanceAreaI::Races;
    const bool known = readNotUsedBy(tokeniser, *this, [pRaces](std::int32_t race) { pRaces->push_back(race); });
    // The area is added before the answer is given, so an unknown race name fails the block yet
    // leaves the area in the manager, with the races that were known.
    pAvoidanceAreaManager_->add(new VLLogAvoidanceAreaI(name, MexPoint2d(x, y), radius, height, weight, pRaces));
    return !known;
}

bool VLLogScenarioImpl::readZonesBlock(UtlLineTokeniser& tokeniser)
{
    // As with the traps, the seed is set before any zone is read.
    VLLogIStrategicZone::seedRandom(gameData_.randomSeed());
    bool opened = false;
    bool failed = false;
    while (vlLogNextBlockLine(tokeniser, opened, failed))
        if (tokeniser.tokens()[0] == "round_zone" && readRoundZone(tokeniser))
            return true;
    return failed;
}

bool VLLogScenarioImpl::readRoundZone(UtlLineTokeniser& tokeniser)
{
    float x = 0.0f, y = 0.0f, radius = 0.0f, strength = 0.0f;
    // The same layout as an avoidance area, but with the strength at 7 (200 when the line is too
    // short) and no further value.
    if (!vlLogPositionalValue(tokeniser, 2, 100.0f, x) || !vlLogPositionalValue(tokeniser, 3, 100.0f, y) ||
        !vlLogPositionalValue(tokeniser, 5, 5.0f, radius) || !vlLogPositionalValue(tokeniser, 7, 200.0f, strength))
        return true;
    const string name = vlLogPositionalName(tokeniser, "zone ", x, y);
    auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(x, y), radius, strength, name);
    const bool known =
        readNotUsedBy(tokeniser, *this, [pZone](std::int32_t race) { pZone->setInactiveFor(race, true); });
    // The zone is handed over after its inactive races are marked, and also when one of the names
    // was unknown; the answer then still fails the block.
    pZonesManager_->addZone(pZone);
    return !known;
}
