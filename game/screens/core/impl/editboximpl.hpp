#pragma once
// VLGuiEditBoxImpl: an edit box's parts and the geometry of its scrolling. The text hangs in the
// view's content at its origin; the content's offset moves along the scroll line, from where the
// text's start meets the window's left edge (0) towards where its end meets the right edge (1)
// and, by a part of a scroll step, beyond; at the window's top (the text's lines hang below their
// origin).

#include "game/screens/core/notifyingwidgethelper.hpp"

#include "maths/line2d.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

class GuiW4dCursorTarget;
class VLGuiBevelledFrame;
class VLGuiClipView;
class VLGuiDialogText;

class VLGuiEditBoxImpl
{
public:
    VLGuiEditBoxImpl();
    ~VLGuiEditBoxImpl();

    // With the shown text's width.
    void updateScrollLine(double textWidth);
    float scrollStep() const { return visibleWidth_ / 4.0f; }
    // The number of the text's first characters whose width is nearest to x, the fewest of equally
    // near ones; 0 unless some width is nearer than |x|.
    std::size_t caretIndexAt(std::string_view text, double x) const;
    // In the text's font, as typed.
    double typedWidth(std::string_view text) const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiEditBoxImpl& impl);

    VLGuiNotifyingWidgetHelper listeners_;
    std::unique_ptr<VLGuiDialogText> pText_;
    std::unique_ptr<VLGuiClipView> pView_;
    std::unique_ptr<VLGuiBevelledFrame> pFrame_;
    std::unique_ptr<GuiW4dCursorTarget> pCursorTarget_;
    float visibleWidth_ = 0.0f;
    float visibleHeight_ = 0.0f;
    // Where the anchor stands when the text fits: the window's left edge, middle or right edge.
    float textOrigin_ = 0.0f;
    // The fraction of the text's width left of its anchor: 0, 0.5 or 1.
    double anchor_ = 0.0;
    MexLine2d scrollLine_;
    // As the focus hooks last said.
    bool focused_ = false;
};
