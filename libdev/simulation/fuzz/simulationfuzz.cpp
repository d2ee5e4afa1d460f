// The simulation kernel's readers of outside input. The first byte chooses:
//   even: a scenario script's "variables" blocks, conditions and actions, read as the scenario
//         reader reads them, then the rules checked at a few times;
//   odd:  a saved simulation manager, read in place, then a cycle run and everything cleared.
// The saved form's actor and event classes are the test's: "Worker" (an actor with a name) and
// "Due" (an event).

#include "simulation/actor.hpp"
#include "simulation/anyallcondition.hpp"
#include "simulation/assignstringtovariableaction.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/enableactionaction.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariablecondition.hpp"
#include "simulation/modifymetavariableaction.hpp"
#include "simulation/notcondition.hpp"
#include "simulation/process.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timercondition.hpp"
#include "simulation/truecondition.hpp"
#include "simulation/variableholder.hpp"

#include "persistence/persistence.hpp"
#include "system/registry.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/linetokeniser.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
// Can be made through the PerConstructor alone, so its objects come from a saved manager. The
// SimActor part is written and read before the name.
class Worker : public SimActor
{
public:
    explicit Worker(PerConstructor) : SimActor(PerConstructor{}) {}
    // Changes nothing and returns a constant, whatever time it is given.
    double update(const double&, std::uint32_t) override { return 0.5; }
    using PerBase = SimActor;
    static const char* perClassName() { return "Worker"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const Worker& w) { out << static_cast<const SimActor&>(w) << w.name_; }
    friend void perRead(PerIstream& in, Worker& w) { in >> static_cast<SimActor&>(w) >> w.name_; }

private:
    string name_;
};

class Due : public SimDiscreteEvent
{
public:
    explicit Due(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}
    // Empty, because the diary's handling of due events is what gets exercised.
    void execute() override {}
    using PerBase = SimDiscreteEvent;
    static const char* perClassName() { return "Due"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const Due& e) { out << static_cast<const SimDiscreteEvent&>(e); }
    friend void perRead(PerIstream& in, Due& e) { in >> static_cast<SimDiscreteEvent&>(e); }
};

// Pauses the shared clock and sets it, so that each check runs at a chosen simulation time.
void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}

// Reads the text line by line into the shared manager. Conditions go into a table by key name, and
// a later line may use one as its guard by naming it in its third word. The table holds one user
// of each condition, given back at the end.
void readScript(const std::string& text)
{
    SimManager& manager = SimManager::instance();
    // The manager outlives each input, so the clock is put back to 0 first.
    at(0.0);
    std::istringstream in(text);
    // Lower case makes "Timer" and "timer" choose the same branch below.
    UtlLineTokeniser tokeniser(in, SysPathName("fuzz.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    SimConditionTable conditions;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.empty())
            continue;
        const string& keyword = tokens[0];
        SimCondition* pCondition = nullptr;
        if (keyword == "variables")
            readSimVariables(tokeniser, &manager.pConditionsManager()->variables());
        else if (keyword == "true")
            pCondition = SimTrueCondition::parse(tokeniser);
        else if (keyword == "test")
            pCondition = SimMetaVariableCondition::parse(tokeniser);
        else if (keyword == "timer")
            pCondition = SimTimerCondition::parse(tokeniser);
        else if (keyword == "not")
            pCondition = SimNotCondition::parse(tokeniser, conditions);
        else if (keyword == "all" || keyword == "any")
            pCondition =
                SimAnyAllCondition::parse(tokeniser, conditions, keyword == "all" ? SimCondition::ALL : SimCondition::ANY);
        else if (tokens.size() >= 3 && conditions.count(tokens[2]))
        {
            // The count above has found the name, so this lookup does not insert a null condition.
            SimCondition* pGuard = conditions[tokens[2]];
            SimAction* pAction = nullptr;
            if (keyword == "enable_action" || keyword == "disable_action")
                pAction = SimEnableActionAction::parse(pGuard, true, tokeniser);
            else if (keyword == "assign_string_to_variable")
                pAction = SimAssignStringToVariableAction::parse(pGuard, true, tokeniser);
            else if (keyword == "modify_variable")
                pAction = SimModifyMetaVariableAction::parse(pGuard, true, tokeniser);
            if (pAction)
            {
                // The number of words picks the flags, so that inputs reach each mix: 3 words give
                // enabled, 4 enabled and remaining, 5 disabled, 6 disabled and remaining.
                pAction->setEnabled(tokens.size() < 5);
                pAction->remainsEvenIfFired(tokens.size() % 2 == 0);
                // The conditions manager takes ownership here, so the action is not deleted in
                // this function.
                manager.addAction(pAction);
            }
        }
        if (pCondition)
        {
            // A name defined twice keeps the first; the later condition goes.
            if (conditions.count(pCondition->keyName()))
            {
                // The user added here is the one that the release gives back.
                pCondition->addUser();
                SimCondition::release(pCondition);
            }
            else
            {
                pCondition->addUser();
                conditions[pCondition->keyName()] = pCondition;
            }
        }
        // The branch above may have read to the end of the text; leaving here keeps the loop
        // header from asking a finished tokeniser for another line.
        if (tokeniser.finished())
            break;
    }
    // The first three times lie one 2.0 second check interval apart; the last jumps over many
    // intervals at once.
    for (const double t : {0.0, 2.0, 4.0, 100.0})
    {
        at(t);
        manager.pConditionsManager()->update();
    }
    // The actions go first, while the table still holds its users of the conditions that guard
    // them.
    manager.deleteAll();
    for (auto& entry : conditions)
        SimCondition::release(entry.second);
}

// Loads the bytes into the shared manager, then calls the steps of a cycle one by one.
// SimManager::cycle would not do here: the clock is paused, and a paused cycle returns before its
// first step.
void readSave(const std::uint8_t* pData, std::size_t size)
{
    SimManager& manager = SimManager::instance();
    std::istringstream source(std::string(reinterpret_cast<const char*>(pData), size));
    {
        PerIstream in(source);
        in >> manager;
    }
    // Set after the read, which replaces the clock with the saved one. Events saved with times up
    // to 50 are now due.
    at(50.0);
    manager.executeDueEvents();
    manager.pConditionsManager()->update();
    manager.updateProcesses(0.001);
    manager.deleteDeadActors();
    manager.deleteAll();
    // deleteAll leaves the diary alone, so events later than 50 would otherwise stay for the next
    // input.
    manager.clearEvents();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    // The static initialiser runs on the first call, so the setting and the class registrations
    // are made once for all inputs.
    static const bool registered = [] {
        fuzzsupport::workDir();
        // The timing file is read from disk (there is none: the defaults hold).
        SysRegistry::instance().setStringValue("Metafile", "use metafile", "no", SysRegistry::CURRENT_USER);
        // A saved manager refers to its objects by class, so both classes must be known before the
        // first read.
        Persistence::instance().registerClass<Worker>();
        Persistence::instance().registerClass<Due>();
        return true;
    }();
    (void)registered;
    if (size == 0)
        return 0;
    // The first byte is used up by the choice: 64 leads to the script and 65 to the save. An input
    // of one byte gives either reader an empty body.
    if (pData[0] % 2 == 0)
        readScript(std::string(reinterpret_cast<const char*>(pData + 1), size - 1));
    else
        readSave(pData + 1, size - 1);
    return 0;
}
