#pragma once
// VLGuiToolTip: the board of text shown beside a widget while the pointer rests on it. It is an
// entity under the owner widget's entity, so that it follows the owner, placed at its item's
// position taken from the owner's point in the dialog plane, at the item's own depth; its text
// stands on a black board of the same item (model, font, "Text_Relative_Depth"). An item with
// "Tooltip_Sound" plays that GUI sound when the tooltip is made, just before it shows.
//
// The board stays whole on the screen: one that would run over the left or right edge moves in
// along it; one that would run over the bottom or the top stands on the owner's other side, as
// far from it, so that it does not come over what the pointer rests on.
//
// The input event manager holds a shown tooltip in a counted pointer and deletes it with the last
// release. A widget that hands one out keeps only a raw pointer and sets itself as the owner: the
// tooltip's destructor tells the owner first. A widget destroyed while its tooltip lives calls
// clearOwner, so that the tooltip never calls back into it.

#include "gui/tooltip.hpp"
#include "world/entity.hpp"

#include "containers/string.hpp"

#include <string_view>

class VLGuiBlackBoard;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class VLGuiToolTipOwner;

class VLGuiToolTip : public W4dEntity, public GuiToolTip
{
public:
    VLGuiToolTip(W4dEntity* pOwnerEntity, const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item);
    // Tells the owner, when one is set; then the entity goes with the board.
    ~VLGuiToolTip() override;

    // The board's text, laid out again and kept on the screen.
    void setText(std::string_view text);
    // Back to the item's place beside the owner, moved in where the board would leave the screen;
    // for an owner that moves, after each move.
    void keepOnScreen();
    const string& text() const;

    // Not owned.
    void setOwner(VLGuiToolTipOwner* pOwner);
    void clearOwner();
    bool hasOwner() const { return pOwner_ != nullptr; }

    // The position is not used: the tooltip stands where its item puts it.
    void show(const GuiCursor& cursor) override;
    void hide() override;

    const VLGuiBlackBoard& board() const { return *pBlackBoard_; }

    void debugPrint(std::ostream& out) const override;

private:
    const VLGuiScaffoldRootBase& root_;
    const VLGuiDialogItemData& item_;
    VLGuiBlackBoard* pBlackBoard_ = nullptr;
    VLGuiToolTipOwner* pOwner_ = nullptr;
};

// For a widget that goes while its tooltip may be out: the tooltip forgets its owner and the input
// event manager, which holds it while it is shown, lets it go before the widget's entity takes it
// along. The pointer is null afterwards; nothing for a null one.
void vlGuiLetToolTipGo(VLGuiToolTip*& pToolTip);
