/*
 * Fills an entity from a model description, choosing the reader by file extension, and reads
 * level-of-detail files and animation blocks itself. The readers share one tokeniser: each is
 * entered on the first line of its part and, when it succeeds, leaves the tokeniser on the line
 * after it, where its caller goes on. Failures pass up as false, while fail() keeps the reason.
 * Animation entries of all kinds gather in one animation per entity, which autoAnimation() finds
 * or makes. A failed read does not undo what the entity has already received.
 */
#include "world/loading/entityfilereader.hpp"

#include "maths/axisconventions.hpp"
#include "render/importconventions.hpp"
#include "render/meshinstance.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "motion/linearscalarplan.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/colourpulsedata.hpp"
#include "world/lightdata.hpp"
#include "world/texturecycle.hpp"
#include "world/entity.hpp"
#include "world/entitymaterials.hpp"
#include "world/loading/impl/textnumbers.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{
// Forwards +x, up +z, left-handed: the axes of level-of-detail and composite files.
const MexAxisConventions lodConventions(1, 3, 1);
// Of a mesh file with an "agt" file beside it: forwards +x, up +y, right-handed.
const MexAxisConventions agtConventions(1, 2, 0);

// Stored for a last mesh that has no DISTANCE line of its own.
constexpr float LAST_LEVEL_DISTANCE = 1000000.0f;

using w4dloading::leadingDouble;
using w4dloading::leadingFloat;

// A count or level of detail as atoi reads it; negative values count as 0.
std::uint32_t leadingUnsigned(const string& text)
{
    const double value = leadingDouble(text);
    // Both bounds are tested before the cast, because converting a double outside the range of the
    // integer is undefined. "-3" gives 0, "2.9" gives 2 and "5000000000" gives 4294967295.
    return value <= 0.0 ? 0u : value >= 4294967295.0 ? 4294967295u : std::uint32_t(value);
}

// Room reserved for a block's entries: the header's count, bounded, since the entries follow anyway.
std::size_t expectedEntries(const string& text)
{
    // A header count of 3 reserves 3 and one of 500 reserves 64. The count is not compared with
    // the entries that follow.
    return std::min<std::size_t>(leadingUnsigned(text), 64);
}
} // namespace

bool W4dEntityFileReader::fail(const string& reason)
{
    // Later failures often follow from the first, so only the first reason is kept until a new
    // read clears it. The result is false so that callers can return the call directly.
    if (failure_.empty())
        failure_ = reason;
    return false;
}

bool W4dEntityFileReader::readFile(W4dEntity* pEntity, const SysPathName& path, const string& resolutionSet)
{
    failure_.clear();
    // The extension is compared exactly, in lower case. The resolution set matters to "edf" files
    // only, and only they update resolutionSets_.
    const string extension = path.extension();
    if (extension == "edf")
    {
        W4dModelFileReader reader;
        const bool result = reader.read(pEntity, path, resolutionSet);
        resolutionSets_ = reader.hasResolutionSets();
        return result;
    }
    if (extension == "cdf")
        return readCompositeFile(pEntity, path);
    if (extension == "lod")
        return readLODFile(pEntity, path);
    return fail("Unknown model file extension: " + extension);
}

bool W4dEntityFileReader::readLODFile(W4dEntity* pEntity, const SysPathName& path)
{
    // Cleared here as well, since readShadow() enters this method without going through
    // readFile().
    failure_.clear();
    RenImportConventionsScope scope;
    scope.set(lodConventions);
    SysPathName directory = path.directory();
    // A path without a directory part can yield itself here; an empty directory keeps the file's
    // own name from being put before the mesh file names.
    if (directory.pathname() == path.pathname())
        directory = SysPathName();

    bool result = false;
    if (!path.existsAsFile())
        fail("File does not exist");
    else
    {
        UtlLineTokeniser tokeniser(path);
        if (tokeniser.finished())
            fail("Empty file");
        else
        {
            result = readMeshLevels(*pEntity, tokeniser, directory);
            // readMeshLevels() stops at the first line that is not one of its own, so from here on
            // only animation blocks may follow, any number of them.
            while (result && !tokeniser.finished())
            {
                if (tokeniser.tokens()[0] == "ANIMATION_DATA")
                    result = readAnimationData(pEntity, tokeniser);
                else
                    result = fail("ANIMATION_DATA expected");
            }
        }
    }
    // Done after a failure too, since the levels read before it may already be on the entity.
    pEntity->name(path.filename());
    if (!w4dEntityNeedsLighting(*pEntity))
        pEntity->doNotLight(true);
    return result;
}

// distanceDue makes MESH and DISTANCE lines alternate. "MESH", "DISTANCE 50", "MESH" gives the
// distances 50 and 1000000, so the second mesh serves as the last level. "MESH", "DISTANCE 50",
// "EMPTY_MESH" gives 50 alone, with no mesh for what lies beyond.
bool W4dEntityFileReader::readMeshLevels(W4dEntity& entity, UtlLineTokeniser& tokeniser, const SysPathName& directory)
{
    ctl_vector<RenMeshInstance*> meshes;
    ctl_vector<float> distances;
    bool distanceDue = false;
    bool ok = true;
    bool done = false;
    while (ok && !done && !tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& keyword = tokens[0];
        if (keyword == "MESH")
        {
            if (distanceDue)
                ok = fail("DISTANCE line required");
            else if (tokens.size() != 3)
                ok = fail("3 items expected on MESH line");
            else
            {
                SysPathName file = directory;
                file.combine(SysPathName(tokens[1]));
                RenImportConventionsScope meshScope;
                SysPathName agt = file;
                agt.setExtension("agt");
                // The "agt" file is not read here; that it exists is enough to choose the other
                // axes, which must be set before the mesh is loaded.
                if (agt.existsAsFile())
                    meshScope.set(agtConventions);
                RenMeshInstance* pMesh = file.existsAsFile() ? RenFixedMeshInstance::load(file, tokens[2], 1.0) : nullptr;
                // Null stands for both a missing file and a mesh name not found in it.
                if (pMesh == nullptr)
                    ok = fail("File does not exist or mesh not found in file");
                else
                {
                    meshes.push_back(pMesh);
                    distanceDue = true;
                }
            }
        }
        else if (keyword == "DISTANCE")
        {
            // Converted ahead of the checks, but the second item is touched only when the count is
            // right. The 0 used otherwise is not stored, because the wrong count fails below.
            const float distance = tokens.size() == 2 ? w4dloading::leadingFloat(tokens[1]) : 0.0f;
            if (!distanceDue)
                ok = fail("MESH line required");
            else if (tokens.size() != 2)
                ok = fail("2 items expected on DISTANCE line");
            else if (distance < 0.0f)
                ok = fail("Negative distances not allowed");
            else if (!distances.empty() && !(distance > distances.back()))
                ok = fail("Distance values must increase");
            else
            {
                // The stored distances rise strictly: after 50, another 50 is refused and 60 is
                // taken.
                distances.push_back(distance);
                distanceDue = false;
            }
        }
        else if (keyword == "EMPTY_MESH")
        {
            if (distanceDue)
                ok = fail("DISTANCE line required");
            else if (tokens.size() != 1)
                ok = fail("1 item expected on EMPTY_MESH line");
            else
                done = true;
        }
        else
            break;
        // A failing line stays current. So does a line with a foreign keyword, which left the loop
        // above and is for the caller to judge.
        if (ok)
            tokeniser.parseNextLine();
    }
    // At most one mesh can lack its distance, since a MESH line is refused while one is due; a
    // single entry therefore evens the lists, also after a failure.
    if (distances.size() < meshes.size())
        distances.push_back(LAST_LEVEL_DISTANCE);
    if (meshes.empty())
        return fail("No MESH data found");
    // The levels read before a failure stay on the entity.
    entity.physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(meshes, distances))));
    return ok;
}

bool W4dEntityFileReader::readAnimationData(W4dEntity* pEntity, UtlLineTokeniser& tokeniser)
{
    // Steps over the ANIMATION_DATA line itself.
    tokeniser.parseNextLine();
    while (!tokeniser.finished())
    {
        const string& keyword = tokeniser.tokens()[0];
        bool ok = false;
        if (keyword == "UV_TRANSLATE")
            ok = readUVTranslate(pEntity, tokeniser);
        else if (keyword == "CYCLE_TEXTURE")
            ok = readCycleTexture(pEntity, tokeniser);
        else if (keyword == "COLOUR_PULSE")
            ok = readColourPulse(pEntity, tokeniser);
        else if (keyword == "GENERIC_LIGHT")
            ok = readGenericLight(pEntity, tokeniser);
        else if (keyword == "END")
        {
            // END is consumed, so the caller finds the next section. This is the one way to
            // succeed: running out of lines is a failure.
            tokeniser.parseNextLine();
            return true;
        }
        else
            return fail("Unrecognised keyword");
        if (!ok)
            return false;
    }
    return fail("END expected");
}

bool W4dEntityFileReader::readUVTranslate(W4dEntity* pEntity, UtlLineTokeniser& tokeniser)
{
    const auto& tokens = tokeniser.tokens();
    bool ok = true;
    if (tokens.size() != 6)
        ok = fail("6 data items expected");
    else if (tokens[4] != "MAX_LOD")
        ok = fail("5th item must be MAX_LOD");
    else
    {
        // "UV_TRANSLATE skin 0.5 0 MAX_LOD 2" gives the speed (0.5, 0) and 2 as the last level of
        // detail.
        const MexVec2 speed(leadingFloat(tokens[2]), leadingFloat(tokens[3]));
        autoAnimation(pEntity).addData(new W4dUVTranslateData(tokens[1], W4dAnimationData::noEndLength(),
                                                              leadingUnsigned(tokens[5]), speed, MexVec2(0, 0)));
    }
    // Comes after the last use of the items, which belong to the current line. The line is
    // consumed on failure too.
    tokeniser.parseNextLine();
    return ok;
}

bool W4dEntityFileReader::readCycleTexture(W4dEntity* pEntity, UtlLineTokeniser& tokeniser)
{
    if (tokeniser.tokens().size() != 2)
        return fail("2 data items expected");
    auto* pCycle = new W4dCycleMultiTextureData(W4dAnimationData::noEndLength(),
                                                expectedEntries(tokeniser.tokens()[1]));
    tokeniser.parseNextLine();
    bool ok = true;
    // Three letters are enough to close the block, so END_CYCLE does it as well as END; an entry's
    // first item must therefore not begin with END.
    while (ok && !tokeniser.finished() && tokeniser.tokens()[0].substr(0, 3) != "END")
    {
        const auto& tokens = tokeniser.tokens();
        if (tokens.size() != 7)
            ok = fail("7 data items expected");
        else if (tokens[3] != "FRAMES")
            ok = fail("4th item must be FRAMES");
        else if (tokens[5] != "MAX_LOD")
            ok = fail("6th item must be MAX_LOD");
        else
        {
            pCycle->add(new W4dCycleTextureData(tokens[0], leadingUnsigned(tokens[1]), leadingUnsigned(tokens[2]),
                                                leadingUnsigned(tokens[4])));
            tokeniser.parseNextLine();
        }
    }
    // Added after a failing entry too: the animation takes over the object, which would otherwise
    // have no owner, and the entries before the failure stay in effect.
    autoAnimation(pEntity).addData(pCycle);
    if (tokeniser.finished())
        return ok ? fail("END expected") : false;
    // Steps over the END line, or over the entry that failed.
    tokeniser.parseNextLine();
    return ok;
}

bool W4dEntityFileReader::readColourPulse(W4dEntity* pEntity, UtlLineTokeniser& tokeniser)
{
    if (tokeniser.tokens().size() != 2)
        return false;
    auto* pPulse = new W4dMultiColourPulseData(expectedEntries(tokeniser.tokens()[1]), 0);
    tokeniser.parseNextLine();
    bool ok = true;
    // Closed by any first item that begins with END, as in readCycleTexture().
    while (ok && !tokeniser.finished() && tokeniser.tokens()[0].substr(0, 3) != "END")
    {
        const auto& tokens = tokeniser.tokens();
        if (tokens.size() != 13)
            ok = fail("Line should have 13 items");
        else if (tokens[1] != "FROM")
            ok = fail("2nd item must be FROM");
        else if (tokens[5] != "TO")
            ok = fail("6th item must be TO");
        else if (tokens[9] != "EVERY")
            ok = fail("10th item must be EVERY");
        else if (tokens[11] != "MAX_LOD")
            ok = fail("12th item must be MAX_LOD");
        else
        {
            // Takes three items from the given index, written on a scale of 0 to 255: 51 becomes
            // 0.2. FROM is item 1 and TO item 5, so the colours begin at 2 and 6. Alpha is 1
            // throughout.
            const auto colour = [&tokens](std::size_t at) {
                return RenColour(leadingFloat(tokens[at]) / 255.0f, leadingFloat(tokens[at + 1]) / 255.0f,
                                 leadingFloat(tokens[at + 2]) / 255.0f, 1.0f);
            };
            pPulse->add(new W4dColourPulseData(tokens[0], colour(2), colour(6), leadingDouble(tokens[10])));
            tokeniser.parseNextLine();
        }
    }
    // As with texture cycles, the object goes to the animation even when an entry failed.
    autoAnimation(pEntity).addData(pPulse);
    if (tokeniser.finished())
        return ok ? fail("END expected") : false;
    tokeniser.parseNextLine();
    return ok;
}

bool W4dEntityFileReader::readGenericLight(W4dEntity* pEntity, UtlLineTokeniser& tokeniser)
{
    // Held by a smart pointer because many lines below return early; the light is freed there and
    // reaches the entity only when the whole block is good.
    auto pLight = std::make_unique<W4dLightData>(string());
    // One flag for each clause, since clauses may come in any order; they are checked together
    // once END is reached.
    bool type = false, scope = false, colour = false, direction = false, position = false;
    bool attenuations = false, range = false, dummyMesh = false;
    bool pointLight = true;
    ctl_vector<float> times;
    ctl_vector<float> intensities;
    bool timesGiven = false, intensitiesGiven = false;

    tokeniser.parseNextLine();
    while (!tokeniser.finished() && tokeniser.tokens()[0] != "END")
    {
        const auto& tokens = tokeniser.tokens();
        const string& clause = tokens[0];
        // Checks the item count, 2 or 4 including the keyword. It must come before vec(), which
        // reads items 1 to 3 unchecked.
        const auto items = [this, &tokens](std::size_t n) {
            if (tokens.size() == n)
                return true;
            return fail(n == 2 ? "2 items required on this line" : "4 items required on this line");
        };
        const auto vec = [&tokens]() {
            return MexVec3(leadingFloat(tokens[1]), leadingFloat(tokens[2]), leadingFloat(tokens[3]));
        };
        if (clause == "TYPE")
        {
            if (!items(2))
                return false;
            if (tokens[1] == "POINT")
                pointLight = true;
            else if (tokens[1] == "DIRECTIONAL")
                pointLight = false;
            else
                return fail("illegal type specified");
            pLight->lightType(pointLight ? W4dLightData::POINT : W4dLightData::DIRECTIONAL);
            type = true;
        }
        else if (clause == "SCOPE")
        {
            if (!items(2))
                return false;
            static const char* const scopes[] = {"LOCAL_LIGHT", "DOMAIN_LIGHT", "DOMAIN_COMPOSITE", "GLOBAL_LIGHT",
                                                 "DYNAMIC_LIGHT"};
            const auto at = std::find(std::begin(scopes), std::end(scopes), tokens[1]);
            if (at == std::end(scopes))
                return fail("illegal light scope specified");
            // The position in the list is the enumerator's value, so the names must stay in the
            // order of LightScope: DOMAIN_LIGHT is found at 1 and becomes the enumerator with
            // value 1.
            pLight->scope(W4dLightData::LightScope(at - std::begin(scopes)));
            scope = true;
        }
        else if (clause == "COLOUR")
        {
            if (!items(4))
                return false;
            const MexVec3 rgb = vec();
            // The components are used as written, not divided by 255 as in readColourPulse(), so
            // full red is "COLOUR 1 0 0".
            pLight->colour(RenColour(rgb.x(), rgb.y(), rgb.z(), 1.0f));
            colour = true;
        }
        else if (clause == "DIRECTION")
        {
            if (!items(4))
                return false;
            pLight->direction(vec());
            direction = true;
        }
        else if (clause == "POSITION")
        {
            if (!items(4))
                return false;
            const MexVec3 at = vec();
            pLight->position(MexPoint3d(at.x(), at.y(), at.z()));
            position = true;
        }
        else if (clause == "ATTENUATIONS")
        {
            if (!items(4))
                return false;
            const MexVec3 factors = vec();
            pLight->attenuations(factors.x(), factors.y(), factors.z());
            attenuations = true;
        }
        else if (clause == "RANGE")
        {
            if (!items(2))
                return false;
            pLight->range(leadingFloat(tokens[1]));
            range = true;
        }
        else if (clause == "DUMMY_MESH")
        {
            if (!items(2))
                return false;
            // The name refers to a part of the composite, so a plain entity is refused. Whether
            // the name exists in it is not checked here.
            if (!pEntity->isComposite())
                return fail("Only a composite can have light dummyMesh");
            pLight->dummyMesh(tokens[1]);
            pLight->dummyMeshOwner(pEntity);
            dummyMesh = true;
        }
        else if (clause == "TIMES" || clause == "INTENSITIES")
        {
            const bool isTimes = clause == "TIMES";
            if (tokens.size() < 2)
                return fail(isTimes ? "At least 1 time is required" : "At least 1 intensity is required");
            ctl_vector<float>& values = isTimes ? times : intensities;
            // Values are appended, so a long list may span lines: "TIMES 0 1" and then "TIMES 2"
            // gives 0, 1, 2.
            for (std::size_t i = 1; i < tokens.size(); ++i)
                values.push_back(leadingFloat(tokens[i]));
            (isTimes ? timesGiven : intensitiesGiven) = true;
        }
        else
            return fail("Unrecognised keyword");
        tokeniser.parseNextLine();
    }
    if (tokeniser.finished())
        return fail("END expected");

    // The first missing clause in this order is the one reported. TIMES and INTENSITIES may be
    // left out.
    if (!type)
        return fail("TYPE clause missing");
    if (!scope)
        return fail("SCOPE clause missing");
    if (!colour)
        return fail("COLOUR clause missing");
    if (!direction)
        return fail("DIRECTION clause missing");
    if (!attenuations)
        return fail("ATTENUATIONS clause missing");
    if (!range)
        return fail("RANGE clause missing");
    // Either clause is enough to place the light.
    if (!dummyMesh && !position)
        return fail("DUMMY_MESH or POSITION clause missing");
    // Reached only after the clause checks, so a DIRECTIONAL light with a missing clause reports
    // that clause instead.
    if (!pointLight)
        return fail("Only POINT lights currently supported");
    // The plan below is built from both lists, so one alone is refused; with neither, no plan is
    // set.
    if (timesGiven != intensitiesGiven)
        return fail("TIMES and INTENSITIES must be defined together");
    if (intensitiesGiven)
        pLight->intensityPlan(CtlCountedPtr<PhysScalarPlan>(new PhysLinearScalarPlan(times, intensities)));
    // Ownership passes to the animation here, after the last check that can fail.
    autoAnimation(pEntity).addData(pLight.release());
    tokeniser.parseNextLine();
    return true;
}

// Finds the entity's "auto_" animation, or makes it on first use, so that the blocks of a file all
// add to the same one. The table keeps the animation; callers get a reference to add data through.
W4dEntityAnimation& W4dEntityFileReader::autoAnimation(W4dEntity* pEntity)
{
    W4dEntity::AnimationTablePtr* pTable = pEntity->animations();
    if (pTable == nullptr || !pTable->isSet())
    {
        pEntity->animations(W4dEntity::AnimationTablePtr(new W4dAnimationTable()));
        // Fetched again, because the earlier pointer may have been null.
        pTable = pEntity->animations();
    }
    W4dEntityAnimation* pAnimation = nullptr;
    if (!(*pTable)->animation("auto_", &pAnimation))
    {
        pAnimation = new W4dEntityAnimation(string("auto_"));
        // Set once, when the animation is made, so an existing "auto_" animation keeps its own
        // setting.
        pAnimation->autoPlay(true);
        (*pTable)->add(pAnimation);
    }
    return *pAnimation;
}
