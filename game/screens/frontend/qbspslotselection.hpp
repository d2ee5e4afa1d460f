#pragma once
// VLGuiQBSPSlotSelection: one player slot of a quick battle: closed (locked) or played by a wizard
// (an index into the general data's wizard names) leading a race (1 to 8). A slot made with
// nothing else is locked, with wizard 0 and race 0.

#include <cstdint>
#include <iosfwd>

struct VLGuiQBSPSlotSelection
{
    bool locked = true;
    std::int32_t wizardIndex = 0;
    std::int32_t race = 0;

    friend bool operator==(const VLGuiQBSPSlotSelection&, const VLGuiQBSPSlotSelection&) = default;
    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPSlotSelection& slot);
};
