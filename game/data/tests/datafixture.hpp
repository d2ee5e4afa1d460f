#pragma once
// What the data table tests share: data files read from disk (the packed archive switched off),
// small files written into the test's own folder, and the demo game root.

#include "system/pathname.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

class VLPhysDataParserImpl;

namespace gdtest
{
class DataTest : public testing::Test
{
protected:
    void SetUp() override;
};

// Writes the file into the work folder; its path as the readers take it.
SysPathName writeData(const std::string& name, const std::string& contents);
// A file of the demo game root, such as "data/strings.dat".
SysPathName demoData(const std::string& relative);

// Reads the general, weapon and spellpath blocks of a parameter data file in order, stopping at
// the first that fails; the failing line's number, or nothing when every block read.
std::optional<int> readParmData(VLPhysDataParserImpl& parser, const SysPathName& path);

// Works in the demo game root for as long as it lives (for the stores' own instances).
class InDemoRoot
{
public:
    InDemoRoot();
    ~InDemoRoot();

private:
    std::filesystem::path previous_;
};
} // namespace gdtest
