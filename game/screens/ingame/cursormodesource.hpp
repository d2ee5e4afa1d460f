#pragma once
// VLGuiCursorModeSource: what under the pointer chooses the battle cursor's mode (a cursor target,
// the scanner map, a heads-up icon). A source registers itself with the cursor manager when the
// pointer enters it and withdraws when the pointer leaves or it goes; the manager never owns it.

#include <cstdint>

class VLGuiCursorModeSource
{
public:
    VLGuiCursorModeSource() = default;
    virtual ~VLGuiCursorModeSource();
    VLGuiCursorModeSource(const VLGuiCursorModeSource&) = delete;
    VLGuiCursorModeSource& operator=(const VLGuiCursorModeSource&) = delete;

    // A mode of the manager's cursor set: a VLGuiCursorMode or one added at run time.
    virtual std::int32_t cursorMode() = 0;
};
