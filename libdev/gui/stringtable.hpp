#pragma once
// GuiStringTable: the localised string library, loaded by its file name, and the texts it holds by
// string id, with their argument markers ("%" + number + "%", "%%" for a literal "%") turned into
// the markers of UtlMappedString. One table is installed for the whole process; GuiResourceString
// reads through it.
//
// The library is the text file of platform/strings ("vl2strings.dll" reads "vl2strings.txt"). A
// missing library is not reported: every text is empty. Lines the library skips are reported as
// warnings naming the file and the line. Main thread only.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

namespace platform::strings
{
class Library;
}

class GuiStringTable
{
public:
    explicit GuiStringTable(const SysPathName& libraryName);
    virtual ~GuiStringTable();

    GuiStringTable(const GuiStringTable&) = delete;
    GuiStringTable& operator=(const GuiStringTable&) = delete;

    // The text of the id with its markers converted; empty when the library holds none.
    ::string string(std::uint32_t id) const;

    // False when the library could not be loaded.
    bool loaded() const;

    friend std::ostream& operator<<(std::ostream& out, const GuiStringTable& table);

private:
    SysPathName directory_;
    SysPathName libraryName_;
    std::unique_ptr<platform::strings::Library> pLibrary_;
};

// The table is not owned; a second install replaces the first.
void installGuiStringTable(GuiStringTable* pTable);
void removeGuiStringTable();
// Null when none is installed.
GuiStringTable* installedGuiStringTable();
