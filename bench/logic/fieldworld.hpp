#pragma once
// The benchmarks' field battle (fieldplanet.hpp) with its scenario given by a writer.

#include "bench/logic/fieldplanet.hpp"

#include <functional>
#include <ostream>
#include <sstream>

namespace benchplanet
{
inline std::string scenarioText(const std::function<void(std::ostream&)>& writeScenario)
{
    std::ostringstream text;
    writeScenario(text);
    return text.str();
}

struct FieldWorld : benchfield::FieldBattle
{
    FieldWorld(const char* folderName, const std::function<void(std::ostream&)>& writeScenario)
        : FieldBattle(folderName, scenarioText(writeScenario))
    {
    }
};
} // namespace benchplanet
