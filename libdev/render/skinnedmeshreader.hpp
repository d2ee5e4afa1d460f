#pragma once
// Reads skinned mesh text files against a skeleton given by the caller: one skinned mesh
// instance per "Mesh" block, each over a new skinned mesh with its vertices, bone weights,
// materials and faces. Files read successfully are kept, by their lower-cased file name, and
// never read again: the reader keeps copies of the instances of its own, and a later read of
// that name hands out clones of those.
//
//   Skinner Mesh Version: 2
//   Mesh <root bone>
//   {
//       Materials { Default n  Material n { Texture, UMode, VMode, Blend, Ambient, Diffuse,
//                   Specular, Opacity, Illum, alpha tags } ... }
//       Vertices n  Vertex i { Offset, Normal, UV, Colour, Type, Bones n { Weight w  Name bone ... } } ...
//       Faces n { Face i a b c Material m ... }
//   }

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

class RenSkinnedMeshInstance;

class RenSkinnedMeshReader
{
public:
    struct Bone
    {
        string name;
        std::int32_t parent = -1;
    };
    using Skeleton = ctl_vector<Bone>;

    struct Entry
    {
        // Handed to the caller, who owns it.
        RenSkinnedMeshInstance* pInstance = nullptr;
        // The skeleton bones the block's weights name, in order of first use.
        ctl_vector<std::uint32_t> bonesUsed;
    };
    using Entries = ctl_vector<Entry>;

    static RenSkinnedMeshReader& instance();

    // True with the file's entries, valid until the next read; false when it cannot be read
    // (nothing of it is kept). Each read hands out new instances.
    bool readFile(const Skeleton& skeleton, const SysPathName& path, const Entries*& out);

    friend std::ostream& operator<<(std::ostream& out, const RenSkinnedMeshReader& reader);

private:
    class Parse;

    RenSkinnedMeshReader();
    ~RenSkinnedMeshReader();
    RenSkinnedMeshReader(const RenSkinnedMeshReader&) = delete;
    RenSkinnedMeshReader& operator=(const RenSkinnedMeshReader&) = delete;

    // By lower-cased file name: instances of the cache's own, cloned for each read.
    std::map<std::string, Entries> cache_;
    Entries handedOut_;
};
