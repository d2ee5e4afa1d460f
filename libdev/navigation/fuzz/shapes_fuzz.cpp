// The place-of-power shapes file as the game data reads it, then a slice of every shape read made
// in a space and asked for its height at its centre and rim.

#include "navigation/fuzz/fuzzspace.hpp"

#include "navigation/manager.hpp"
#include "navigation/shapefilereader.hpp"
#include "navigation/shapetable.hpp"
#include "navigation/sphereslice.hpp"

#include "maths/point3d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool once = [] {
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)once;
    const std::string name = fuzzsupport::writeInput("popshapes.dat", pData, size);
    NavShapeTable table;
    NavShapeFileReader reader;
    reader.read(SysPathName(name), table);
    NavManager space(new FuzzFlatTerrain, new FuzzRaces, 10.0f, false);
    for (const NavShapeTable::Shape& shape : table.shapes())
    {
        const std::unique_ptr<NavSphereSlice> pSlice(table.make(shape.name, space, MexPoint3d(320.0f, 320.0f, 0.0f)));
        MexVec3 normal;
        space.terrain().height(320.0f, 320.0f, &normal);
        space.terrain().height(320.0f + shape.radius, 320.0f, &normal);
    }
    return 0;
}
