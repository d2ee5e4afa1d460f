#pragma once
// The GUI's named groups of texture folders, read from the group file (the game reads
// "Data/TextureGroups.dat"), each made into a texture set of the same name, loaded with
// progress, and locked by count while screens need it:
//     Group Menu          ("Group" in any case; further tokens ignored)
//     {
//     gui/menu            (one folder a line, its first token)
//     }
// A group name read twice, a missing "{", a file ending before "}" or a line between groups
// that is no "Group" line ends the reading with failure; groups read before stay.
// Locks change only the sets' flags: the set manager's releaseUnused moves the textures.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenTextureSetManager;
class UtlLineTokeniser;

class RenTextureGroups
{
public:
    explicit RenTextureGroups(RenTextureSetManager& setManager);
    ~RenTextureGroups();
    RenTextureGroups(const RenTextureGroups&) = delete;
    RenTextureGroups& operator=(const RenTextureGroups&) = delete;

    bool read(UtlLineTokeniser& tokeniser);
    bool contains(const string& name) const;
    void defineGroup(const string& name);
    // Every group whose set is not defined yet, with progress weighted by folders.
    void defineAll();
    // Every defined group whose set is not loaded yet, with progress weighted by bytes.
    void loadAll();
    void lockGroup(const string& name);
    void unlockGroup(const string& name);
    std::int32_t lockCount(const string& name) const;
    std::uint32_t undefinedDirectoryCount() const;
    std::uint32_t groupCount() const;

    friend std::ostream& operator<<(std::ostream& out, const RenTextureGroups& groups);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl_;
};
