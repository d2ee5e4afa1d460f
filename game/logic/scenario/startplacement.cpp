// Where a quick battle's wizards start, how they are made, and the characters the scenario makes
// and finds in the cast.

#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/basicrandom.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "terrain/levelingame.hpp"
#include "world/entity.hpp"
#include "utility/textutilities.hpp"

namespace
{
// The share of each of the level's lengths kept free at both ends.
constexpr double placementMargin = 0.15;
// The bound on random tries before findPlacement settles for the least crowded spot found, or for
// the centre when no try gave a usable one.
constexpr int placementTries = 150;
constexpr float placementNeighbourhood = 35.0f;
// Must exceed any real actor count, so that the first usable position becomes the best one
// whatever its count is.
constexpr std::size_t noBestCount = 100000;

// One generator for the callers that bring none of their own. It is built at the first call and
// keeps its state, so successive placements continue one sequence instead of repeating the same
// positions.
MexBasicRandom& placementRandom()
{
    static MexBasicRandom random;
    return random;
}

// Divides as doubles; an integer division would throw the fraction away and pin nearly every draw
// to 0.
double randomFraction(MexBasicRandom& random)
{
    return static_cast<double>(random.next()) / static_cast<double>(MexBasicRandom::range());
}

const char* const multiplayerAIWizard = "multiplayer_ai_wizard";

// The wizard of the character in the race's process at the start; null when the maker made none
// here.
VLLogActor* makeStartingWizard(std::int32_t number, VLLogCharacterData& character, const MexTransform3d& start)
{
    VLLogWizard* pWizard = nullptr;
    // The character is passed by address along with the start, and the wizard comes back through
    // the last argument. That is why pWizard starts as null.
    VLLogActorMaker::createWizard(&VLLogScenarioImpl::instance().raceProcess(number), character.label().className,
                                  start, &character, &pWizard);
    return pWizard;
}

// The cast is unchecked: the pointer must be non-null and really a VLLogWizard. This holds for
// what makeStartingWizard returns, once the caller has tested it for null.
void setInitialAIState(VLLogActor* pWizard, const string& state)
{
    static_cast<VLLogWizard*>(pWizard)->setInitialAIState(state);
}

// The transform is not used. The wizard was already created with its start in makeStartingWizard,
// so only the wizard's own placing step is left to run.
void placeAtStart(VLLogActor* pWizard, const MexTransform3d&)
{
    static_cast<VLLogWizard*>(pWizard)->placeAtStart();
}

// A wizard that died before re-enters with mana sprites, picked up at once.
void scatterStartingManaSprites(VLLogActor* pWizard)
{
    VLLogWizard::giveStartingManaSprites(*static_cast<VLLogWizard*>(pWizard), false);
}

} // namespace

// Draws from the shared generator. Callers that need a repeatable result pass their own to the
// other overload.
MexPoint3d VLLogScenarioImpl::findPlacement(std::int32_t number, const string& className) const
{
    return findPlacement(number, className, placementRandom());
}

// With a length of 200 the box runs from 0.15 * 200 = 30 to 0.85 * 200 = 170. Without a level both
// lengths are 0 and the box shrinks to the origin.
VLLogScenarioImpl::PlacementBox VLLogScenarioImpl::placementBox() const
{
    const LevelInGame* pLevel = gameData_.level();
    const double xLength = pLevel ? pLevel->xLength() : 0.0;
    const double yLength = pLevel ? pLevel->yLength() : 0.0;
    return {placementMargin * xLength, (1.0 - placementMargin) * xLength, placementMargin * yLength,
            (1.0 - placementMargin) * yLength};
}

// The borders count as inside, and the height is ignored.
bool VLLogScenarioImpl::PlacementBox::contains(const MexPoint3d& point) const
{
    return point.x() >= xMin && point.x() <= xMax && point.y() >= yMin && point.y() <= yMax;
}

// Tries random points in the box and returns the first free position with no non-hostile actor
// within the neighbourhood. Failing that, it returns the candidate with the fewest such actors,
// and failing that, the answer for the centre of the box. The caller gets no sign of which of the
// three it was.
MexPoint3d VLLogScenarioImpl::findPlacement(std::int32_t number, const string& className,
                                            MexBasicRandom& random) const
{
    const PlacementBox box = placementBox();
    const double xMin = box.xMin;
    const double xMax = box.xMax;
    const double yMin = box.yMin;
    const double yMax = box.yMax;

    bool hasBest = false;
    MexPoint3d best;
    std::size_t bestCount = noBestCount;
    for (int attempt = 0; attempt < placementTries; ++attempt)
    {
        // y is drawn before x. Swapping the two lines would give other positions from the same
        // generator state.
        const double y = yMin + (yMax - yMin) * randomFraction(random);
        const double x = xMin + (xMax - xMin) * randomFraction(random);
        MexPoint3d free;
        // The free position may differ from the point asked for, so it is tested against the box
        // again; otherwise a wizard could start in the margin at the level's edge.
        if (!VLLogActorMaker::findFreePosition(className, MexPoint2d(static_cast<float>(x), static_cast<float>(y)),
                                               &free) ||
            !box.contains(free))
            continue;
        const std::size_t count = VLLogAIHelper::nonHostileActorsNear(number, free, placementNeighbourhood).size();
        if (count == 0)
            return free;
        // The strict comparison keeps the earliest of equals: with counts 3, 1, 1 the second
        // candidate wins and the third changes nothing.
        if (count < bestCount)
        {
            bestCount = count;
            best = free;
            hasBest = true;
        }
    }
    if (hasBest)
        return best;
    // Kept unchecked: the centre's answer, whatever it is.
    MexPoint3d centre(0.0f, 0.0f, 0.0f);
    // Asks at the midpoint of the box, for example (30 + 170) / 2 = 100. The result of the call is
    // not tested, and centre begins as the origin so that it has a defined value in any case.
    VLLogActorMaker::findFreePosition(
        className, MexPoint2d(static_cast<float>((xMin + xMax) / 2.0), static_cast<float>((yMin + yMax) / 2.0)),
        &centre);
    return centre;
}

// Places the race's wizard and makes its character from the quick battle settings when the cast
// lacks it. Without a cast or a race name no wizard is made, but startRaceWizard still runs with
// null, because it also sees to it that there is a camera.
void VLLogScenarioImpl::createQuickBattleWizard(std::int32_t number, VLLogRaceType type)
{
    const string& className = gameData_.raceWizardClass(number);
    const MexPoint3d position = findPlacement(number, className);
    const MexTransform3d start(MexEulerAngles(), position);
    VLLogActor* pWizard = nullptr;
    if (pCastOfCharacters_ && raceHasName(number))
    {
        VLLogCharacterData& character =
            ensureQuickBattleCharacter(raceName(number), className, *pCastOfCharacters_, gameData_);
        pWizard = makeStartingWizard(number, character, start);
    }
    startRaceWizard(pWizard, type == VLLogRaceType::PC, start);
}

// Differs from createQuickBattleWizard in three ways: it can refuse a race without lives, a new
// character gets the named AI portmanteau instead of the quick battle settings, and a wizard that
// died before gets mana sprites.
void VLLogScenarioImpl::createRaceWizard(std::int32_t number)
{
    // Lives matter only while winConditions_ is not 1. With it at 1, a race with 0 lives still
    // gets a wizard.
    if (gameData_.winConditions_ != 1 && gameData_.lives(number) <= 0)
        return;
    const string& className = gameData_.raceWizardClass(number);
    const MexPoint3d position = findPlacement(number, className);
    const MexTransform3d start(MexEulerAngles(), position);
    VLLogActor* pWizard = nullptr;
    if (pCastOfCharacters_ && raceHasName(number))
    {
        VLLogCharacterData& character = characterDataWithPortmanteau(raceName(number), className, multiplayerAIWizard);
        pWizard = makeStartingWizard(number, character, start);
    }
    const bool isPC = race(number).type() == VLLogRaceType::PC;
    startRaceWizard(pWizard, isPC, start);
    // Comes after startRaceWizard, so a player's wizard has been through placeAtStart before its
    // sprites are given.
    if (pWizard && gameData_.wizardDied(number))
        scatterStartingManaSprites(pWizard);
}

// Gives a computer wizard its first AI state or puts a player's wizard at its start, and makes
// sure a camera exists afterwards. pWizard may be null, in which case only the camera part runs.
void VLLogScenarioImpl::startRaceWizard(VLLogActor* pWizard, bool isPC, const MexTransform3d& start)
{
    VLLogCameras& cameras = VLLogCameras::instance();
    if (pWizard)
    {
        if (!isPC)
            setInitialAIState(pWizard, string("quickbattle_default"));
        else
        {
            // The camera is added before placeAtStart and looks at where the wizard's entity
            // really is, which need not equal the requested start.
            if (cameras.nCameras() == 0)
                cameras.addCamera(VLLogCameras::VL_ZENITH, MexPoint2d(pWizard->pEntity()->globalTransform().position().x(),
                                                     pWizard->pEntity()->globalTransform().position().y()));
            placeAtStart(pWizard, start);
        }
    }
    // Reached without a camera when there is no wizard or the wizard is a computer's. The view
    // then falls back to the start position. A camera that already exists is left where it is.
    if (cameras.nCameras() == 0)
    {
        const MexPoint3d& position = start.position();
        cameras.addCamera(VLLogCameras::VL_ZENITH, MexPoint2d(position.x(), position.y()));
        cameras.currentMotionControl().moveTo(position);
    }
}

// Settings and portmanteau are applied only when the character is created. One already in the cast
// keeps what it has and is merely put on stage.
VLLogCharacterData& VLLogScenarioImpl::ensureQuickBattleCharacter(const string& raceName, const string& className,
                                                                 VLLogCastOfCharacters& cast,
                                                                 const VLLogGameData& gameData)
{
    const VLLogCharacterLabel label(raceName, className);
    if (!cast.contains(label))
    {
        utlReportInformation(("Creating character data for " + std::string(raceName) + " " + std::string(className))
                                 .c_str());
        auto* pCharacter = new VLLogCharacterData(label);
        // The settings go first because the portmanteau is made with this character as an argument
        // and should meet its final values.
        applyQuickBattleSettings(*pCharacter, gameData);
        // release() ends the smart pointer's ownership, so from here on the character's raw
        // pointer is the one that counts.
        pCharacter->setPortmanteau(createStartingPortmanteau(className, gameData, true, *pCharacter).release());
        cast.add(pCharacter);
    }
    return onStage(cast, label);
}

// The reference is taken before putOnStage and returned after it, so the cast must not move the
// record when its stage state changes. The label must already be in the cast; the callers add it
// first.
VLLogCharacterData& VLLogScenarioImpl::onStage(VLLogCastOfCharacters& cast, const VLLogCharacterLabel& label)
{
    VLLogCharacterData& character = cast.find(label);
    if (!character.isOnStage())
        cast.putOnStage(label);
    return character;
}

// Needs a cast, since the pointer is dereferenced untested; createStartingWizard checks it
// beforehand. A missing character is added with nothing but its label.
VLLogCharacterData& VLLogScenarioImpl::characterData(const string& raceName, const string& className)
{
    VLLogCastOfCharacters& cast = *pCastOfCharacters_;
    const VLLogCharacterLabel label(raceName, className);
    if (!cast.contains(label))
        cast.add(new VLLogCharacterData(label));
    return onStage(cast, label);
}

// The portmanteau name is used only for a character created here. For one already in the cast the
// argument has no effect.
VLLogCharacterData& VLLogScenarioImpl::characterDataWithPortmanteau(const string& raceName, const string& className,
                                                                   const string& portmanteauName)
{
    VLLogCastOfCharacters& cast = *pCastOfCharacters_;
    const VLLogCharacterLabel label(raceName, className);
    if (!cast.contains(label))
    {
        utlReportInformation(("Creating character data for " + std::string(raceName) + " " + std::string(className))
                                 .c_str());
        cast.add(new VLLogCharacterData(label, portmanteauName));
    }
    return onStage(cast, label);
}

VLLogCharacterData& VLLogScenarioImpl::characterData(std::int32_t number, const string& className)
{
    return characterData(logicalName(number), className);
}

VLLogCharacterData& VLLogScenarioImpl::characterDataWithPortmanteau(std::int32_t number, const string& className,
                                                                   const string& portmanteauName)
{
    return characterDataWithPortmanteau(logicalName(number), className, portmanteauName);
}

// Turns a race without a name into an empty name instead of asking for one it lacks. Nameless
// races with the same class are therefore looked up under the same label.
string VLLogScenarioImpl::logicalName(std::int32_t number) const
{
    return raceHasName(number) ? raceName(number) : string();
}

// Either experience points or direct limits shape the character, never both. The talismans count
// in both cases as one sum: 2 law, 1 neutral and 3 chaos give 6.
void VLLogScenarioImpl::applyQuickBattleSettings(VLLogCharacterData& character, const VLLogGameData& gameData)
{
    const auto talismans = static_cast<std::int32_t>(gameData.noOfLawTalisman_ + gameData.noOfNeutralTalisman_ +
                                                     gameData.noOfChaosTalisman_);
    if (gameData.statisticsAndTalisman_ != 0)
    {
        character.experiencePot().setPoints(static_cast<std::int32_t>(gameData.experiencePoints_));
        character.setTalismanCount(talismans);
        // Must follow the two setters above, so that the upgrades are worked out on a character
        // that already has its points and talismans.
        VLLogScenario::applyStartingUpgrades(character);
    }
    else
    {
        character.setControlLimit(static_cast<std::int32_t>(gameData.controlLimit_));
        character.setMaxMana(static_cast<std::int32_t>(gameData.manaLevel_));
        character.setMaxHitPoints(static_cast<std::int32_t>(gameData.healthLevel_));
        character.setTalismanCount(talismans);
    }
}

// The first character set stays the player's; later calls change nothing while the cast has one.
void VLLogScenarioImpl::setPlayerCharacter(VLLogCharacterData& character)
{
    if (pCastOfCharacters_ && !pCastOfCharacters_->hasPcCharacter())
        pCastOfCharacters_->setPcCharacter(character.label());
}

// Returns null without a cast or when the maker yields no wizard. In the second case the character
// has still been added and put on stage.
VLLogActor* VLLogScenarioImpl::createStartingWizard(std::int32_t number, const string& className,
                                                    const MexTransform3d& start, const string& spellTactics,
                                                    bool hasSpellTactics, const string& portmanteau,
                                                    bool hasPortmanteau)
{
    if (!pCastOfCharacters_)
        return nullptr;
    const string name = logicalName(number);
    VLLogCharacterData& character =
        hasPortmanteau ? characterDataWithPortmanteau(name, className, portmanteau) : characterData(name, className);
    VLLogActor* pWizard = makeStartingWizard(number, character, start);
    if (!pWizard)
        return nullptr;
    // The local race's wizard becomes the player's character and ignores any spell tactics given.
    // localRaceSet_ is tested first, so an unset localRace_ cannot match by chance.
    if (localRaceSet_ && number == localRace_)
        setPlayerCharacter(character);
    else if (hasSpellTactics)
        setInitialAIState(pWizard, spellTactics);
    return pWizard;
}
