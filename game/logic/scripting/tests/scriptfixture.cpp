#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/scripting/conditionkeywords.hpp"

#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace scripttest
{
void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}

void readRules(const std::string& text, const std::string& name)
{
    testsupport::writeFile(testsupport::workDir() / name, text);
    SysMetaFile::setUseMetaFile(false);
    actionsAndConditionsRead(SysPathName(name), nullptr);
}

void readDemoRules()
{
    SysMetaFile::setUseMetaFile(false);
    actionsAndConditionsRead(SysPathName(demoRules().string()), nullptr);
}

std::filesystem::path demoRules()
{
    return testsupport::demoDir() / "data" / "scenarios" / "greenvale" / "reinforcements.act";
}

std::string demoRulesText()
{
    return testsupport::readFile(demoRules());
}

SimMetaVariable& variable(const std::string& name)
{
    SimMetaVariable* pVariable = SimManager::instance().variable(string(name));
    EXPECT_NE(pVariable, nullptr) << name;
    static SimMetaVariable none("none", 0);
    return pVariable ? *pVariable : none;
}

std::size_t actionCount()
{
    return SimManager::instance().pConditionsManager()->actionCount();
}

void checkAt(double t)
{
    at(t);
    SimManager::instance().pConditionsManager()->update();
}

Reports::Reports() : warningsBefore_(BaseUserError::instance().warningCount())
{
    setCurrentProgressReporter(&reporter_);
    setErrorReporter(&reporter_);
}

Reports::~Reports()
{
    clearCurrentProgressReporter();
    clearErrorReporter();
}

std::vector<std::string> Reports::at(int level) const
{
    const std::string prefix = std::to_string(level) + " ";
    std::vector<std::string> texts;
    for (const std::string& text : reporter_.texts)
        if (text.rfind(prefix, 0) == 0)
            texts.push_back(text);
    return texts;
}

std::string Reports::warnings() const
{
    std::string text;
    for (const std::string& line : at(12))
        text += line.substr(3);
    return text;
}

std::uint32_t Reports::warningCount() const
{
    return BaseUserError::instance().warningCount() - warningsBefore_;
}

void buildConditions(SimConditionTable& table, const std::string& lines)
{
    std::istringstream in(lines);
    UtlLineTokeniser tokeniser(in, SysPathName("test.act"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        parseConditions(table, tokeniser);
}
} // namespace scripttest
