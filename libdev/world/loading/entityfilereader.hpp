#pragma once
// W4dEntityFileReader: fills an entity that has just been made from a model file, the reader
// chosen by the file's extension: "edf" (entity description), "cdf" (composite description) or
// "lod" (level-of-detail file). The extension is the text after the first "." of the file's name,
// compared exactly: "model.high.lod" and "MODEL.LOD" are not level-of-detail files.
//
// Level-of-detail and composite files are read from disk, their upper-case keywords compared
// exactly and their numbers read as their longest leading number (a text that is no number is 0).
// These readers report nothing: they answer false, and `failure` gives the reason of the first
// failure of the last read. What was built before a failure stays on the entity.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>

class RenMeshInstance;
class RenModelMeshEntry;
class SysPathName;
class UtlLineTokeniser;
class W4dEntity;
class W4dEntityAnimation;

class W4dEntityFileReader
{
public:
    W4dEntityFileReader() = default;

    // False, and the entity untouched, for any other extension.
    bool readFile(W4dEntity* pEntity, const SysPathName& path, const string& resolutionSet);
    // After an "edf" read: whether the file declared resolution sets.
    bool resolutionSets() const { return resolutionSets_; }

    // MESH/DISTANCE levels, then animation data blocks; the entity is named after the file.
    bool readLODFile(W4dEntity* pEntity, const SysPathName& path);
    // A composite whose links come from the model files' node trees, one file a level; then
    // MESH_RANGES, SHADOW_FIXED, SHADOW_PROJ and animation data lines. Any failing line fails it.
    bool readCompositeFile(W4dEntity* pEntity, const SysPathName& path);
    // One block from its ANIMATION_DATA line through its END line, into the entity's "auto_".
    bool readAnimationData(W4dEntity* pEntity, UtlLineTokeniser& tokeniser);
    // The entity's automatic animation "auto_", made (with the entity's table) when missing.
    static W4dEntityAnimation& autoAnimation(W4dEntity* pEntity);

    // The first failure's reason in the last read, empty after a good one.
    const string& failure() const { return failure_; }

private:
    struct CompositeSection;

    bool fail(const string& reason);
    bool readMeshLevels(W4dEntity& entity, UtlLineTokeniser& tokeniser, const SysPathName& directory);

    bool readModelSection(CompositeSection& section, UtlLineTokeniser& tokeniser);
    W4dEntity* makeLinkTree(CompositeSection& section, W4dEntity* pParent, const RenModelMeshEntry& node);
    bool addLevelMeshes(CompositeSection& section, std::uint32_t level, const RenModelMeshEntry& node);
    void makeLinkMeshObjects(CompositeSection& section);
    bool readMeshRanges(W4dEntity& entity, UtlLineTokeniser& tokeniser);
    bool readShadow(W4dEntity& entity, UtlLineTokeniser& tokeniser, const SysPathName& directory);

    bool readUVTranslate(W4dEntity* pEntity, UtlLineTokeniser& tokeniser);
    bool readCycleTexture(W4dEntity* pEntity, UtlLineTokeniser& tokeniser);
    bool readColourPulse(W4dEntity* pEntity, UtlLineTokeniser& tokeniser);
    bool readGenericLight(W4dEntity* pEntity, UtlLineTokeniser& tokeniser);

    bool resolutionSets_ = false;
    string failure_;
};
