// The skinned mesh reader: the input is a skin file, read for a small skeleton under a name of
// its own (the reader keeps what it read by file name), and read a second time from the reader's
// cache. Every instance handed out is deleted, as its owner may.

#include "render/skinnedmeshinstance.hpp"
#include "render/skinnedmeshreader.hpp"

#include "renderfuzz.hpp"

#include <string>
#include <vector>

namespace
{
const RenSkinnedMeshReader::Skeleton& skeleton()
{
    static const RenSkinnedMeshReader::Skeleton bones = [] {
        RenSkinnedMeshReader::Skeleton made;
        for (const auto& [name, parent] : std::vector<std::pair<const char*, int>>{
                 {"torso", -1}, {"head", 0}, {"arm_left", 0}, {"arm_right", 0}, {"leg_left", 0}, {"leg_right", 0},
                 {"tail", -1}, {"loop_a", 8}, {"loop_b", 7}})
        {
            RenSkinnedMeshReader::Bone bone;
            bone.name = name;
            bone.parent = parent;
            made.push_back(bone);
        }
        return made;
    }();
    return bones;
}

void deleteHandedOut(const RenSkinnedMeshReader::Entries& entries)
{
    for (const RenSkinnedMeshReader::Entry& entry : entries)
        delete entry.pInstance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::device();
    static std::uint64_t count = 0;
    const std::string name = fuzzsupport::writeInput("skin.txt", pData, size);
    // A new name for each input, so that it is read rather than found in the cache.
    const std::string unique = "skin" + std::to_string(count++) + ".txt";
    std::filesystem::rename(fuzzsupport::workDir() / name, fuzzsupport::workDir() / unique);
    RenSkinnedMeshReader& reader = RenSkinnedMeshReader::instance();
    const RenSkinnedMeshReader::Entries* pEntries = nullptr;
    if (reader.readFile(skeleton(), SysPathName(unique), pEntries))
    {
        deleteHandedOut(*pEntries);
        if (reader.readFile(skeleton(), SysPathName(unique), pEntries))
            deleteHandedOut(*pEntries);
    }
    std::filesystem::remove(fuzzsupport::workDir() / unique);
    return 0;
}
