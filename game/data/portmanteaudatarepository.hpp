#pragma once
// The named starting contents of portmanteaus, from "data/portmanteau.dat":
//     Portmanteau <name>
//     {
//     RANDOMISED                                  (optional: deal the contents at random)
//     INGREDIENT_SHELF
//     { names, one a line }
//     LEFT_TALISMAN_BANK <empty talismans> alignment <law|neutral|chaos>
//     { names }                                   (also CENTRAL_ and RIGHT_TALISMAN_BANK)
//     ALIGNMENT law <n> neutral <n> chaos <n>     (normalised to a unit vector)
//     }
// A line that opens no entry, a repeated name or a faulty entry ends the reading: the entries
// before it are kept, nothing is reported.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <iosfwd>
#include <string_view>

class VLPhysPortmanteauData;
class VLPhysPortmanteauDataRepositoryImpl;

class VLPhysPortmanteauDataRepository
{
public:
    // The repository of "data/portmanteau.dat", read on the first call.
    static VLPhysPortmanteauDataRepository& instance();

    // Reads the given file.
    explicit VLPhysPortmanteauDataRepository(const SysPathName& path);
    ~VLPhysPortmanteauDataRepository();

    VLPhysPortmanteauDataRepository(const VLPhysPortmanteauDataRepository&) = delete;
    VLPhysPortmanteauDataRepository& operator=(const VLPhysPortmanteauDataRepository&) = delete;

    // Names compare after lower-casing the one asked for.
    bool contains(std::string_view name) const;
    // Null for a name the file does not hold.
    const VLPhysPortmanteauData* data(std::string_view name) const;
    std::size_t size() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysPortmanteauDataRepository& repository);

private:
    VLPhysPortmanteauDataRepositoryImpl* pImpl_;
};
