// Fuzz harness of the parameter data readers of the general data, the weapons and the missile
// paths: the input is read as "data/parmdata.dat" is, block by block until one fails, and a
// missile is planned over the paths it registered; then the whole parser reads it with its
// registrations and class blocks, and the classes read are walked.

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/dataparserimpl.hpp"
#include "game/data/fuzz/datafilefuzz.hpp"
#include "game/data/missileplanner.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    VLPhysDataParserImpl parser;
    const auto pStream = sysOpenDataFile(*path);
    UtlLineTokeniser tokeniser(*pStream, *path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const bool failed = parser.readDataBlock(tokeniser);
        if (failed)
            break;
    }
    PhysLinearMotionPlan* pA = nullptr;
    PhysLinearMotionPlan* pB = nullptr;
    VLPhysMissilePlanner::instance().planMissile(MexPoint3d(0, 0, 0), MexPoint3d(25, 5, 3), 10.0f, MexTransform3d(),
                                                 &pA, &pB);
    const std::unique_ptr<PhysLinearMotionPlan> a(pA);
    const std::unique_ptr<PhysLinearMotionPlan> b(pB);
    VLPhysDataParser classes(*path, SysPathName("fuzz_no_popshapes.dat"));
    std::size_t weapons = 0;
    for (const VLPhysObjectData* pClass : classes.classesInRegistrationOrder())
        for (const string& weapon : pClass->weaponNames())
            weapons += classes.weaponData(weapon) != nullptr ? 1 : 0;
    return parser.nWeapons() + weapons == 12345 ? 1 : 0;
}
