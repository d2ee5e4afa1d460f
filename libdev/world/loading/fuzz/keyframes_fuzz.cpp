// The keyframe file reader: a file read for the goblin's links as the animation set "Walk", with
// every link kept, under the single-frames rule, and with one link excluded.

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/compositemotiondata.hpp"
#include "world/entity.hpp"
#include "world/loading/keyframefilereader.hpp"

namespace
{
// Each link sits half a unit above its parent. The torso gets no parent here, because
// makeComposite() takes it as a part later.
W4dEntity* link(W4dEntity* pParent, const char* name)
{
    W4dEntity* pLink = new W4dEntity(pParent, MexTransform3d(MexPoint3d(0, 0, 0.5f)));
    pLink->name(name);
    return pLink;
}

// Built on the first call and kept for the whole process: reading an animation only looks links up
// in it, so all inputs can share it.
W4dEntity& goblin()
{
    static W4dEntity* pGoblin = [] {
        W4dEntity* pModel = new W4dEntity();
        W4dEntity* pTorso = link(nullptr, "torso");
        for (const char* name : {"head", "arm_left", "arm_right", "leg_left", "leg_right"})
            link(pTorso, name);
        W4dEntity::Entities parts;
        parts.push_back(pTorso);
        pModel->makeComposite(parts);
        return pModel;
    }();
    return *pGoblin;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const SysPathName path(fuzzsupport::writeInput("walk.xan", pData, size));
    const W4dKeyframeFileReader::Names none;
    W4dKeyframeFileReader::Names one;
    one.push_back(string("leg_left"));
    struct Rules
    {
        const W4dKeyframeFileReader::Names* pExcluded;
        const W4dKeyframeFileReader::Names* pIncluded;
        bool singleFrames;
    };
    // In the second case the included list decides alone, so leg_left is the one link kept,
    // whether it moves or not.
    for (const Rules& rules : {Rules{&none, &none, false}, Rules{&none, &one, true}, Rules{&one, &none, false}})
    {
        W4dKeyframeFileReader reader;
        // The reader writes this only on success, and the data is then the caller's to delete.
        W4dCompositeMotionData* pMotion = nullptr;
        if (reader.readAnimation(&goblin(), path, string("Walk"), 30.0, *rules.pExcluded, *rules.pIncluded,
                                 rules.singleFrames, &pMotion))
            delete pMotion;
    }
    return 0;
}
