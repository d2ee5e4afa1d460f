#include "game/data/tests/datafixture.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

namespace gdtest
{
void DataTest::SetUp()
{
    SysMetaFile::setUseMetaFile(false);
}

SysPathName writeData(const std::string& name, const std::string& contents)
{
    const std::filesystem::path path = testsupport::workDir() / name;
    testsupport::writeFile(path, contents);
    return SysPathName(path.string());
}

SysPathName demoData(const std::string& relative)
{
    return SysPathName((testsupport::demoDir() / relative).string());
}

InDemoRoot::InDemoRoot() : previous_(std::filesystem::current_path())
{
    // The build's game root: the demo folders with the packed archive beside them.
    std::filesystem::current_path(testsupport::gameRootDir());
}

InDemoRoot::~InDemoRoot()
{
    std::filesystem::current_path(previous_);
}
} // namespace gdtest
