#pragma once
// GuiResourceString: a localised text of the installed string table by string id, with its
// arguments in place of the markers "%1%", "%2%", ... The finished text is `text()`. With no
// table installed the text is empty, as with a missing library.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "utility/mappedstring.hpp"

#include <cstdint>

class GuiResourceString : public UtlMappedString
{
public:
    explicit GuiResourceString(std::uint32_t id);
    GuiResourceString(std::uint32_t id, const string& argument);
    GuiResourceString(std::uint32_t id, const ctl_vector<string>& arguments);
    ~GuiResourceString() override;
};
