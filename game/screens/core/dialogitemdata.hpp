#pragma once
// VLGuiDialogItemData: one item of a dialog, or one prototype item, as read from a dialog file:
// its placement in the dialog plane (position and orientation), depth, model scale, model (a
// name in the entity repository), font file, horizontal alignment of its text, gain-focus sound
// and its free properties by name. Read-only once its dialog file has been read.
//
// The block reader takes the tokeniser on the item's line: when the next line is "{", every line
// up to the first "}" line is a property line; otherwise the item has no block and that next line
// is handed out again. Free properties are looked up by lower-cased name; the dialog reader
// lower-cases every token, so names and values are lower case.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class MexTransform2d;
class MexVec3;
class UtlLineTokeniser;
class VLGuiDialogItemDataImpl;

class VLGuiDialogItemData
{
public:
    enum HorizontalAlignment : std::int32_t
    {
        LEFT = 0,
        CENTRE = 1,
        RIGHT = 2
    };

    // Placement identity, scale 1 1 1, depth 0, texts empty, alignment CENTRE, no free properties.
    VLGuiDialogItemData();
    // A deep copy of the prototype's values, free properties included.
    VLGuiDialogItemData(const VLGuiDialogItemData& prototype);
    VLGuiDialogItemData& operator=(const VLGuiDialogItemData&) = delete;
    ~VLGuiDialogItemData();

    // Reads the optional block after the item's line; false when the file ends inside it.
    bool parse(UtlLineTokeniser& tokeniser);

    // The placement: position and rotation in radians.
    const MexTransform2d& position() const;
    float depth() const;
    const string& model() const;
    // x, y, z of the model's scale.
    const MexVec3& scale() const;
    const string& font() const;
    // LEFT, CENTRE or RIGHT.
    std::int32_t horizontalAlignment() const;
    bool hasGainFocusSound() const;
    const string& gainFocusSound() const;

    // Free properties only: the built-in properties are never found by name.
    bool hasProperty(std::string_view name) const;
    // The values in order; one empty value for a name given alone; empty when absent.
    ctl_vector<string> property(std::string_view name) const;

    const VLGuiDialogItemDataImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDialogItemData& item);

private:
    std::unique_ptr<VLGuiDialogItemDataImpl> pImpl_;
};
