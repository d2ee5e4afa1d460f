/*
 * Turns one named animation set of a keyframe file into a motion plan for each link that is kept.
 * readAnimation() skips to the set, finds the link of each animation block in the entity and hands
 * the block to readLinkKeys(), which collects and converts the keys, applies the keep rules and
 * picks a plan by the number of keys. The rules, the frame rate and the converter are members set
 * at the start of a read, some as pointers to the caller's arguments, so the helpers work only
 * from within readAnimation().
 */
#include "world/loading/keyframefilereader.hpp"

#include "containers/intrusivecountedptr.hpp"
#include "maths/axisconventions.hpp"
#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "maths/point3d.hpp"
#include "motion/locationrotationplan.hpp"
#include "render/importconventions.hpp"
#include "render/meshimportscale.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "utility/stringset.hpp"
#include "world/compositemotiondata.hpp"
#include "world/entity.hpp"
#include "world/loading/animationsectionreader.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>

namespace
{
bool contains(const W4dKeyframeFileReader::Names& names, const string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The line must hold the item and nothing else: two closing braces on one line are two items and
// do not count as "}".
bool isAlone(const UtlLineTokeniser& tokeniser, const char* item)
{
    return tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == item;
}
} // namespace

// "x3ds_arm_leftX01" loses its prefix and then everything from the X, which leaves "arm_left". A
// name that starts with a capital X becomes empty.
string W4dKeyframeFileReader::linkName(const string& frameName)
{
    string name = frameName.size() >= 5 && frameName.substr(0, 5) == "x3ds_" ? frameName.substr(5) : frameName;
    const std::size_t capitalX = name.find('X');
    return capitalX == string::npos ? name : name.substr(0, capitalX);
}

// Always answers false, so that a caller can store the reason and leave in one statement.
bool W4dKeyframeFileReader::fail(const string& reason)
{
    reason_ = reason;
    return false;
}

bool W4dKeyframeFileReader::readAnimation(W4dEntity* pEntity, const SysPathName& path, const string& setName,
                                          double framesPerSecond, const Names& excluded, const Names& included,
                                          bool singleFrames, W4dCompositeMotionData** ppData)
{
    reason_.clear();
    framesPerSecond_ = framesPerSecond;
    pExcluded_ = &excluded;
    pIncluded_ = &included;
    singleFrames_ = singleFrames;

    // The file speaks the conventions of the model file being read, or its exporter's own.
    const MexAxisConventions from =
        renImportConventionsOverridden() ? renImportConventionsCurrent() : MexAxisConventions(-3, 2, 1);
    const MexConventionsConverter converter(from, MexCoordSystem::instance().conventions());
    // readLinkKeys() converts through this member, but the converter itself lives only as long as
    // this call.
    pConverter_ = &converter;

    UtlLineTokeniser tokeniser(path, ",;");
    tokeniser.addSpecialToken("{");
    tokeniser.addSpecialToken("}");
    if (!tokeniser.finished())
    {
        // The first line was split before the special items were known.
        tokeniser.repeatCurrentLine();
        tokeniser.parseNextLine();
    }

    // Other sets are passed over line by line without matching their braces, since only a header
    // with the wanted name ends the search.
    while (!tokeniser.finished() &&
           !(tokeniser.tokens().size() >= 2 && tokeniser.tokens()[0] == "AnimationSet" && tokeniser.tokens()[1] == setName))
        tokeniser.parseNextLine();
    if (tokeniser.finished())
        return fail("Animation not found in file");
    // The set's "{" has to stand on its header line: the line reached here must already be an
    // "Animation" or the closing "}".
    tokeniser.parseNextLine();

    W4dCompositeMotionData::Entries entries;
    UtlStringSet& names = W4dManager::instance().nameSet();
    bool result = true;
    // Each pass starts on an "Animation" line or on the set's "}", and ends on the line after the
    // animation's own "}".
    while (result)
    {
        if (tokeniser.finished())
        {
            result = fail("Unexpected end of file");
            break;
        }
        const UtlLineTokeniser::Tokens& header = tokeniser.tokens();
        // The closing brace ends the loop with result still true, so a set without animations
        // succeeds and gives data with no entries.
        if (header[0] != "Animation")
        {
            if (header[0] != "}")
                result = fail("Unexpected data in XAN file");
            break;
        }
        if (header.size() != 3)
        {
            result = fail("3 items expected");
            break;
        }
        if (header[2] != "{")
        {
            result = fail("'{' expected");
            break;
        }
        tokeniser.parseNextLine();
        if (tokeniser.finished())
        {
            result = fail("Unexpected end of file");
            break;
        }
        if (tokeniser.tokens().size() != 3)
        {
            result = fail("3 items expected");
            break;
        }
        // The frame line splits into "{", the name and "}", so the name is the middle item.
        const string link = linkName(tokeniser.tokens()[1]);
        W4dEntity* pLink = nullptr;
        if (!pEntity->findLink(link, &pLink))
        {
            string text = "Unknown link name '" + link + "' in imported animation (XAN) file.";
            if (!pEntity->isComposite())
                text += " Entity is NOT a composite!";
            result = fail(text);
            break;
        }
        tokeniser.parseNextLine();
        if (tokeniser.finished())
        {
            result = fail("Unexpected end of file");
            break;
        }
        PhysMotionPlan* pPlan = nullptr;
        // A link whose keys cannot be read fails the whole read: its motion would be lost.
        if (!readLinkKeys(tokeniser, link, &pPlan))
        {
            result = false;
            break;
        }
        // No plan after a successful read means that the rules left the link out, and it gets no
        // entry. Otherwise the counted pointer takes the plan over.
        if (pPlan)
            entries.push_back(
                W4dCompositeMotionDataLinkEntry(names.insert(link), CtlIntrusiveCountedPtr<PhysMotionPlan>(pPlan)));
        tokeniser.parseNextLine();
    }
    pConverter_ = nullptr;
    // *ppData is left as it was on failure, and the plans gathered so far go with the entries.
    if (!result)
        return false;
    *ppData = new W4dCompositeMotionData(entries);
    return true;
}

bool W4dKeyframeFileReader::readLinkKeys(UtlLineTokeniser& tokeniser, const string& link, PhysMotionPlan** ppPlan)
{
    LinkKeys keys;
    keys.orientations.reserve(30);
    keys.locations.reserve(30);
    bool haveOrientations = false;
    bool haveLocations = false;
    // The import scale applies to locations only, as a rotation has no length to scale.
    const bool scaled = RenMeshImportScale::instance().isSet();
    const float scale = static_cast<float>(RenMeshImportScale::instance().value());

    // For steps after which another line must follow: running out of lines becomes a failure here
    // instead of an access to a line that is not there.
    const auto advance = [&] {
        tokeniser.parseNextLine();
        return !tokeniser.finished() || fail("Unexpected end of file");
    };

    // The key blocks may come in any order. Scale blocks may even repeat: their lines are checked
    // like the others, but their values are dropped.
    while (!tokeniser.finished() && tokeniser.tokens()[0] == "AnimationKey")
    {
        if (tokeniser.tokens().size() != 2)
            return fail("2 items expected");
        if (tokeniser.tokens()[1] != "{")
            return fail("'{' expected");
        if (!advance())
            return false;
        if (tokeniser.tokens().size() != 1)
            return fail("1 item expected");
        const std::int32_t type = w4dTextToInt(tokeniser.tokens()[0]);
        std::size_t nValues = 0;
        if (type == 0)
        {
            if (haveOrientations)
                return fail("Repeated orientation data");
            haveOrientations = true;
            nValues = 4;
        }
        else if (type == 1)
            nValues = 3;
        else if (type == 2)
        {
            if (haveLocations)
                return fail("Repeated location data");
            haveLocations = true;
            nValues = 3;
        }
        else
            return fail("Unknown XAN key type");
        if (!advance())
            return false;
        if (tokeniser.tokens().size() != 1)
            return fail("1 item expected");
        const std::int32_t count = w4dTextToInt(tokeniser.tokens()[0]);
        // As a block must have at least one key, a key list that is empty after the loop means
        // that its block was absent.
        if (count <= 0)
            return fail("Zero frames specified - some meshes have unnecessary animation keys");
        if (!advance())
            return false;
        for (std::int32_t k = 0; k < count; ++k)
        {
            const UtlLineTokeniser::Tokens& item = tokeniser.tokens();
            // A location line "10;3;0.0,1.0,2.5" has five items: the frame, the number of values
            // and three values. Items beyond those needed are ignored.
            if (item.size() < 2 || item.size() < 2 + nValues ||
                w4dTextToInt(item[1]) != static_cast<std::int32_t>(nValues))
                return fail("Incorrect number of values specified");
            const std::int32_t frame = w4dTextToInt(item[0]);
            float v[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < nValues; ++i)
                v[i] = static_cast<float>(w4dTextToDouble(item[2 + i]));
            if (type == 0)
            {
                // w, x, y, z; a key of no length turns nothing.
                const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
                if (squared == 0.0f)
                    v[0] = 1.0f;
                else if (squared != 1.0f)
                {
                    // Brings the key to unit length: 2, 0, 0, 0 has the squared length 4, is
                    // divided by 2 and becomes 1, 0, 0, 0.
                    const float length = std::sqrt(squared);
                    for (float& value : v)
                        value /= length;
                }
                // The file puts w first, here it goes last. Negating x, y and z of a unit
                // quaternion gives the opposite turn, so this must follow the scaling to unit
                // length.
                MexQuaternion rotation(-v[1], -v[2], -v[3], v[0]);
                pConverter_->convert(rotation);
                keys.orientations.push_back(OrientationKey{frame, rotation});
            }
            else if (type == 2)
            {
                MexVec3 location(v[0], v[1], v[2]);
                if (scaled)
                    location *= scale;
                pConverter_->convertVector(location);
                keys.locations.push_back(LocationKey{frame, location});
            }
            if (!advance())
                return false;
        }
        // Also catches a count that does not fit the block: with more key lines than stated, a key
        // stands where the brace should be.
        if (!isAlone(tokeniser, "}"))
            return fail("'}' expected");
        if (!advance())
            return false;
    }
    // Checked before the keep rules, so a link that would be left out still fails the read when
    // one kind of key is missing.
    if (keys.orientations.empty() || keys.locations.empty())
        return fail("Link '" + link + "' needs both orientation and location keys");
    // One list starting at frame zero is enough: orientations from 0 with locations from 5 pass, 3
    // with 5 fail.
    if (keys.orientations.front().frame != 0 && keys.locations.front().frame != 0)
        return fail("At least one of the location or orientation data must begin at key frame zero");
    // The animation's own closing brace. The tokeniser stays on it, and readAnimation() steps past
    // it.
    if (!isAlone(tokeniser, "}"))
        return fail("'}' expected");

    bool keep = true;
    // Under the single-frames rule a non-empty included list decides alone, and without one the
    // link must move. The excluded list is not looked at.
    if (singleFrames_)
    {
        if (!pIncluded_->empty())
            keep = contains(*pIncluded_, link);
        else
            keep = linkMoves(keys);
    }
    else if (!pExcluded_->empty() || !pIncluded_->empty())
    {
        // Exclusion is tested first, so a link named in both lists is left out.
        if (contains(*pExcluded_, link))
            keep = false;
        else if (!pIncluded_->empty() && !contains(*pIncluded_, link))
            keep = false;
    }
    // True with *ppPlan untouched tells the caller that the link was read but left out.
    if (!keep)
        return true;
    *ppPlan = keys.locations.size() >= 2 ? keyframePlan(keys) : singleLocationPlan(keys);
    return true;
}

// Compares each key with the first one, not with its neighbour, so slow drift counts: x values of
// 0, 0.00006 and 0.00012 move in steps below the tolerance, yet the third is 0.00012 from the
// start.
bool W4dKeyframeFileReader::linkMoves(const LinkKeys& keys)
{
    constexpr float tolerance = 0.0001f;
    if (keys.orientations.size() >= 2)
    {
        const MexQuaternion& first = keys.orientations.front().rotation;
        for (const OrientationKey& key : keys.orientations)
        {
            const MexQuaternion& q = key.rotation;
            if (std::fabs(q.x() - first.x()) >= tolerance || std::fabs(q.y() - first.y()) >= tolerance ||
                std::fabs(q.z() - first.z()) >= tolerance || std::fabs(q.w() - first.w()) >= tolerance)
                return true;
        }
    }
    if (keys.locations.size() >= 2)
    {
        const MexVec3& first = keys.locations.front().location;
        for (const LocationKey& key : keys.locations)
        {
            const MexVec3& v = key.location;
            if (std::fabs(v.x() - first.x()) >= tolerance || std::fabs(v.y() - first.y()) >= tolerance ||
                std::fabs(v.z() - first.z()) >= tolerance)
                return true;
        }
    }
    return false;
}

// For links with exactly one location key. With one orientation too the link stands still and gets
// a constant plan; otherwise the rotation keys get times in seconds, frame 15 at 30 frames per
// second being 0.5.
PhysMotionPlan* W4dKeyframeFileReader::singleLocationPlan(const LinkKeys& keys) const
{
    const MexVec3& v = keys.locations.front().location;
    const MexPoint3d location(v.x(), v.y(), v.z());
    if (keys.orientations.size() == 1)
        return new PhysLocationRotationPlanConstant(location, keys.orientations.front().rotation);
    ctl_vector<PhysRotationKey> rotations;
    rotations.reserve(keys.orientations.size());
    for (const OrientationKey& key : keys.orientations)
        rotations.push_back(PhysRotationKey{static_cast<float>(key.frame / framesPerSecond_), key.rotation});
    return new PhysLocationRotationPlanSingleLocation(location, rotations);
}

PhysMotionPlan* W4dKeyframeFileReader::keyframePlan(const LinkKeys& keys) const
{
    // The later of the two last keys sets the length: locations ending at frame 60 and
    // orientations at 45 give 2 seconds at 30 frames per second. Keys are not sorted, so the last
    // in the file counts as the latest.
    const double duration = std::max(keys.locations.back().frame, keys.orientations.back().frame) / framesPerSecond_;
    // The plan is told both key counts up front, and the loops below then give it exactly that
    // many.
    auto* pPlan = new PhysDefaultLocationRotationPlan(duration, static_cast<std::uint32_t>(keys.locations.size()),
                                                      static_cast<std::uint32_t>(keys.orientations.size()));
    for (const LocationKey& key : keys.locations)
        pPlan->location(key.frame / framesPerSecond_, MexPoint3d(key.location.x(), key.location.y(), key.location.z()));
    for (const OrientationKey& key : keys.orientations)
        pPlan->rotation(key.frame / framesPerSecond_, key.rotation);
    return pPlan;
}
