/*
 * Fills an entity from an entity description file. read() sets up the tokeniser, parseLines()
 * picks a method by the first word of a line, and that method reads its own lines and leaves the
 * tokeniser where the next section can start. A ReadState carries what was seen from section to
 * section, and read() uses it at the end to fill in obstacles, lighting and a name. Text put into
 * errorStream() makes errorOccurred() true, which stops parsing and fails the read. The import
 * scale is shared beyond one reader, so it acts on what is loaded after its line.
 */
#include "world/loading/modelfilereader.hpp"

#include "maths/axisconventions.hpp"
#include "render/boundingvolume.hpp"
#include "render/importconventions.hpp"
#include "render/mesh.hpp"
#include "render/meshimportscale.hpp"
#include "render/meshinstance.hpp"
#include "render/modelmeshset.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/stringset.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/entitymaterials.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"
#include "world/shadow.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/loading/animationsectionreader.hpp"
#include "world/loading/impl/modelreadstate.hpp"
#include "world/loading/obstaclefilereader.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"

#include <cctype>
#include <ostream>

namespace
{

string upperCase(std::string_view text)
{
    // The cast matters: std::toupper is undefined for a negative char, which a byte above 127 can
    // be.
    string result(text);
    for (char& c : result)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Stops early at the end of the file, so callers must test finished() before they look at a token.
void advance(UtlLineTokeniser& tokeniser, int count)
{
    for (int i = 0; i < count && !tokeniser.finished(); ++i)
        tokeniser.parseNextLine();
}

// A node with this lower-case prefix is an attachment point of its parent mesh.
bool startsWithA(const string& name)
{
    return name.size() >= 2 && name[0] == 'a' && name[1] == '_';
}

// Depth first, each node before its children; the name ignores case.
const RenModelMeshEntry* findNode(const RenModelMeshEntry& entry, const string& name)
{
    // The root is never an answer, even when its name fits; the search goes straight on to its
    // children.
    if (!entry.isRoot() && UtlTokeniserParser::match(entry.meshName(), name))
        return &entry;
    for (const RenModelMeshEntry* pChild : entry.children())
        if (const RenModelMeshEntry* pFound = findNode(*pChild, name))
            return pFound;
    return nullptr;
}

} // namespace

bool W4dModelFileReader::read(W4dEntity* pEntity, const SysPathName& path, const string& resolutionSet)
{
    hasResolutionSets_ = false;
    ReadState state;
    state.pEntity = pEntity;
    // Set names are compared in upper case, so the request is converted once here and the names of
    // the file as they are read.
    state.requestedSet = upperCase(resolutionSet);
    state.directory = path.directory();
    // When directory() gives the path itself back there is no directory part, and joining file
    // names to it would give wrong paths.
    if (state.directory.pathname() == path.pathname())
        state.directory = SysPathName();
    if (!path.existsAsFile())
    {
        // reportError() wants a tokeniser, and without a file there is only an empty one to give.
        UtlLineTokeniser none(SysPathName{});
        errorStream() << "Model file not found: " << path.pathname();
        reportError(none);
        return false;
    }
    UtlLineTokeniser tokeniser(path);
    setStandardTokens(tokeniser);
    if (!tokeniser.finished())
    {
        // The first line was split before the special tokens were known.
        tokeniser.repeatCurrentLine();
        tokeniser.parseNextLine();
        // parseLines() looks at the first item at once, so it must not start on an empty line.
        while (!tokeniser.finished() && tokeniser.tokens().empty())
            tokeniser.parseNextLine();
    }
    // Lives until read() returns, so that an axis line can change it for all sections that follow.
    RenImportConventionsScope scope;
    state.pScope = &scope;

    bool result = true;
    if (tokeniser.finished())
        errorStream() << "Empty .edf file";
    else
        result = parseLines(tokeniser, state);
    // A section may write an error and still answer true, as an unrecognised keyword does, so a
    // pending error has to turn the result here.
    if (errorOccurred())
    {
        reportError(tokeniser);
        result = false;
    }

    if (result)
    {
        // Without an obstacles line a file of the same name is tried: "crate.edf" looks for
        // "crate.nav". If there is none, that is no error.
        if (!state.obstaclesSeen)
        {
            SysPathName navPath = path;
            navPath.setExtension("nav");
            if (navPath.existsAsFile())
                result = readObstacles(*pEntity, navPath);
        }
        // Sections may have given links other meshes, or taken meshes away, so the composite's own
        // values are worked out again once all lines are read.
        if (pEntity->isComposite())
        {
            pEntity->composite().updateLevelsOfDetail();
            pEntity->updateBoundingVolume();
            pEntity->composite().maxLinkValue();
        }
        // An entity that has no shadow section, and whose look does not need lighting, is taken
        // out of lighting.
        if (!state.shadowSeen && !w4dEntityNeedsLighting(*pEntity))
            pEntity->doNotLight(true);
        if (!state.nameGiven)
            pEntity->name(path.filename());
    }

    // Done after failures too, or the scale would carry over to the next model read. A shadow file
    // without its own import_scale is read under the scale of the model that names it.
    if (state.scaleSet)
        RenMeshImportScale::instance().clear();
    return result;
}

// Every branch has to move the tokeniser on, write an error or answer false; otherwise the loop
// would meet the same line again and never end.
bool W4dModelFileReader::parseLines(UtlLineTokeniser& tokeniser, ReadState& state)
{
    bool result = true;
    while (!tokeniser.finished() && result && !errorOccurred())
    {
        // Copies, because the section methods move the tokeniser on while the keyword is still
        // needed.
        const string keyword = tokeniser.tokens()[0];
        const string upper = upperCase(keyword);
        const std::size_t count = tokeniser.tokens().size();
        // Set names are looked up before the keywords below, so a set called like a keyword hides
        // that keyword.
        bool isSetName = false;
        for (const string& name : state.setNames)
            isSetName = isSetName || name == upper;

        if (match(keyword, "resolution_sets"))
            readResolutionSets(tokeniser, state);
        else if (isSetName)
        {
            // For the chosen set only its name line and its "{" line are stepped over: the
            // contents are then read as ordinary sections, and the "}" is passed by the branch
            // below. Another set is skipped up to the first line that starts with "}".
            if (upper == state.chosenSet)
                advance(tokeniser, 2);
            else
                while (!tokeniser.finished() && tokeniser.tokens()[0] != "}")
                    tokeniser.parseNextLine();
        }
        else if (keyword == "}")
            tokeniser.parseNextLine();
        else if (match(keyword, "mesh") || match(keyword, "model"))
        {
            // One section holds all detail levels, so a second one, even of the other kind, is an
            // error.
            if (state.modelSeen)
                errorStream() << "Only 1 model or mesh section allowed";
            else
            {
                result = match(keyword, "mesh") ? readMeshSection(tokeniser, state) : readModelSection(tokeniser, state);
                state.modelSeen = true;
            }
        }
        else if (match(keyword, "shadow"))
        {
            result = readShadow(tokeniser, state);
            state.shadowSeen = true;
        }
        else if (match(keyword, "animation"))
            result = W4dAnimationSectionReader::readInto(tokeniser, state.pEntity);
        else if (match(keyword, "name"))
        {
            result = checkItemCount(tokeniser, 2, 2);
            if (result)
            {
                state.pEntity->name(tokeniser.tokens()[1]);
                state.nameGiven = true;
                tokeniser.parseNextLine();
            }
        }
        else if (match(keyword, "axis"))
            result = readAxisConventions(tokeniser, *state.pScope);
        else if (match(keyword, "import_scale"))
        {
            double scale = 0.0;
            result = checkItemCount(tokeniser, 2, 2) && parseFloat(tokeniser, 1, scale);
            if (result)
            {
                if (scale > 0.0)
                {
                    // A scale of 1 clears the setting instead of storing it, so that isSet() stays
                    // false and no scaling is done.
                    if (scale != 1.0)
                        RenMeshImportScale::instance().set(scale);
                    else
                        RenMeshImportScale::instance().clear();
                    state.scaleSet = true;
                }
                else
                    errorStream() << "import_scale value must be greater than zero";
                tokeniser.parseNextLine();
            }
        }
        else if (match(keyword, "obstacles"))
        {
            result = checkItemCount(tokeniser, 2, 2);
            if (result)
            {
                const SysPathName obstaclePath = state.inDirectory(tokeniser.tokens()[1]);
                if (obstaclePath.existsAsFile())
                {
                    // The tokeniser moves on only after success, so a failure leaves it on the
                    // line that named the file.
                    result = readObstacles(*state.pEntity, obstaclePath);
                    if (result)
                        tokeniser.parseNextLine();
                }
                else
                    errorStream() << "Obstacle file not found: " << obstaclePath.pathname();
                // Keeps read() from also looking for the file named after the model.
                state.obstaclesSeen = true;
            }
        }
        else if (match(keyword, "attributes"))
        {
            // The opening brace belongs on the next line, where openBlock() looks for it. The
            // model must come first because the attributes go to objects that already exist.
            if (count != 1)
                errorStream() << "attributes section incorrect. No additional tokens expected after 'attributes'";
            else if (!state.modelSeen)
                errorStream() << "attributes section must come after model/mesh section";
            else
            {
                // The block is left on its closing brace, hence the step to the next line.
                result = readAttributes(tokeniser, Entities{state.pEntity});
                if (result)
                    tokeniser.parseNextLine();
            }
        }
        else if (match(keyword, "exclude") || match(keyword, "include"))
        {
            const char* word = match(keyword, "exclude") ? "exclude" : "include";
            if (count != 2 || !match(tokeniser.tokens()[1], "meshes"))
                errorStream() << word << " meshes section incorrect. 'meshes' token expected after '" << word << "'";
            else if (!state.modelSeen)
                errorStream() << word << " meshes section must come after model/mesh section";
            else
            {
                result = readMeshList(tokeniser, *state.pEntity, match(keyword, "exclude"));
                if (result)
                    tokeniser.parseNextLine();
            }
        }
        else
            errorStream() << "Unrecognised keyword";
    }
    return result;
}

void W4dModelFileReader::readResolutionSets(UtlLineTokeniser& tokeniser, ReadState& state)
{
    utlReportInformation("resolution_sets detected.\n");
    hasResolutionSets_ = true;
    // Steps over the keyword line and the line with the opening brace, so the first name is
    // expected on the third line.
    advance(tokeniser, 2);
    state.setNames.clear();
    // One name a line, as only the first item is taken. The closing brace is left for parseLines()
    // to pass.
    while (!tokeniser.finished() && tokeniser.tokens()[0] != "}")
    {
        state.setNames.push_back(upperCase(tokeniser.tokens()[0]));
        tokeniser.parseNextLine();
    }
    // With no names there is nothing to choose, and no later line can be taken for a set.
    if (state.setNames.empty())
        return;
    bool listed = false;
    for (const string& name : state.setNames)
        listed = listed || name == state.requestedSet;
    // With HIGH and LOW defined, a request for "low" chooses LOW. A request for "medium" falls
    // back to HIGH, the first one, as does no request at all; the two cases differ only in what is
    // reported.
    if (listed)
        state.chosenSet = state.requestedSet;
    else if (!state.requestedSet.empty())
    {
        const string text = "resolution set " + state.requestedSet +
                            " has not been found in defined list of model resolution sets. Defaulting to first "
                            "defined resolution_set " +
                            state.setNames.front() + "\n";
        utlReportInformationLevel2(text.c_str());
        state.chosenSet = state.setNames.front();
    }
    else
    {
        utlReportInformation("Model has defined resolution sets - resolution set was not explicitly asked for so "
                             "defaulting to first one\n");
        state.chosenSet = state.setNames.front();
    }
}

// "axis conventions forwards +y up +z rightHanded" has the seven items wanted and gives forwards
// 2, up 3 and handedness 0. The parts after "conventions" may come in any order.
bool W4dModelFileReader::readAxisConventions(UtlLineTokeniser& tokeniser, RenImportConventionsScope& scope)
{
    if (!checkItemCount(tokeniser, 7, 7))
        return false;
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    int forwards = 0;
    int up = 0;
    // Starts at -1 because 0 already means right-handed. For the two axes 0 can stand for "not
    // given", as their values run from 1 to 3 with either sign.
    int handedness = -1;
    if (tokens[1] != "conventions")
        errorStream() << "2nd item must be 'conventions'";
    for (std::size_t i = 2; i < tokens.size() && !errorOccurred(); ++i)
    {
        const string& item = tokens[i];
        if (item == "forwards" || item == "up")
        {
            int axis = 0;
            if (i + 1 < tokens.size())
            {
                static const char* const names[] = {"+x", "-x", "+y", "-y", "+z", "-z"};
                static const int values[] = {1, -1, 2, -2, 3, -3};
                for (int k = 0; k < 6; ++k)
                    if (tokens[i + 1] == names[k])
                        axis = values[k];
            }
            if (axis == 0)
                errorStream() << "Axis specifier expected: +x -x +y -y +z  or  -z";
            else
                (item == "up" ? up : forwards) = axis;
            // The axis belongs to the word before it and must not be looked at as a word of its
            // own.
            ++i;
        }
        else if (item == "rightHanded" || item == "right-Handed")
            handedness = 0;
        else if (item == "leftHanded" || item == "left-Handed")
            handedness = 1;
    }
    // Unknown words are passed over in the loop, so a misspelt handedness shows up here as one
    // that was not specified.
    if (!errorOccurred())
    {
        if (forwards == 0)
            errorStream() << "'forwards' direction not specified";
        else if (up == 0)
            errorStream() << "'up' direction not specified";
        else if (handedness < 0)
            errorStream() << "handedness not specified";
    }
    if (errorOccurred())
    {
        reportError(tokeniser);
        return false;
    }
    scope.set(MexAxisConventions(forwards, up, handedness));
    tokeniser.parseNextLine();
    return true;
}

bool W4dModelFileReader::readDistance(UtlLineTokeniser& tokeniser, ctl_vector<float>& distances)
{
    // The reader has just stepped off a mesh line, so both the end of the file and another keyword
    // mean that the level has no distance.
    if (tokeniser.finished() || !match(tokeniser.tokens()[0], "distance"))
    {
        errorStream() << "'distance' keyword expected";
        return false;
    }
    if (tokeniser.tokens().size() != 2)
    {
        errorStream() << "2 items expected";
        return false;
    }
    double distance = 0.0;
    if (!parseFloat(tokeniser, 1, distance))
        return false;
    // The first distance may be 0, and each later one must be greater than the one before. They
    // are compared as the floats that are stored: 16777217 after 16777216 is refused, because both
    // round to the same float.
    if (distance < 0.0)
        errorStream() << "Negative distances not allowed";
    else if (!distances.empty() && !(float(distance) > distances.back()))
        errorStream() << "Distance values must increase";
    if (errorOccurred())
        return false;
    distances.push_back(float(distance));
    tokeniser.parseNextLine();
    return true;
}

bool W4dModelFileReader::readMeshSection(UtlLineTokeniser& tokeniser, ReadState& state)
{
    ctl_vector<RenMeshInstance*> meshes;
    ctl_vector<float> distances;
    bool ok = true;
    // Reads pairs of a mesh line and a distance line, one pair per detail level, until a line
    // starts with something else.
    while (ok && !tokeniser.finished() && match(tokeniser.tokens()[0], "mesh"))
    {
        if (tokeniser.tokens().size() != 3)
        {
            errorStream() << "3 items expected";
            ok = false;
            break;
        }
        const SysPathName file = state.inDirectory(tokeniser.tokens()[1]);
        const string& meshName = tokeniser.tokens()[2];
        RenMeshInstance* pMesh = nullptr;
        if (file.existsAsFile())
        {
            // Only the first level loads the whole node tree, since the attachment points are the
            // children of its mesh node. Later levels load just the named mesh.
            if (meshes.empty())
            {
                RenModelMeshSet set;
                RenMesh::loadFromFile(file, set);
                if (const RenModelMeshEntry* pNode = findNode(set.root(), meshName))
                {
                    pMesh = pNode->loadMeshInstance();
                    AttachmentPoints points;
                    for (const RenModelMeshEntry* pChild : pNode->children())
                        if (startsWithA(pChild->meshName()))
                            points.push_back({pChild, string()});
                    // Has to happen in this block: the points refer to nodes of the set, which
                    // goes out of scope at its end.
                    if (pMesh != nullptr)
                        addAttachments(*state.pEntity, points);
                }
            }
            else
                pMesh = RenFixedMeshInstance::load(file, meshName, 1.0);
        }
        // Reached alike for a missing file, a missing node and a mesh that could not be loaded.
        if (pMesh == nullptr)
        {
            errorStream() << "File does not exist or mesh not found in file";
            ok = false;
            break;
        }
        // Stored before its distance is read, so that a bad distance line still gets this mesh
        // deleted below.
        meshes.push_back(pMesh);
        tokeniser.parseNextLine();
        ok = readDistance(tokeniser, distances);
    }
    if (ok && meshes.empty())
    {
        errorStream() << "No mesh data found";
        ok = false;
    }
    // Until the detail table is made the meshes belong to this method, so a failure has to delete
    // them. Attachments already added stay on the entity.
    if (!ok)
    {
        for (RenMeshInstance* pMesh : meshes)
            delete pMesh;
        return false;
    }
    state.pEntity->physicalObject(new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(meshes, distances))));
    return true;
}

// Puts the points into groups by name and adds each group to the attachment data under that name.
void W4dModelFileReader::addAttachments(W4dEntity& entity, const AttachmentPoints& points)
{
    const double scale = RenMeshImportScale::instance().isSet() ? RenMeshImportScale::instance().value() : 1.0;
    // The name is the part between "a_" and the next underscore, so "a_gun_1" and "a_gun_2" both
    // belong to "gun", as does a plain "a_gun".
    auto attachmentName = [](const string& nodeName) {
        const std::size_t end = nodeName.find('_', 2);
        return string(nodeName.substr(2, end == string::npos ? string::npos : end - 2));
    };
    // Marks points already handed over, so that each is added once although the inner loop meets
    // it again for later groups.
    ctl_vector<bool> grouped(points.size(), false);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (grouped[i])
            continue;
        const string name = attachmentName(points[i].first->meshName());
        // The size of the group is needed before its data can be asked for. Counting from i is
        // enough, as an earlier point of the same name would have taken this one along.
        std::uint32_t count = 0;
        for (std::size_t j = i; j < points.size(); ++j)
            count += attachmentName(points[j].first->meshName()) == name ? 1 : 0;
        W4dIAttachmentData& data = entity.entityImpl().attachmentDataForEdit(
            W4dManager::instance().nameSet().insert(name), count);
        for (std::size_t j = i; j < points.size(); ++j)
        {
            if (grouped[j] || attachmentName(points[j].first->meshName()) != name)
                continue;
            grouped[j] = true;
            const RenModelMeshEntry& node = *points[j].first;
            const MexPoint3d p = node.transform().position();
            // The node's position is scaled here by hand, while the sizes below are taken from the
            // loaded mesh as they are.
            const MexPoint3d position(p.x() * scale, p.y() * scale, p.z() * scale);
            float size[3] = {0.0f, 0.0f, 0.0f};
            // The mesh is loaded only to measure its box and deleted again. A point without a mesh
            // keeps sizes of zero.
            if (RenFixedMeshInstance* pMesh = node.loadMeshInstance())
            {
                const MexAlignedBox3d& box = pMesh->boundingVolume().box();
                size[0] = float(box.maxCorner().x() - box.minCorner().x());
                size[1] = float(box.maxCorner().y() - box.minCorner().y());
                size[2] = float(box.maxCorner().z() - box.minCorner().z());
                delete pMesh;
            }
            data.add(position, W4dManager::instance().nameSet().insert(points[j].second), size[0], size[1], size[2]);
        }
    }
}

bool W4dModelFileReader::readObstacles(W4dEntity& entity, const SysPathName& path)
{
    W4dObstacleFileReader reader;
    return reader.read(entity.entityImpl().spaceDataForEdit(), path);
}

// Moves to the next line, which must hold "{" alone, and stays on it, so callers step on before
// they read the first entry. On failure the reason has already been reported.
bool W4dModelFileReader::openBlock(UtlLineTokeniser& tokeniser, const char* section)
{
    tokeniser.parseNextLine();
    if (tokeniser.finished())
        errorStream() << "unexpected end of .edf file whilst in " << section << " section";
    else if (tokeniser.tokens()[0] != "{")
        errorStream() << "expecting open bracket after " << section << " section declared";
    else if (tokeniser.tokens().size() != 1)
        errorStream() << "expecting only open bracket after " << section << " section declared, too many tokens";
    else
        return true;
    reportError(tokeniser);
    return false;
}

// Applies each line of the block to all the given entities. A mesh line inside it opens a block of
// the same form for the named links, so this method and readMeshesBlock() call each other. On
// success the tokeniser is left on the closing brace.
bool W4dModelFileReader::readAttributes(UtlLineTokeniser& tokeniser, const Entities& entities)
{
    if (!openBlock(tokeniser, "attributes"))
        return false;
    for (;;)
    {
        tokeniser.parseNextLine();
        if (tokeniser.finished())
        {
            errorStream() << "unexpected end of .edf file whilst in attributes section";
            break;
        }
        const string& keyword = tokeniser.tokens()[0];
        if (keyword == "}")
        {
            if (tokeniser.tokens().size() == 1)
                return true;
            errorStream() << "expecting only close bracket at end of attributes section, too many tokens";
            break;
        }
        // Errors inside a line are reported and the block goes on.
        if (match(keyword, "solid"))
            readSolid(tokeniser, entities);
        else if (match(keyword, "boundingvolume"))
            readBoundingVolume(tokeniser, entities);
        else if (match(keyword, "mesh") || match(keyword, "meshes"))
        {
            // The answer is not used, as a nested block reports its own errors; only running out
            // of lines ends this block as well.
            readMeshesBlock(tokeniser, entities);
            if (tokeniser.finished())
            {
                errorStream() << "unexpected end of .edf file whilst in attributes section";
                break;
            }
        }
        else
        {
            errorStream() << "unrecognised keyword in attributes section";
            break;
        }
    }
    reportError(tokeniser);
    return false;
}

bool W4dModelFileReader::readSolid(UtlLineTokeniser& tokeniser, const Entities& entities)
{
    if (!checkItemCount(tokeniser, 2, 2))
        return false;
    const string& value = tokeniser.tokens()[1];
    if (value != "true" && value != "false" && value != "default")
    {
        errorStream() << "solid keyword must be followed by either true, false or default";
        reportError(tokeniser);
        return false;
    }
    // "default" sets nothing on the visuals and only has a composite work out its solidity again.
    for (W4dEntity* pEntity : entities)
        setSolidity(*pEntity, value != "default", value == "true");
    return true;
}

// Reaches down through nested composites. Each one is brought up to date after its links, so inner
// composites are finished before the outer one is updated.
void W4dModelFileReader::setSolidity(W4dEntity& entity, bool apply, bool solid)
{
    if (apply)
    {
        if (!entity.isComposite())
        {
            // The visual keeps the opposite of what the file says, so solid is passed as 0.
            if (W4dPhysicalObject* pVisual = entity.physicalObject())
                pVisual->notSolid(solid ? 0 : 1);
            return;
        }
        for (W4dEntity* pLink : entity.composite().links())
        {
            if (pLink->isComposite())
                setSolidity(*pLink, true, solid);
            else if (W4dPhysicalObject* pVisual = pLink->physicalObject())
                pVisual->notSolid(solid ? 0 : 1);
        }
    }
    if (entity.isComposite())
        entity.updateCompositeSolidity();
}

bool W4dModelFileReader::readBoundingVolume(UtlLineTokeniser& tokeniser, const Entities& entities)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    // The longest form is "boundingvolume box sphere 1.5 sausage 80%", which has six items.
    if (tokens.size() < 2 || tokens.size() > 6)
    {
        errorStream() << "Wrong number of tokens following boundingvolume keyword";
        reportError(tokeniser);
        return false;
    }
    struct Radius
    {
        bool given = false;
        bool absolute = false;
        double value = 0.0;
    };
    bool box = false;
    bool sphere = false;
    bool sausage = false;
    bool useDefault = false;
    Radius sphereRadius;
    Radius sausageRadius;
    // An absolute number or a number directly followed by "%", consumed when it is one.
    auto readRadius = [&](std::size_t& i, Radius& radius) {
        // With nothing after the shape's name, the radius stays not given and the computed one is
        // kept.
        if (i + 1 >= tokens.size())
            return;
        const string& item = tokens[i + 1];
        double value = 0.0;
        if (utlStringToDouble(item, &value))
            radius = {true, true, value};
        else if (item.size() > 1 && item.back() == '%' &&
                 utlStringToDouble(std::string_view(item).substr(0, item.size() - 1), &value))
            radius = {true, false, value};
        else
            return;
        // Moves on only when a radius was found: in "sphere box" the second word is no number and
        // is left for the loop to read as a shape.
        ++i;
    };
    for (std::size_t i = 1; i < tokens.size() && !errorOccurred(); ++i)
    {
        const string& item = tokens[i];
        if (match(item, "sphere"))
        {
            if (useDefault)
                errorStream() << "boundingvolume keyword must not specify sphere and default";
            sphere = true;
            readRadius(i, sphereRadius);
        }
        else if (match(item, "sausage"))
        {
            if (useDefault)
                errorStream() << "boundingvolume keyword must not specify sausage and default";
            sausage = true;
            readRadius(i, sausageRadius);
        }
        else if (match(item, "box"))
        {
            if (useDefault)
                errorStream() << "boundingvolume keyword must not specify box and default";
            box = true;
        }
        else if (match(item, "default"))
        {
            if (box || sphere || sausage)
                errorStream() << "boundingvolume keyword must not specify default and box/sphere/sausage";
            useDefault = true;
        }
        else
            errorStream() << "boundingvolume keyword must be followed by default, box, sphere or sausage";
    }
    // A sausage alone is not enough: it needs a box or a sphere beside it.
    if (!errorOccurred() && !useDefault && !box && !sphere)
        errorStream() << "boundingvolume keyword must specify either default or at least one of box/sphere";
    if (errorOccurred())
    {
        reportError(tokeniser);
        return false;
    }
    if (useDefault)
        return true;
    for (W4dEntity* pEntity : entities)
    {
        // A composite carries the volume itself, a single entity has it on its visual. An entity
        // with neither is passed over.
        W4dPhysicalObject* pVisual = pEntity->isComposite() ? nullptr : pEntity->physicalObject();
        if (!pEntity->isComposite() && pVisual == nullptr)
            continue;
        auto give = [&](RenFlexiBoundingVolume* pGiven) {
            if (pVisual != nullptr)
                pVisual->boundingVolume(pGiven);
            else
                pEntity->compositeBoundingVolume(pGiven);
        };
        // This first volume serves only to have the shapes computed; the one kept is made from
        // them below.
        give(new RenFlexiBoundingVolume(sausage));
        pEntity->updateBoundingVolume();
        // A visual may answer the update with its mesh's own volume: the shapes are copied into
        // a volume of the entity's own, which keeps the radii set below.
        const RenBoundingVolume& computed = pEntity->boundingVolume();
        RenFlexiBoundingVolume* pVolume = new RenFlexiBoundingVolume(sausage);
        const MexAlignedBox3d box = computed.box();
        pVolume->setBox(box);
        // Where no usable sphere was computed, one is made from the box. The sausage is treated in
        // the same way.
        pVolume->setSphere(computed.sphere().radius() > 0.0f ? computed.sphere() : MexSphere3d(box));
        if (sausage)
            pVolume->setSausage(computed.hasSausage() ? computed.sausage() : MexSausage3d(box));
        if (sphereRadius.given)
        {
            const MexSphere3d computedSphere = pVolume->sphere();
            // With a computed radius of 2, "150%" gives 2 * 150 * 0.01 = 3, while "1.5" gives 1.5
            // whatever was computed. The sphere is then marked fixed, because read() updates a
            // composite's volume once more at the end.
            const double radius = sphereRadius.absolute ? sphereRadius.value
                                                        : computedSphere.radius() * sphereRadius.value * 0.01;
            pVolume->setSphere(MexSphere3d(computedSphere.centre(), float(radius)));
            pVolume->setSphereFixed(true);
        }
        if (sausageRadius.given && pVolume->hasSausage())
        {
            const MexSausage3d computedSausage = pVolume->sausage();
            const double radius = sausageRadius.absolute ? sausageRadius.value
                                                         : computedSausage.radius() * sausageRadius.value * 0.01;
            pVolume->setSausage(MexSausage3d(computedSausage.axis(), float(radius)));
            pVolume->setSausageFixed(true);
        }
        // Comes last because it replaces the volume that the computed shapes may still refer to.
        give(pVolume);
    }
    return true;
}

bool W4dModelFileReader::readMeshesBlock(UtlLineTokeniser& tokeniser, const Entities& entities)
{
    if (tokeniser.tokens().size() < 2)
    {
        errorStream() << "mesh/meshes must be followed by the name of at least one mesh";
        reportError(tokeniser);
        return false;
    }
    bool ok = true;
    Entities links;
    const UtlLineTokeniser::Tokens names = tokeniser.tokens();
    // Every name is looked up in every entity, so all of them must have a link of each name; the
    // first miss ends the search.
    for (std::size_t i = 1; i < names.size() && ok; ++i)
        for (W4dEntity* pEntity : entities)
        {
            W4dEntity* pLink = nullptr;
            if (pEntity->findLink(names[i], &pLink))
                links.push_back(pLink);
            else
            {
                errorStream() << "invalid mesh name specified in mesh/meshes section";
                reportError(tokeniser);
                ok = false;
                break;
            }
        }
    // The block is read even after a bad name, for the links found until then. With the operands
    // swapped its lines would be left over and taken for lines of the outer block.
    return readAttributes(tokeniser, links) && ok;
}

// Reads one link name a line, then takes the meshes away from the listed links or, for include,
// from all the others. The links themselves stay in the composite.
bool W4dModelFileReader::readMeshList(UtlLineTokeniser& tokeniser, W4dEntity& model, bool exclude)
{
    bool ok = openBlock(tokeniser, "include/exclude meshes");
    Entities listed;
    while (ok)
    {
        tokeniser.parseNextLine();
        if (tokeniser.finished())
            errorStream() << "unexpected end of .edf file whilst in include/exclude meshes section";
        else if (tokeniser.tokens()[0] == "}")
        {
            if (tokeniser.tokens().size() == 1)
                break;
            errorStream() << "expecting only close bracket at end of include/exclude meshes section, too many tokens";
        }
        else
        {
            W4dEntity* pLink = nullptr;
            if (model.findLink(tokeniser.tokens()[0], &pLink))
                listed.push_back(pLink);
            else
                errorStream() << "Entity: " << model.name().text() << " was asked to include/exclude mesh "
                              << tokeniser.tokens()[0] << " but this mesh was not found.\n";
        }
        if (errorOccurred())
        {
            reportError(tokeniser);
            ok = false;
        }
    }
    // A link that has no physical object is only mentioned in the log and does not fail the read.
    auto clear = [](W4dEntity& link) {
        if (link.physicalObject() != nullptr)
            link.clearPhysicalObject();
        else
        {
            const string text = "Trying to clear physical mesh on link " + string(link.name().text()) +
                                " but it has no physical object.\n";
            utlReportInformation(text.c_str());
        }
    };
    if (exclude)
        for (W4dEntity* pLink : listed)
            clear(*pLink);
    else if (model.isComposite())
        for (W4dEntity* pLink : model.composite().links())
        {
            // Compared by name: with the links torso, head and tail, a list that holds only head
            // clears torso and tail.
            bool kept = false;
            for (W4dEntity* pListed : listed)
                kept = kept || pListed->name() == pLink->name();
            if (!kept)
                clear(*pLink);
        }
    return ok;
}

// "shadow crate_shadow.edf fixed height 0.02" has the five items wanted. The shadow is an entity
// of its own, filled from the named file by another reader of this class.
bool W4dModelFileReader::readShadow(UtlLineTokeniser& tokeniser, ReadState& state)
{
    const UtlLineTokeniser::Tokens tokens = tokeniser.tokens();
    double height = 0.0;
    if (tokens.size() != 5)
        errorStream() << "5 items expected";
    else if (tokens[3] != "height")
        errorStream() << "4th item must be 'height'";
    else if (!utlStringToDouble(tokens[4], &height))
        errorStream() << "number expected as 5th item";
    else if (shadowDepth_ >= maxShadowDepth)
        errorStream() << "shadow files nested too deeply";
    W4dShadow* pShadow = nullptr;
    const char* shadowName = "";
    bool ok = true;
    if (!errorOccurred())
    {
        // The height lifts the shadow along z above the entity's origin. The terrain kind takes
        // the height itself instead of a transform.
        const MexTransform3d transform(MexPoint3d(0.0, 0.0, height));
        if (tokens[2] == "projected")
        {
            pShadow = new W4dShadowProjected2d(state.pEntity, transform);
            shadowName = "SHADOW_PROJ";
        }
        else if (tokens[2] == "fixed")
        {
            pShadow = new W4dShadowFixed(state.pEntity, transform);
            shadowName = "SHADOW_FIXED";
        }
        else if (tokens[2] == "terrain_projected")
        {
            pShadow = new W4dShadowTerrainProjected(state.pEntity, float(height));
            shadowName = "SHADOW_TERRAIN";
        }
        else
            errorStream() << "3rd item must be 'fixed', 'projected' or 'terrain_projected'";
    }
    if (pShadow != nullptr)
    {
        const SysPathName file = state.inDirectory(tokens[1]);
        bool read = false;
        if (file.existsAsFile())
        {
            W4dModelFileReader shadowReader;
            // A shadow file may name a shadow in turn, so the depth is passed on; without it a
            // file that names itself would recurse without end.
            shadowReader.shadowDepth_ = shadowDepth_ + 1;
            // The same set is asked for, so the shadow follows the model's resolution where its
            // file defines that set.
            read = shadowReader.read(pShadow, file, state.requestedSet);
            if (read)
            {
                // Must follow the read, which gives the entity a name from the file.
                pShadow->name(shadowName);
                setSolidity(*pShadow, true, false);
            }
        }
        else
            errorStream() << "File does not found: " << file.pathname();
        // The shadow's own reader has reported why its file failed.
        if (!read)
        {
            // The shadow was made with the entity as its parent, so a half-read one is removed and
            // not left there.
            delete pShadow;
            ok = false;
        }
    }
    if (errorOccurred())
    {
        reportError(tokeniser);
        ok = false;
    }
    // Comes after reportError(), which is given the tokeniser while it is still on the shadow
    // line.
    tokeniser.parseNextLine();
    return ok;
}
