// The obstacle file reader, as the model reader calls it: a file read into a model's space data,
// which is then handed out to a visitor.

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/attributemaskset.hpp"
#include "world/loading/obstaclefilereader.hpp"
#include "world/manager.hpp"
#include "world/spacedata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool attributes = [] {
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
        set.define("fly", 0);
        set.define("burn", 5);
        return true;
    }();
    (void)attributes;
    const std::string name = fuzzsupport::writeInput("model.nav", pData, size);
    W4dSpaceData data;
    W4dObstacleFileReader reader;
    reader.read(data, SysPathName(name));
    W4dSpaceVisitor visitor;
    data.visit(visitor);
    return 0;
}
