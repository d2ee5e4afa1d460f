#pragma once
// Scenario rules read from script text, with the manager's clock held still at chosen times.

#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include "utility/linetokeniser.hpp"

#include <memory>
#include <sstream>
#include <string>

namespace simtest
{
// The manager's clock, paused and set to t: the rules see exactly that time.
inline void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}

// A tokeniser over script text, on its first line.
class Script
{
public:
    explicit Script(const std::string& text) : in_(text), tokeniser_(in_, SysPathName("test.scn")) {}
    UtlLineTokeniser& tokeniser() { return tokeniser_; }

private:
    std::istringstream in_;
    UtlLineTokeniser tokeniser_;
};
} // namespace simtest
