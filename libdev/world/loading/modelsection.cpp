// The "model" section of entity description files: a composite whose links are the nodes of the
// first level's mesh file, with meshes from every level's file or from a skin file.
#include "world/loading/modelfilereader.hpp"

#include "world/loading/impl/modelreadstate.hpp"

#include "render/meshimportscale.hpp"
#include "render/meshinstance.hpp"
#include "render/mesh.hpp"
#include "render/modelmeshset.hpp"
#include "render/skinnedmesh.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/skinnedmeshreader.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/skinnedobject.hpp"

#include <memory>
#include <ostream>

namespace
{

// An attachment node is one whose name starts with a lower case "a_"; those two characters alone
// are enough. makeLinks records such nodes as attachment points instead of links, and
// visitLevelNodes passes over them and whatever hangs below them.
bool isAttachmentNode(const RenModelMeshEntry& node)
{
    const string& name = node.meshName();
    return name.size() >= 2 && name[0] == 'a' && name[1] == '_';
}

// The node named exactly so: the node itself, then depth first through its children.
const RenModelMeshEntry* findExact(const RenModelMeshEntry& node, const string& name)
{
    // The root never matches, whatever its name, but the search still goes on into its children.
    // Of several nodes with the same name, the first one met depth first is returned.
    if (!node.isRoot() && node.meshName() == name)
        return &node;
    for (const RenModelMeshEntry* pChild : node.children())
        if (const RenModelMeshEntry* pFound = findExact(*pChild, name))
            return pFound;
    return nullptr;
}

} // namespace

// What the steps of one model section share. makeLinks fills the links, each level then adds
// meshes to the lists, and makeVisuals turns the lists into physical objects. The meshes belong to
// this struct until makeVisuals passes them on, while the links go to the model's composite and
// are only referred to here.
struct W4dModelFileReader::ModelSection
{
    using MeshList = ctl_vector<RenMeshInstance*>;
    struct Bone
    {
        string linkName;
        std::uint32_t index = 0;
    };
    // One skinned mesh as found at level 0, kept by name so that makeVisuals can look up its links
    // after all levels are read.
    struct SkinEntry
    {
        string meshName;
        ctl_vector<Bone> bones;
    };

    explicit ModelSection(W4dEntity& entity) : model(entity) {}
    ~ModelSection()
    {
        // The link ids are only borrowed as list indices during the reading, so they are put back
        // to 0 even when the section ends early.
        for (W4dEntity* pLink : linksById)
            pLink->linkId(0);
        // Meshes still listed here were not taken over by a LOD table, as after a bad distance
        // line.
        for (MeshList& list : meshLists)
            for (RenMeshInstance* pMesh : list)
                delete pMesh;
    }
    // A copy would delete the same meshes a second time.
    ModelSection(const ModelSection&) = delete;
    ModelSection& operator=(const ModelSection&) = delete;

    W4dEntity& model;
    // The index of the level being read, and after the loop the number of levels, counting one
    // that failed.
    std::uint32_t level = 0;
    ctl_vector<float> distances;
    // By link id: the links in order of creation and each one's meshes, level by level.
    ctl_vector<W4dEntity*> linksById;
    ctl_vector<MeshList> meshLists;
    ctl_vector<SkinEntry> skinEntries;
    // Links that serve no level 0 skin, neither as a bone nor by carrying its mesh name. They take
    // fixed meshes from the mesh file of each skinned level.
    ctl_vector<W4dEntity*> plainLinks;
    bool plainLinksFixed = false;

    // Works only for links numbered by makeLinks, and only until makeVisuals sets their ids back
    // to 0.
    MeshList& meshList(const W4dEntity& link) { return meshLists[link.linkId()]; }
};

// Reads pairs of lines, a model line and its distance line, then the override lines that follow. A
// model line has either 2 items, the keyword and a mesh file, or 4, with "Skin" and a skin file
// after them. A level that fails ends the loop, but the visuals are still made from the meshes
// gathered so far and the result is false.
bool W4dModelFileReader::readModelSection(UtlLineTokeniser& tokeniser, ReadState& state)
{
    ModelSection section(*state.pEntity);
    bool levelsGood = true;
    while (levelsGood && !tokeniser.finished() && match(tokeniser.tokens()[0], "model"))
    {
        const UtlLineTokeniser::Tokens tokens = tokeniser.tokens();
        if (tokens.size() == 1)
            errorStream() << "2 items expected";
        else if (tokens.size() != 2 && !(tokens.size() == 4 && match(tokens[2], "Skin")))
            errorStream() << "Invalid model section/skin declaration";
        // A broken level or distance line ends the section with no visuals.
        if (errorOccurred())
            return false;
        const bool skinned = tokens.size() == 4;

        RenModelMeshSet set;
        RenMesh::loadFromFile(state.inDirectory(tokens[1]), set);
        // Links come from the first level alone; later levels can only add meshes to links that
        // exist by then.
        if (section.level == 0)
            makeLinks(section, set);
        levelsGood = skinned ? addSkinnedLevel(section, set, state.inDirectory(tokens[3]))
                             : addPlainLevel(section, set.root());
        // The level's own failure is reported on its line.
        if (!levelsGood)
            reportError(tokeniser);

        // The distance line is read even after a failed level, which keeps the tokeniser in step
        // with the file for the overrides below.
        tokeniser.parseNextLine();
        if (!readDistance(tokeniser, section.distances))
            return false;
        ++section.level;
    }
    // A failed first level has already raised the count to 1, so this catches only a section
    // without a model line.
    if (section.level == 0)
    {
        errorStream() << "No model data found";
        return false;
    }

    // The overrides need this done first, because readOverride refuses a link that has no physical
    // object.
    makeVisuals(section);
    bool overridesGood = true;
    while (!tokeniser.finished() && match(tokeniser.tokens()[0], "override"))
        overridesGood = readOverride(tokeniser, *state.pEntity) && overridesGood;
    return levelsGood && overridesGood;
}

// Builds the link hierarchy from the nodes below the root, parents before children, and gives the
// model its composite. The root itself gets no link.
void W4dModelFileReader::makeLinks(ModelSection& section, const RenModelMeshSet& set)
{
    const double scale = RenMeshImportScale::instance().isSet() ? RenMeshImportScale::instance().value() : 1.0;
    AttachmentPoints points;
    W4dEntity::Entities topLevel;
    auto makeLink = [&](auto& self, const RenModelMeshEntry& node, W4dEntity* pParent) -> W4dEntity* {
        MexTransform3d transform = node.transform();
        const MexPoint3d p = transform.position();
        // Only the position takes the import scale. With a scale of 0.01 a node at (100, 0, 50) is
        // placed at (1, 0, 0.5).
        transform.setPosition(MexPoint3d(p.x() * scale, p.y() * scale, p.z() * scale));
        W4dEntity* pLink = new W4dEntity(pParent, transform);
        pLink->name(node.meshName());
        // The id is the list size before the link is added, so the first link has id 0 and
        // linksById and meshLists can both be indexed by it.
        pLink->linkId(std::uint32_t(section.linksById.size()));
        section.linksById.push_back(pLink);
        section.meshLists.push_back(ModelSection::MeshList());
        for (const RenModelMeshEntry* pChild : node.children())
        {
            if (isAttachmentNode(*pChild))
                points.push_back({pChild, node.meshName()});
            else
                self(self, *pChild, pLink);
        }
        return pLink;
    };
    for (const RenModelMeshEntry* pNode : set.root().children())
    {
        if (isAttachmentNode(*pNode))
            points.push_back({pNode, string()});
        else
            topLevel.push_back(makeLink(makeLink, *pNode, nullptr));
    }
    section.model.makeComposite(topLevel);
    // The points hold pointers to nodes of the set, so they have to be used while the set is still
    // alive.
    addAttachments(section.model, points);
}

// Takes ownership of the mesh, and deletes it if the link refuses it. A link must hold exactly one
// mesh for each earlier level, so that a mesh's place in the list is its level. At level 2 a link
// with a single mesh is refused, and so is a second mesh for one link at the same level.
bool W4dModelFileReader::appendLevelMesh(ModelSection& section, W4dEntity& link, RenMeshInstance* pMesh)
{
    ModelSection::MeshList& list = section.meshList(link);
    if (list.size() != section.level)
    {
        delete pMesh;
        errorStream() << "Link " << link.name().text() << " has Mesh at LOD " << section.level
                      << "but not at a previous LOD";
        return false;
    }
    list.push_back(pMesh);
    return true;
}

// Calls visit for each named node along with the link of that name, a parent before its children.
// The root and nameless nodes are not visited, though their children are. The first missing link
// or failed visit stops the whole walk.
bool W4dModelFileReader::visitLevelNodes(ModelSection& section, const RenModelMeshEntry& node,
                                         const NodeVisit& visit)
{
    if (isAttachmentNode(node))
        return true;
    if (!node.isRoot() && !node.meshName().empty())
    {
        W4dEntity* pLink = nullptr;
        if (!section.model.findLink(node.meshName(), &pLink))
        {
            errorStream() << "Link in lower LOD does not exist in LOD 0: " << node.meshName();
            return false;
        }
        if (!visit(node, *pLink))
            return false;
    }
    for (const RenModelMeshEntry* pChild : node.children())
        if (!visitLevelNodes(section, *pChild, visit))
            return false;
    return true;
}

bool W4dModelFileReader::addPlainLevel(ModelSection& section, const RenModelMeshEntry& root)
{
    return visitLevelNodes(section, root, [&](const RenModelMeshEntry& node, W4dEntity& link) {
        RenFixedMeshInstance* pMesh = node.loadMeshInstance();
        // A node without a mesh is no error. Its link just gets nothing at this level, and
        // appendLevelMesh will then refuse it a mesh at a later one.
        return pMesh == nullptr || appendLevelMesh(section, link, pMesh);
    });
}

// Matches the skin file's meshes to links by name. Bone numbers are positions in the composite's
// list of links, so the skeleton, the pose and the test for plain links all have to follow that
// order.
bool W4dModelFileReader::addSkinnedLevel(ModelSection& section, const RenModelMeshSet& set, const SysPathName& skinFile)
{
    if (!skinFile.existsAsFile())
    {
        errorStream() << "Skin file does not exist.";
        return false;
    }
    // One bone a link, in link order; a parent is the earlier record of its name.
    const W4dEntity::Entities& links = section.model.composite().links();
    RenSkinnedMeshReader::Skeleton skeleton;
    for (const W4dEntity* pLink : links)
    {
        RenSkinnedMeshReader::Bone bone;
        bone.name = string(pLink->name().text());
        // A link directly under the model keeps a negative parent. The search stops at the first
        // record that matches, and it sees earlier links only.
        if (pLink->pParent() != nullptr && pLink->pParent() != &section.model)
            for (std::size_t i = 0; i < skeleton.size() && bone.parent < 0; ++i)
                if (match(skeleton[i].name, pLink->pParent()->name().text()))
                    bone.parent = std::int32_t(i);
        skeleton.push_back(bone);
    }
    const RenSkinnedMeshReader::Entries* pEntries = nullptr;
    if (!RenSkinnedMeshReader::instance().readFile(skeleton, skinFile, pEntries))
    {
        errorStream() << "Skin file was not loaded.";
        return false;
    }
    // The instances are ours: those that no link takes are deleted with this.
    ctl_vector<std::unique_ptr<RenSkinnedMeshInstance>> meshes;
    // Entry m and mesh m belong together from here on, so neither list may be reordered or
    // shortened.
    for (const RenSkinnedMeshReader::Entry& entry : *pEntries)
        meshes.emplace_back(entry.pInstance);

    // The rest pose: each link relative to the model, its parent's pose then its local transform.
    RenSkinnedMeshInstance::Transforms pose;
    for (const W4dEntity* pLink : links)
    {
        MexTransform3d* pTransform = new MexTransform3d(pLink->localTransform());
        // A parent has to come before its children in the links for its pose to be found. Without
        // rotation, a parent at (1, 0, 0) and a child at (0, 2, 0) within it give the child the
        // pose (1, 2, 0).
        for (std::size_t i = 0; i < pose.size(); ++i)
            if (links[i] == pLink->pParent())
                pose[i]->transform(pLink->localTransform(), *pTransform);
        pose.push_back(pTransform);
    }
    for (std::unique_ptr<RenSkinnedMeshInstance>& pMesh : meshes)
        if (!pMesh->hasBones())
            pMesh->setBindPose(pose);
    for (MexTransform3d* pTransform : pose)
        delete pTransform;

    // Settled once, so that the same links use the mesh file at each skinned level. It must come
    // before the walk below, which releases meshes and leaves null pointers where their names were
    // read.
    if (section.level == 0 && !section.plainLinksFixed)
    {
        section.plainLinksFixed = true;
        for (std::size_t i = 0; i < links.size(); ++i)
        {
            bool plain = true;
            for (std::size_t m = 0; m < pEntries->size() && plain; ++m)
            {
                for (std::uint32_t bone : (*pEntries)[m].bonesUsed)
                    plain = plain && bone != i;
                plain = plain && !match(meshes[m]->mesh().name(), links[i]->name().text());
            }
            if (plain)
                section.plainLinks.push_back(links[i]);
        }
    }

    const bool visited = visitLevelNodes(section, set.root(), [&](const RenModelMeshEntry& node, W4dEntity& link) {
        for (std::size_t m = 0; m < meshes.size(); ++m)
        {
            // A null entry has already gone to an earlier node.
            if (!meshes[m] || !match(meshes[m]->mesh().name(), node.meshName()))
                continue;
            if (section.level == 0)
            {
                ModelSection::SkinEntry entry;
                entry.meshName = meshes[m]->mesh().name();
                for (std::uint32_t bone : (*pEntries)[m].bonesUsed)
                    if (bone < skeleton.size())
                        entry.bones.push_back({skeleton[bone].name, bone});
                section.skinEntries.push_back(entry);
            }
            return appendLevelMesh(section, link, meshes[m].release());
        }
        return true;
    });
    if (!visited)
        return false;
    // The plain links take their meshes from the level's file.
    for (W4dEntity* pLink : section.plainLinks)
        if (const RenModelMeshEntry* pNode = findExact(set.root(), string(pLink->name().text())))
            if (RenFixedMeshInstance* pMesh = pNode->loadMeshInstance())
                if (!appendLevelMesh(section, *pLink, pMesh))
                    return false;
    return true;
}

// Skins go first, since they also give objects to the links that are their bones; what is left
// then gets ordinary mesh objects.
void W4dModelFileReader::makeVisuals(ModelSection& section)
{
    auto table = [&](ModelSection::MeshList& list) {
        W4dMeshObject::LODTablePtr result(new W4dMeshLODTable(list, section.distances));
        // Emptying the list leaves the meshes to the table, as the section would otherwise delete
        // them too.
        list.clear();
        return result;
    };
    W4dEntity& model = section.model;
    for (const ModelSection::SkinEntry& entry : section.skinEntries)
    {
        W4dEntity* pSkinLink = nullptr;
        if (!model.findLink(entry.meshName, &pSkinLink))
            continue;
        // Stays 0 when the link that carries the skin is not one of its bones.
        std::uint32_t ownBone = 0;
        W4dSkinnedObject::BoneIds boneIds;
        ctl_vector<std::pair<W4dEntity*, std::uint32_t>> boneLinks;
        for (const ModelSection::Bone& bone : entry.bones)
        {
            W4dEntity* pBoneLink = nullptr;
            if (!model.findLink(bone.linkName, &pBoneLink))
                break;
            if (pBoneLink == pSkinLink)
                ownBone = bone.index;
            boneIds.push_back(std::int32_t(bone.index));
            boneLinks.push_back({pBoneLink, bone.index});
        }
        ModelSection::MeshList& list = section.meshList(*pSkinLink);
        // A link of two skins keeps the first visual it was given.
        if (list.empty() || pSkinLink->hasPhysicalObject())
            continue;
        W4dSkinnedObject* pSkin = new W4dSkinnedObject(&model, ownBone, boneIds, table(list));
        pSkinLink->physicalObject(pSkin);
        // The other bones share the one skin through objects of their own. A bone used by two
        // skins stays with the first.
        for (const auto& [pBoneLink, index] : boneLinks)
            if (pBoneLink != pSkinLink && !pBoneLink->hasPhysicalObject())
                pBoneLink->physicalObject(new W4dPhysicalSkinnedObject(pSkin, ownBone, index));
    }
    const bool skinned = !section.skinEntries.empty();
    for (W4dEntity* pLink : section.linksById)
    {
        ModelSection::MeshList& list = section.meshList(*pLink);
        if (!list.empty() && !pLink->hasPhysicalObject())
        {
            pLink->physicalObject(new W4dMeshObject(table(list)));
            if (skinned)
            {
                const string text = "Skin link " + string(pLink->name().text()) + " on " +
                                    string(model.name().text()) +
                                    " doesn't is not used as a bone. Creating a fixed mesh by default\n";
                utlReportInformation(text.c_str());
            }
        }
        pLink->linkId(0);
    }
}

// Gives one link new LOD distances, from the 4th item to the end of the line. The checks are
// chained so that the link is used only once it has been found.
bool W4dModelFileReader::readOverride(UtlLineTokeniser& tokeniser, W4dEntity& model)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    W4dEntity* pLink = nullptr;
    ctl_vector<float> distances;
    bool numbers = true;
    if (tokens.size() < 4)
        errorStream() << "4 items expected";
    else if (tokens[1] != "distances")
        errorStream() << "'distances' expected as 2nd item";
    else if (!model.findLink(tokens[2], &pLink))
        errorStream() << "Mesh not found in hierarchy";
    else if (!pLink->hasPhysicalObject())
        errorStream() << "Link has no mesh data";
    else
        for (std::size_t i = 3; i < tokens.size() && numbers; ++i)
        {
            // A bad number is reported by the conversion.
            double value = 0.0;
            numbers = parseFloat(tokeniser, i, value);
            distances.push_back(float(value));
        }
    const bool ok = numbers && !errorOccurred();
    if (ok)
    {
        // A skinned link has no table of a mesh object of its own: its distances stay.
        if (const auto* pObject = dynamic_cast<const W4dMeshObject*>(pLink->physicalObject()))
            pObject->lodTable()->distances(distances);
    }
    else if (errorOccurred())
        reportError(tokeniser);
    // Done on success and failure alike, as the caller's loop depends on it to get past this line.
    tokeniser.parseNextLine();
    return ok;
}
