// Composite description files (".cdf"): a composite whose links are the node tree of the first
// level's model file, each level's model file giving the links their meshes by node name.
#include "world/loading/entityfilereader.hpp"

#include "maths/axisconventions.hpp"
#include "render/importconventions.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/modelmeshset.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entitymaterials.hpp"
#include "world/icomposite.hpp"
#include "world/loading/impl/textnumbers.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/shadow.hpp"

#include <string>

// What the MODEL lines build up before the links get their mesh objects. links and meshLists grow
// together, so during the read a link's id is its index in both. The meshes belong to this object
// until makeLinkMeshObjects() hands them to the level-of-detail tables; the links do not belong to
// it.
struct W4dEntityFileReader::CompositeSection
{
    using MeshList = ctl_vector<RenMeshInstance*>;

    CompositeSection(W4dEntity& entity, const SysPathName& dir) : model(entity), directory(dir) {}
    // Frees the meshes that a failed read left behind; lists already handed over were cleared, so
    // nothing is deleted twice. The link ids served as indexes only, so they go back to 0.
    ~CompositeSection()
    {
        for (MeshList& list : meshLists)
            for (RenMeshInstance* pMesh : list)
                delete pMesh;
        for (W4dEntity* pLink : links)
            pLink->linkId(0);
    }
    // A copy would delete the same meshes a second time.
    CompositeSection(const CompositeSection&) = delete;
    CompositeSection& operator=(const CompositeSection&) = delete;

    W4dEntity& model;
    SysPathName directory;
    ctl_vector<float> distances;
    // By link id: the links in order of creation, each one's meshes level by level.
    ctl_vector<W4dEntity*> links;
    ctl_vector<MeshList> meshLists;

    SysPathName inDirectory(const string& name) const
    {
        SysPathName result = directory;
        result.combine(SysPathName(name));
        return result;
    }
};

bool W4dEntityFileReader::readCompositeFile(W4dEntity* pEntity, const SysPathName& path)
{
    failure_.clear();
    RenImportConventionsScope scope;
    scope.set(MexAxisConventions(1, 3, 1));
    SysPathName directory = path.directory();
    if (directory.pathname() == path.pathname())
        directory = SysPathName();
    // Set before the file is looked for, so the entity carries the file's name even when the read
    // fails.
    pEntity->name(path.filename());
    if (!path.existsAsFile())
        return fail("File does not exist");

    UtlLineTokeniser tokeniser(path);
    CompositeSection section(*pEntity, directory);
    // Every line counts: one failing line fails the read, whatever follows it.
    bool result = readModelSection(section, tokeniser);
    bool unrecognised = false;
    bool shadowRead = false;
    while (!tokeniser.finished() && !unrecognised)
    {
        const string& keyword = tokeniser.tokens()[0];
        // In these lines the reader stands left of the &&, so it runs even after an earlier
        // failure. The other way round it would be skipped, the tokeniser would not advance and
        // the loop would not end.
        if (keyword == "MESH_RANGES")
            result = readMeshRanges(*pEntity, tokeniser) && result;
        else if (keyword == "SHADOW_FIXED" || keyword == "SHADOW_PROJ")
        {
            result = readShadow(*pEntity, tokeniser, directory) && result;
            shadowRead = true;
        }
        else if (keyword == "ANIMATION_DATA")
            result = readAnimationData(pEntity, tokeniser) && result;
        else
            unrecognised = true;
    }
    // After a failed MODEL section the loop may stop here on a line that section left unread;
    // fail() keeps the earlier reason then.
    if (unrecognised)
        return fail("Unrecognised keyword");
    if (!pEntity->isComposite())
        return fail("No composite was made");
    if (result)
    {
        pEntity->composite().updateLevelsOfDetail();
        pEntity->updateBoundingVolume();
        // An entity with a shadow line keeps its lighting setting, whatever its materials need.
        if (!shadowRead && !w4dEntityNeedsLighting(*pEntity))
            pEntity->doNotLight(true);
    }
    return result;
}

// MODEL and DISTANCE lines alternate, one pair for each level. "MODEL a", "DISTANCE 40", "MODEL b"
// gives the distances 40 and 1000000: a last model without a distance gets the large one. The
// first line that does not fit is left for the caller.
bool W4dEntityFileReader::readModelSection(CompositeSection& section, UtlLineTokeniser& tokeniser)
{
    bool levelGood = true;
    std::uint32_t level = 0;
    while (levelGood && failure_.empty() && !tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] != "MODEL")
            break;
        if (tokens.size() != 2)
            return fail("2 items expected");
        {
            RenModelMeshSet set;
            RenMesh::loadFromFile(section.inDirectory(tokens[1]), set);
            if (level == 0)
            {
                // Only the first level creates links; later levels find them by name. The
                // composite must exist before addLevelMeshes() runs, since that looks the links up
                // through the model.
                W4dEntity::Entities trees;
                for (const RenModelMeshEntry* pNode : set.root().children())
                    trees.push_back(makeLinkTree(section, nullptr, *pNode));
                section.model.makeComposite(trees);
            }
            levelGood = addLevelMeshes(section, level, set.root());
            tokeniser.parseNextLine();
        }
        if (tokeniser.finished() || tokeniser.tokens()[0] != "DISTANCE")
        {
            section.distances.push_back(1000000.0f);
            break;
        }
        if (tokeniser.tokens().size() != 2)
            return fail("2 items expected");
        section.distances.push_back(w4dloading::leadingFloat(tokeniser.tokens()[1]));
        tokeniser.parseNextLine();
        ++level;
    }
    // Any MODEL line that got this far has added a distance, so an empty list means that the
    // section did not begin with one.
    if (section.distances.empty())
        return fail("No model data found");
    if (section.model.isComposite())
        makeLinkMeshObjects(section);
    return failure_.empty();
}

W4dEntity* W4dEntityFileReader::makeLinkTree(CompositeSection& section, W4dEntity* pParent,
                                             const RenModelMeshEntry& node)
{
    W4dEntity* pLink = new W4dEntity(pParent, node.transform());
    pLink->name(node.meshName());
    // The id is taken before the two lists grow, which makes it this link's index in both. Parents
    // come before their children: a top node gets 0, its first child 1 and that child's own first
    // child 2.
    pLink->linkId(std::uint32_t(section.meshLists.size()));
    section.links.push_back(pLink);
    section.meshLists.push_back(CompositeSection::MeshList());
    for (const RenModelMeshEntry* pChild : node.children())
        makeLinkTree(section, pLink, *pChild);
    return pLink;
}

// Walks one level's node tree and appends each node's mesh to the list of the link with the same
// name. The root and unnamed nodes are passed over, but their children are still visited.
bool W4dEntityFileReader::addLevelMeshes(CompositeSection& section, std::uint32_t level, const RenModelMeshEntry& node)
{
    const string& name = node.meshName();
    if (!node.isRoot() && !name.empty())
    {
        W4dEntity* pLink = nullptr;
        if (!section.model.findLink(name, &pLink))
            return fail("Link in lower LOD does not exist in LOD 0( possibly case wrong? ): " + name);
        if (RenFixedMeshInstance* pMesh = node.loadMeshInstance())
        {
            CompositeSection::MeshList& list = section.meshLists[pLink->linkId()];
            // A list must hold exactly one mesh for each earlier level: at level 2 its size has to
            // be 2. A smaller size means a gap, and a larger one a second mesh for the same link
            // within this level.
            if (list.size() != level)
            {
                // The mesh is in no list yet, so the section's destructor would not free it.
                delete pMesh;
                return fail("Link " + name + " has Mesh at LOD " + string(std::to_string(level)) +
                            "but not at a previous LOD");
            }
            list.push_back(pMesh);
        }
    }
    for (const RenModelMeshEntry* pChild : node.children())
        if (!addLevelMeshes(section, level, *pChild))
            return false;
    return true;
}

void W4dEntityFileReader::makeLinkMeshObjects(CompositeSection& section)
{
    for (W4dEntity* pLink : section.model.composite().links())
    {
        CompositeSection::MeshList& list = section.meshLists[pLink->linkId()];
        if (!list.empty())
        {
            pLink->physicalObject(
                new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(list, section.distances))));
            // The table has the meshes now; left in the list, they would be deleted by the
            // section's destructor as well.
            list.clear();
        }
        pLink->linkId(0);
    }
}

bool W4dEntityFileReader::readMeshRanges(W4dEntity& entity, UtlLineTokeniser& tokeniser)
{
    // A copy, because the tokeniser moves on before the items are used. Moving on first means that
    // the line is consumed on failure too, so the caller's loop cannot meet it again.
    const UtlLineTokeniser::Tokens tokens = tokeniser.tokens();
    tokeniser.parseNextLine();
    if (tokens.size() < 2)
        return fail("Range values must be supplied");
    W4dEntity* pLink = nullptr;
    if (!entity.findLink(tokens[1], &pLink))
        return fail("Mesh not found in hierarchy");
    // A link without a mesh object is no error: the line has no effect then. "MESH_RANGES door 20
    // 60" gives the link door the distances 20 and 60.
    if (const auto* pObject = dynamic_cast<const W4dMeshObject*>(pLink->physicalObject()))
    {
        ctl_vector<float> distances;
        for (std::size_t i = 2; i < tokens.size(); ++i)
            distances.push_back(w4dloading::leadingFloat(tokens[i]));
        pObject->lodTable()->distances(distances);
    }
    return true;
}

bool W4dEntityFileReader::readShadow(W4dEntity& entity, UtlLineTokeniser& tokeniser, const SysPathName& directory)
{
    const UtlLineTokeniser::Tokens tokens = tokeniser.tokens();
    tokeniser.parseNextLine();
    if (tokens.size() != 3)
        return fail("3 items expected");
    // The third item lifts the shadow along z: "SHADOW_FIXED blob.lod 0.05" puts it at (0, 0,
    // 0.05).
    const MexTransform3d transform(MexPoint3d(0, 0, w4dloading::leadingDouble(tokens[2])));
    W4dEntity* pShadow = nullptr;
    if (tokens[0] == "SHADOW_FIXED")
        pShadow = new W4dShadowFixed(&entity, transform);
    else
        pShadow = new W4dShadowProjected2d(&entity, transform);
    SysPathName file = directory;
    file.combine(SysPathName(tokens[1]));
    if (!file.existsAsFile())
        return fail("File does not exist");
    // The shadow's read starts afresh: the first failure of the whole file is kept.
    W4dEntityFileReader shadowReader;
    const bool result = shadowReader.readLODFile(pShadow, file);
    // Must follow the read, since readLODFile() names the entity after its file.
    pShadow->name(tokens[0]);
    return result || fail(shadowReader.failure());
}
