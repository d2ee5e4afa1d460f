#pragma once
// What the campaign map's tests share: the demo data and the files that greenvale's realm names
// copied into the test's folder (the packed archive off), the demo campaign file's text, small
// campaign texts read through the campaign file's top level, and saving and loading through
// persistence streams in memory.

#include "game/logic/campaign/tests/campaignfile.hpp"

#include "persistence/persistence.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace camptest
{
class CampaignTest : public testing::Test
{
protected:
    void SetUp() override;

    static std::string demoCampaignText();
    // A "realms" block around the text of one realm's block (or of several).
    static std::string realmsText(const std::string& realms);
    // A greenvale realm with the demo's entries, around the text of its regions and portals.
    static std::string greenvaleText(const std::string& children);

    // What the readers reported through the tokeniser parser, while the function ran.
    template <class Run>
    static std::string reported(Run run)
    {
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }
};

template <class T>
std::string saved(const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    return target.str();
}

// Reads one item; the stream's error text, empty when it read cleanly.
template <class T>
std::string load(const std::string& bytes, T& value)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> value;
    return in.failed() ? std::string(in.errorText()) : std::string();
}
} // namespace camptest
