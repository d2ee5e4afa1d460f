#pragma once
// W4dKeyframeFileReader: one animation set of a keyframe text file, each of its animations the
// orientation and location keys of one link of a composite, turned into one motion plan per link
// and gathered in a W4dCompositeMotionData.
//
// The file holds blocks "AnimationSet" name "{" ... "}" of "Animation" name "{", a "{" frame "}"
// line naming the link, then "AnimationKey" "{" blocks of a type (0 orientation as w x y z, 1 scale,
// 2 location as x y z), a count and one line per key: its frame, the number of values and the
// values. Items are separated by "," and ";" as well as white space. Names compare exactly.
//
// The reader reports nothing: it answers false and keeps its reason (reason()).

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/quaternion.hpp"
#include "maths/vec3.hpp"

#include <cstdint>

class MexConventionsConverter;
class SysPathName;
class UtlLineTokeniser;
class W4dCompositeMotionData;
class W4dEntity;
class PhysMotionPlan;

class W4dKeyframeFileReader
{
public:
    using Names = ctl_vector<string>;

    // The link name of a frame name: an exporter's "x3ds_" prefix dropped, then cut before the
    // first capital X.
    static string linkName(const string& frameName);

    // On success the data (the caller's) holds, in file order, the plan of each link kept.
    bool readAnimation(W4dEntity* pEntity, const SysPathName& path, const string& setName, double framesPerSecond,
                       const Names& excluded, const Names& included, bool singleFrames,
                       W4dCompositeMotionData** ppData);

    const string& reason() const { return reason_; }

private:
    struct OrientationKey
    {
        std::int32_t frame;
        MexQuaternion rotation;
    };
    struct LocationKey
    {
        std::int32_t frame;
        MexVec3 location;
    };
    struct LinkKeys
    {
        ctl_vector<OrientationKey> orientations;
        ctl_vector<LocationKey> locations;
    };

    // From the line after the frame name; true with a plan, or with none when the rules leave
    // the link out.
    bool readLinkKeys(UtlLineTokeniser& tokeniser, const string& link, PhysMotionPlan** ppPlan);
    static bool linkMoves(const LinkKeys& keys);
    PhysMotionPlan* singleLocationPlan(const LinkKeys& keys) const;
    PhysMotionPlan* keyframePlan(const LinkKeys& keys) const;
    bool fail(const string& reason);

    const MexConventionsConverter* pConverter_ = nullptr;
    double framesPerSecond_ = 25.0;
    const Names* pExcluded_ = nullptr;
    const Names* pIncluded_ = nullptr;
    bool singleFrames_ = false;
    string reason_;
};
