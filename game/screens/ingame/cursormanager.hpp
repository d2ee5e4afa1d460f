#pragma once
// VLGuiCursorManager: the battle's pointer. Each frame it asks the current cursor-mode source for
// a mode (DEFAULT_CURSOR without one) and shows it: as the device's hardware cursor when hardware
// cursors are on and the mode has one, else as the mode's model at the pointer under the scaffold
// root. A model is made only when the mode changes. The cursor starts hidden.
//
// The fourteen built-in modes have the models and hardware names of modelName and hardwareName;
// modes added at run time have a model only and take values from 14 upward, the search starting
// at the last value given out. -1 means no mode shown.
//
// Hardware cursors are read once per process, by the first manager on a device that allows them
// ("display"/"do not use hw cursor" unset) with 32-bit textures: the fourteen definition files of
// hardwareCursorFiles, then "cursor_default" is selected and the hardware cursor enabled. A manager
// on another device reports "Device does not support 32-bit textures - HW cursors not enabled\n"
// and shows models only; without "cursor_default" hardware cursors stay off for the process. The
// frames of a definition are found in its own folder.

#include <cstdint>
#include <iosfwd>
#include <memory>

class MexPoint2d;
class RenCursorList;
class RenScale;
class SysPathName;
class VLGuiCursorManagerImpl;
class VLGuiCursorModeSource;
class VLGuiDialogData;
class VLGuiScaffoldRootBase;
class W4dEntity;

class VLGuiCursorManager
{
public:
    static constexpr std::uint32_t hardwareCursorFileCount = 14;

    // The battle dialog's item "Cursor" gives the models' depth and scale; models hang under the
    // root's entity. Not shown.
    VLGuiCursorManager(const VLGuiDialogData& dialog, VLGuiScaffoldRootBase& root);
    // Hides a hardware cursor shown; a model shown stays in the root's tree.
    ~VLGuiCursorManager();
    VLGuiCursorManager(const VLGuiCursorManager&) = delete;
    VLGuiCursorManager& operator=(const VLGuiCursorManager&) = delete;

    // Once a frame.
    void update();

    // Takes effect at the next update.
    void setCursorModeSource(VLGuiCursorModeSource* pSource);
    // Nothing unless it is the current source; otherwise no source and nothing shown.
    void clearCursorModeSource(VLGuiCursorModeSource* pSource);

    bool isShown() const;
    void show();
    // Also clears the source: nothing is shown until the next update after show.
    void hide();

    // The pointer in scaffold coordinates at the last update.
    const MexPoint2d& cursorPosition() const;

    bool hasCursorMode(std::uint32_t mode) const;
    // A copy of the prototype with the scale becomes a new mode.
    std::uint32_t addCursor(const W4dEntity& prototype, const RenScale& scale);
    // Only modes that the caller added. The shown mode is cleared first (as the source's
    // withdrawal clears it), so the next update shows the source's mode again.
    void removeCursor(std::uint32_t mode);

    // The mode shown, -1 for none.
    std::int32_t currentMode() const;

    // The built-in modes' model and hardware cursor names; "NA" names no hardware cursor.
    static const char* modelName(std::int32_t mode);
    static const char* hardwareName(std::int32_t mode);
    static const SysPathName& hardwareCursorFile(std::uint32_t index);
    // Reads the definition files into the list, each with its own folder on the texture search
    // path while its frames load; the number of cursors added.
    static std::uint32_t loadHardwareCursors(RenCursorList& list);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCursorManager& manager);

private:
    std::unique_ptr<VLGuiCursorManagerImpl> pImpl_;
};
