/*
 * Looks the id up in the installed table once, at construction, and hands the text with any
 * arguments to UtlMappedString, so installing another table later does not change an existing
 * string.
 */
#include "gui/resourcestring.hpp"

#include "gui/stringtable.hpp"

namespace
{
string installedText(std::uint32_t id)
{
    const GuiStringTable* pTable = installedGuiStringTable();
    return pTable ? pTable->string(id) : string();
}
} // namespace

GuiResourceString::GuiResourceString(std::uint32_t id) : UtlMappedString(installedText(id)) {}

GuiResourceString::GuiResourceString(std::uint32_t id, const string& argument)
    : UtlMappedString(installedText(id), argument)
{
}

GuiResourceString::GuiResourceString(std::uint32_t id, const ctl_vector<string>& arguments)
    : UtlMappedString(installedText(id), arguments)
{
}

GuiResourceString::~GuiResourceString() = default;
