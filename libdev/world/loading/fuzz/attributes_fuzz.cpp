// The attributes file reader, as the realm map calls it: every placement is looked at.

#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/attributemaskset.hpp"
#include "world/loading/attributesfilereader.hpp"
#include "world/manager.hpp"

namespace
{
// Adds up something from every argument of a placement, so that the name, the transform and the
// attribute bits the reader hands over are really read.
class Placements : public AttributesFileReader
{
public:
    std::uint32_t bits = 0;
    float sum = 0.0f;

protected:
    void placement(const string& name, const MexTransform3d& transform, std::uint32_t attributes) override
    {
        bits |= attributes;
        sum += transform.position().x() + static_cast<float>(name.size());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    // The initialiser of a local static runs once per process, so the names are defined before the
    // first read and serve every later input.
    static const bool attributes = [] {
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
        set.define("heavy", 7);
        set.define("fragile", 8);
        set.define("sacred", 31);
        return true;
    }();
    (void)attributes;
    const std::string name = fuzzsupport::writeInput("planet.eif", pData, size);
    // Made anew for each input, so bits and sum start from zero.
    Placements reader;
    reader.read(SysPathName(name));
    return 0;
}
