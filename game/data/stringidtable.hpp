#pragma once
// The string ids of "data/strings.dat": the symbolic name of a localised text ("IDS_" and a
// suffix) to the number under which the string library holds it. Lines "#define IDS_NAME <int>"
// (three items each) define; the first definition of a name wins; a line holding "}" ends the
// file; every other line is passed over. Names compare without regard to case.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLPhysStringIdTableImpl;

class VLPhysStringIdTable
{
public:
    // The table of "data/strings.dat", read completely on the first call.
    static VLPhysStringIdTable& instance();

    // Reads the given file (the instance reads "data/strings.dat").
    explicit VLPhysStringIdTable(const SysPathName& path);
    ~VLPhysStringIdTable();

    VLPhysStringIdTable(const VLPhysStringIdTable&) = delete;
    VLPhysStringIdTable& operator=(const VLPhysStringIdTable&) = delete;

    bool contains(std::string_view name) const;
    // The id defined for the name; `undefinedId` for a name the file does not define.
    std::int32_t id(std::string_view name) const;
    static constexpr std::int32_t undefinedId = -1;

    // The number of names defined.
    std::size_t size() const;

    friend std::ostream& operator<<(std::ostream& out, const VLPhysStringIdTable& table);

private:
    VLPhysStringIdTableImpl* pImpl_;
};
