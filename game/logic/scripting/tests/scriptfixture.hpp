#pragma once
// What the scripting tests share: the simulation clock held at chosen times, rules read from text
// written into the working folder, the reports and warnings they give, and the demo's rules file.

#include "base/tests/recordingreporter.hpp"

#include "simulation/condition.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class SimMetaVariable;
class UtlLineTokeniser;

namespace scripttest
{
// The manager's clock, paused and set to t.
void at(double t);

// Writes the text to name in the working folder and reads it as the battle does (from disk).
void readRules(const std::string& text, const std::string& name = "test.act");
// Reads the demo's rules file from disk.
void readDemoRules();
// The demo's rules file, and its text.
std::filesystem::path demoRules();
std::string demoRulesText();

// A registered variable; the test fails when there is none.
SimMetaVariable& variable(const std::string& name);
std::size_t actionCount();
// One check of the rules at time t.
void checkAt(double t);

// Hears the progress reports and the information and warning lines while it lives.
class Reports
{
public:
    Reports();
    ~Reports();
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // "<level> <text>" of every report at that level.
    std::vector<std::string> at(int level) const;
    // The warning texts, each ending in a newline.
    std::string warnings() const;
    std::uint32_t warningCount() const;

private:
    RecordingReporter reporter_;
    std::uint32_t warningsBefore_;
};

// Builds the conditions of script lines into the table, as the conditions section does.
void buildConditions(SimConditionTable& table, const std::string& lines);
} // namespace scripttest
