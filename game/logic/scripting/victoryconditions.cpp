#include "game/logic/scripting/victoryconditions.hpp"

#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionframe.hpp"
#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/scripting/outcomeactions.hpp"

#include "navigation/racemask.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "utility/parser.hpp"

#include <ostream>
#include <sstream>

VLLogConditionNonWarpedTimer::VLLogConditionNonWarpedTimer(const string& name, double due,
                                                           const PhysPausableRealTimeSource& clock)
    : SimCondition(name), pClock_(&clock), fireAtTime_(due), originalFireAtTime_(due)
{
}

VLLogConditionNonWarpedTimer::VLLogConditionNonWarpedTimer(PerConstructor)
    : SimCondition(PerConstructor{}), pClock_(&pausableRealTimeSource())
{
}

VLLogConditionNonWarpedTimer* VLLogConditionNonWarpedTimer::create(const string& name, double seconds)
{
    return create(name, seconds, pausableRealTimeSource());
}

VLLogConditionNonWarpedTimer* VLLogConditionNonWarpedTimer::create(const string& name, double seconds,
                                                                   const PhysPausableRealTimeSource& clock)
{
    return new VLLogConditionNonWarpedTimer(name, clock.time() + seconds, clock);
}

double VLLogConditionNonWarpedTimer::now() const
{
    return pClock_->time();
}

bool VLLogConditionNonWarpedTimer::doIsSatisfied()
{
    return now() >= fireAtTime_;
}

double VLLogConditionNonWarpedTimer::callbackInterval()
{
    return fireAtTime_ - now();
}

void VLLogConditionNonWarpedTimer::reset()
{
    fireAtTime_ = now() + originalFireAtTime_;
}

void VLLogConditionNonWarpedTimer::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "VLLogConditionNonWarpedTimer " << static_cast<const void*>(this) << " start\n fireAtTime_ " << fireAtTime_
        << " originalFireAtTime_ " << originalFireAtTime_ << '\n';
}

void perWrite(PerOstream& out, const VLLogConditionNonWarpedTimer& condition)
{
    out << static_cast<const SimCondition&>(condition) << condition.fireAtTime_ << condition.originalFireAtTime_
        << condition.now();
}

void perRead(PerIstream& in, VLLogConditionNonWarpedTimer& condition)
{
    double savedNow = 0.0;
    in >> static_cast<SimCondition&>(condition) >> condition.fireAtTime_ >> condition.originalFireAtTime_ >> savedNow;
    const double shift = condition.now() - savedNow;
    condition.fireAtTime_ += shift;
    condition.originalFireAtTime_ += shift;
}

SimCondition* VLLogConditionAllEnemiesDead::parse(UtlLineTokeniser& tokeniser)
{
    const string name = vlscript::wordAt(tokeniser.tokens(), 1);
    string raceName;
    {
        UtilityParser parser(tokeniser, false);
        parser.addRequiredString("race", &raceName);
        parser.parse();
    }
    auto* pCondition = new VLLogConditionAllEnemiesDead(name, VLLogScenarioImpl::instance().raceByName(raceName.view()));
    vlscript::reportCondition(*pCondition);
    return pCondition;
}

VLLogConditionAllEnemiesDead* VLLogConditionAllEnemiesDead::create(std::int32_t race)
{
    std::ostringstream name;
    name << "all_enemies_dead";
    vlscript::printRace(name, race);
    return new VLLogConditionAllEnemiesDead(string(name.str()), race);
}

bool VLLogConditionAllEnemiesDead::doIsSatisfied()
{
    if (!vlscript::isRaceSlot(race_))
        return false;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    NavRaceMask enemies = VLLogAIHelper::nonFriendlyRaceMask(race_);
    const NavRaceMask friends = VLLogAIHelper::friendlyRaceMask(race_);
    for (std::int32_t race = 1; race <= 8; ++race)
    {
        if (!friends.contains(race))
            continue;
        const Disposition back = scenario.disposition(race, race_);
        if (back == Disposition::ENEMY || back == Disposition::NEUTRAL)
            enemies.mask |= 1u << race;
    }
    for (std::int32_t race = 1; race <= 8; ++race)
        if (enemies.contains(race) && (scenario.gameData().lives(race) > 0 || !scenario.raceMobileActors(race).empty()))
            return false;
    return true;
}

void VLLogConditionAllEnemiesDead::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "VLLogConditionAllEnemiesDead ";
    vlscript::printRace(out, race_);
    out << '\n';
}

void perWrite(PerOstream& out, const VLLogConditionAllEnemiesDead& condition)
{
    out << static_cast<const SimCondition&>(condition);
    perWriteRaw(out, condition.race_);
}

void perRead(PerIstream& in, VLLogConditionAllEnemiesDead& condition)
{
    in >> static_cast<SimCondition&>(condition);
    perReadRaw(in, condition.race_);
    if (!in.failed() && !vlscript::isRaceSlot(condition.race_))
        in.fail("VLLogConditionAllEnemiesDead: race out of range");
}

void startSinglePlayerTimedGame(double seconds)
{
    SimCondition* pCondition = VLLogConditionNonWarpedTimer::create(string("SP_Timed_Game"), seconds);
    SimManager::instance().addAction(VLLogActionConcludeUsingScores::create(pCondition, true));
}

void addDefaultVictoryRule()
{
    SimCondition* pCondition = VLLogConditionAllEnemiesDead::create(VLLogScenarioImpl::instance().localRace());
    if (pCondition->isSatisfied())
    {
        delete pCondition;
        return;
    }
    SimManager::instance().addAction(
        VLLogActionScoreSheetOutcome::create(pCondition, true, VLLogScoreSheet::VICTORY));
}
