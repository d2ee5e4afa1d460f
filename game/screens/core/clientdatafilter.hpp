#pragma once
// VLGuiClientDataFilter: a line test filter that accepts exactly the entities whose client data is
// its value (0 at first), whatever their solidity; the search goes on into their children.

#include "world/linetestfilter.hpp"

#include <cstdint>
#include <iosfwd>

class VLGuiClientDataFilter : public W4dLineTestFilter
{
public:
    VLGuiClientDataFilter() = default;

    std::uint32_t clientData() const { return clientData_; }
    void clientData(std::uint32_t value) { clientData_ = value; }

    bool accept(const W4dEntity& entity, int* pSkipChildren) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiClientDataFilter& filter);

private:
    std::uint32_t clientData_ = 0;
};
