#include "world/loading/entityfilereader.hpp"

#include "maths/axisconventions.hpp"
#include "render/importconventions.hpp"
#include "render/meshinstance.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entitymaterials.hpp"
#include "world/loading/impl/textnumbers.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"

namespace
{
// Forwards +x, up +z, left-handed: the axes of level-of-detail and composite files.
const MexAxisConventions lodConventions(1, 3, 1);
// Of a mesh file with an "agt" file beside it: forwards +x, up +y, right-handed.
const MexAxisConventions agtConventions(1, 2, 0);

constexpr float LAST_LEVEL_DISTANCE = 1000000.0f;
} // namespace

bool W4dEntityFileReader::fail(const string& reason)
{
    if (failure_.empty())
        failure_ = reason;
    return false;
}

bool W4dEntityFileReader::readFile(W4dEntity* pEntity, const SysPathName& path, const string& resolutionSet)
{
    failure_.clear();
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
    failure_.clear();
    RenImportConventionsScope scope;
    scope.set(lodConventions);
    SysPathName directory = path.directory();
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
            while (result && !tokeniser.finished())
            {
                if (tokeniser.tokens()[0] == "ANIMATION_DATA")
                    result = readAnimationData(pEntity, tokeniser);
                else
                    result = fail("ANIMATION_DATA expected");
            }
        }
    }
    pEntity->name(path.filename());
    if (!w4dEntityNeedsLighting(*pEntity))
        pEntity->doNotLight(true);
    return result;
}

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
                if (agt.existsAsFile())
                    meshScope.set(agtConventions);
                RenMeshInstance* pMesh = file.existsAsFile() ? RenFixedMeshInstance::load(file, tokens[2], 1.0) : nullptr;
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
        if (ok)
            tokeniser.parseNextLine();
    }
    if (distances.size() < meshes.size())
        distances.push_back(LAST_LEVEL_DISTANCE);
    if (meshes.empty())
        return fail("No MESH data found");
    // The levels read before a failure stay on the entity.
    entity.physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(meshes, distances))));
    return ok;
}

// The data lines (texture scrolls and cycles, colour pulses, lights) come with the animation data
// readers; until then a block holds only its END line, and any other line fails it.
bool W4dEntityFileReader::readAnimationData(W4dEntity*, UtlLineTokeniser& tokeniser)
{
    tokeniser.parseNextLine();
    if (tokeniser.finished())
        return fail("END expected");
    if (tokeniser.tokens()[0] != "END")
        return fail("Unrecognised keyword");
    tokeniser.parseNextLine();
    return true;
}

W4dEntityAnimation& W4dEntityFileReader::autoAnimation(W4dEntity* pEntity)
{
    W4dEntity::AnimationTablePtr* pTable = pEntity->animations();
    if (pTable == nullptr || !pTable->isSet())
    {
        pEntity->animations(W4dEntity::AnimationTablePtr(new W4dAnimationTable()));
        pTable = pEntity->animations();
    }
    W4dEntityAnimation* pAnimation = nullptr;
    if (!(*pTable)->animation("auto_", &pAnimation))
    {
        pAnimation = new W4dEntityAnimation(string("auto_"));
        pAnimation->autoPlay(true);
        (*pTable)->add(pAnimation);
    }
    return *pAnimation;
}
