#pragma once
// VLGuiDialogData: one dialog of the dialog files: its viewport on the screen, its camera, how long
// a timed dialog stays up, the texture groups and model files its scaffold loads, its lighting
// environment file and its items by tag. Read-only once its file has been read; the repository
// owns it.
//
// The block reader takes the tokeniser on the "dialog" line. The next line must be "{"; then every
// line up to the first "}" line is an item line ("item" tag [":" prototype]) or a property line
// (keywords below; unknown ones, and lines with too few values, are ignored). Numbers are decimal
// text, read in the "C" locale; text that is not a number reads as 0.
//     viewport_rect x y width height   (0, 0) to (640, 480)
//     camera_depth d                   -1.0
//     camera_hither_clip d             0.25
//     camera_yon_clip d                12.0
//     timeout seconds                  31557600.0 (a year)
//     texture_group name               repeatable, in file order
//     model_file path                  repeatable, in file order
//     environment_file path            the last one given
// An item line without a tag, or with a tag the dialog has already, defines nothing: its block is
// skipped to its "}". An item starts as a copy of the named prototype when one of that name is
// known at that moment, else with the item defaults.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class MexAlignedBox2d;
class SysPathName;
class UtlLineTokeniser;
class VLGuiDialogDataImpl;
class VLGuiDialogDataRepositoryImpl;
class VLGuiDialogItemData;

class VLGuiDialogData
{
public:
    // The repository's implementation finds the prototype items; the name is the dialog's own,
    // for messages.
    VLGuiDialogData(const VLGuiDialogDataRepositoryImpl* pRepository, std::string_view name);
    VLGuiDialogData(const VLGuiDialogData&) = delete;
    VLGuiDialogData& operator=(const VLGuiDialogData&) = delete;
    ~VLGuiDialogData();

    // Reads the block after the dialog's line: false when it has none or the file ends inside it.
    bool parse(UtlLineTokeniser& tokeniser);

    const string& name() const;
    const MexAlignedBox2d& viewportRect() const;
    float cameraDepth() const;
    float cameraHitherClip() const;
    float cameraYonClip() const;
    double timeout() const;
    const ctl_vector<string>& textureGroups() const;
    const ctl_vector<SysPathName>& modelFiles() const;
    // An environment file was named and exists on disk.
    bool hasEnvironmentFile() const;
    const SysPathName& environmentFile() const;

    // Tags are lower-cased before the lookup.
    bool hasItem(std::string_view tag) const;
    // For a tag the dialog lacks: a warning naming the dialog and the tag (once for each) and a
    // shared item with the defaults, so that a screen built from incomplete data still runs.
    const VLGuiDialogItemData& itemData(std::string_view tag) const;
    // Every tag, in the order of the tags' text: for the tools that check dialog files.
    ctl_vector<string> itemTags() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogData& dialog);

private:
    std::unique_ptr<VLGuiDialogDataImpl> pImpl_;
};
