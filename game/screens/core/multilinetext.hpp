#pragma once
// VLGuiMultiLineText: a dialog text that, in wrap mode (1), breaks its text into lines of at most
// the item's "Width" and keeps at most "MaxLines" - 1 of them (one when "MaxLines" is 1); in any
// other mode it shows the text as given.
//
// Wrapping: a line ends at the last space, or after the last ".", "-" or "," (which stays on the
// line), that keeps it within the width; a space there becomes a line feed, after punctuation a
// line feed is put in. A first word wider than the width is cut inside: its line takes the
// characters up to and with the first that makes it wider, at least one (a cut at the word's end
// breaks at the space after it, and at the text's end not at all). Line feeds already in
// the text are characters of their word. A text cut by the line limit inside a typed (plain)
// part gets that part's end mark, so that what follows it reads as markup again.
//
// Both properties are whole numbers and required: a missing "Width" warns and reads 0 (a character
// a line), a missing "MaxLines" or one of 0 warns and reads 1.

#include "game/screens/core/dialogtext.hpp"

#include <cstdint>
#include <string_view>

class MexTransform3d;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class W4dEntity;

class VLGuiMultiLineText : public VLGuiDialogText
{
public:
    static constexpr int WRAP = 1;

    // Empty; under the root entity at the item's placement and depth.
    VLGuiMultiLineText(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root, int wrapMode);
    // Empty; under an explicit parent at an explicit transform.
    VLGuiMultiLineText(const VLGuiDialogItemData& item, W4dEntity* pParent, const MexTransform3d& transform,
                       int wrapMode);
    ~VLGuiMultiLineText() override;

    // In wrap mode wrapped, then shown.
    void setText(std::string_view text);

    // Wraps the text in place as wrap mode does, whatever the mode: the lines it then takes (its
    // line feeds and one).
    std::uint32_t wrap(string* pText) const;

    int wrapMode() const { return wrapMode_; }
    std::uint32_t widthLimit() const { return widthLimit_; }
    std::uint32_t lineLimit() const { return lineLimit_; }

    void debugPrint(std::ostream& out) const override;

private:
    void readLimits(const VLGuiDialogItemData& item);
    string wrapped(std::string_view text) const;
    // The width of the buffer's characters [begin, end), a plain part open at begin read as plain.
    float widthOf(const string& buffer, std::size_t begin, std::size_t end) const;

    int wrapMode_;
    std::uint32_t widthLimit_ = 0;
    std::uint32_t lineLimit_ = 1;
};
