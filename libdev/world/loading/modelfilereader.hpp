#pragma once
// Entity description files (".edf"): which mesh files make up a model's levels of detail, its
// name, the axis conventions and scale of its mesh files, its navigation obstacles and the
// resolution set chosen. W4dModelFileReader reads one into an entity that the caller made.
//
// Keywords ignore case. The reader stops at the first failing line, reports it and answers
// false; what was built before stays in the entity. The axis conventions are given back after
// every read, and a read that set the mesh import scale leaves it unset.

#include "containers/vector.hpp"
#include "containers/string.hpp"
#include "utility/tokeniserparser.hpp"

#include <functional>
#include <utility>

class RenImportConventionsScope;
class RenMeshInstance;
class RenModelMeshEntry;
class RenModelMeshSet;
class SysPathName;
class UtlLineTokeniser;
class W4dEntity;

class W4dModelFileReader : public UtlTokeniserParser
{
public:
    W4dModelFileReader() = default;

    // True when the whole file was read without error. The requested set name ignores case.
    bool read(W4dEntity* pEntity, const SysPathName& path, const string& resolutionSet);
    // The last file read held a "resolution_sets" block.
    bool hasResolutionSets() const { return hasResolutionSets_; }

    // On an "axis conventions" line: sets the scope's conventions and advances.
    bool readAxisConventions(UtlLineTokeniser& tokeniser, RenImportConventionsScope& scope);

private:
    struct ReadState;

    bool parseLines(UtlLineTokeniser& tokeniser, ReadState& state);
    void readResolutionSets(UtlLineTokeniser& tokeniser, ReadState& state);
    bool readMeshSection(UtlLineTokeniser& tokeniser, ReadState& state);
    // The distance line after a level line; appends to the distances.
    bool readDistance(UtlLineTokeniser& tokeniser, ctl_vector<float>& distances);
    bool readObstacles(W4dEntity& entity, const SysPathName& path);
    // "shadow" file kind "height" number: a child shadow read from its own description file.
    bool readShadow(UtlLineTokeniser& tokeniser, ReadState& state);
    // Level-0 "a_" nodes, each with the name of the link that holds it (empty for the model's
    // entity), become the entity's attachment points.
    using AttachmentPoints = ctl_vector<std::pair<const RenModelMeshEntry*, string>>;
    void addAttachments(W4dEntity& entity, const AttachmentPoints& points);

    // The "model" section: links from the first level's file, meshes level by level from the
    // levels' files or skin files, then the visuals and the "override" lines.
    struct ModelSection;
    using NodeVisit = std::function<bool(const RenModelMeshEntry&, W4dEntity&)>;
    bool readModelSection(UtlLineTokeniser& tokeniser, ReadState& state);
    void makeLinks(ModelSection& section, const RenModelMeshSet& set);
    // Depth first; "a_" subtrees are passed over, every named node must name a link.
    bool visitLevelNodes(ModelSection& section, const RenModelMeshEntry& node, const NodeVisit& visit);
    // Appends at the current level; takes the mesh.
    bool appendLevelMesh(ModelSection& section, W4dEntity& link, RenMeshInstance* pMesh);
    bool addPlainLevel(ModelSection& section, const RenModelMeshEntry& root);
    bool addSkinnedLevel(ModelSection& section, const RenModelMeshSet& set, const SysPathName& skinFile);
    void makeVisuals(ModelSection& section);
    bool readOverride(UtlLineTokeniser& tokeniser, W4dEntity& model);

    using Entities = ctl_vector<W4dEntity*>;

    // The sections that adjust a model built by a mesh or model section. The attribute block
    // starts on the line before its "{" and ends on its "}" line.
    bool readAttributes(UtlLineTokeniser& tokeniser, const Entities& entities);
    bool readSolid(UtlLineTokeniser& tokeniser, const Entities& entities);
    bool readBoundingVolume(UtlLineTokeniser& tokeniser, const Entities& entities);
    bool readMeshesBlock(UtlLineTokeniser& tokeniser, const Entities& entities);
    // Starts on the "include meshes" or "exclude meshes" line; applies what it collected.
    bool readMeshList(UtlLineTokeniser& tokeniser, W4dEntity& model, bool exclude);
    // Opens a block: the "{" line after the current one, alone on its line.
    bool openBlock(UtlLineTokeniser& tokeniser, const char* section);

public:
    // Not applying only recomputes a composite's summary.
    static void setSolidity(W4dEntity& entity, bool apply, bool solid);

private:
    // Shadow files read inside shadow files: bounded, so that a file naming itself ends.
    static constexpr int maxShadowDepth = 8;

    bool hasResolutionSets_ = false;
    int shadowDepth_ = 0;
};
