/*
 * Chooses a radio button's tooltip by comparing its present selected and ghosted states with a
 * remembered pair. rememberState takes that snapshot; toolTipText passes both pairs to toolTipIds,
 * which finds the message and the disposition's name in the tables, and then fills the message
 * with the player's name and that name. Until rememberState has run, both remembered states count
 * as false, and until setPlayerId is called the player id is 0.
 */
#include "game/screens/core/dispositionradiobutton.hpp"

#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"

#include <cassert>

namespace
{
// The message 10421, or 10422 for a neutral button.
constexpr std::uint32_t CLICK_TO_CHOOSE = 0;

// The values index the first dimension of NAMES, so their order must match its rows: B with
// disposition 2 gives 10442.
enum NameTable
{
    A = 0,
    B = 1,
    C = 2
};

// The disposition's name in each table, by disposition (0 enemy to 3 party member).
constexpr std::uint32_t NAMES[3][4] = {
    {10436, 10435, 10434, 10433}, {10444, 10443, 10442, 10441}, {10440, 10439, 10438, 10437}};

// ANY marks a row whose message does not depend on the remembered selection.
enum class Remembered
{
    NO,
    YES,
    ANY
};

// The message and name table of each combination of the states now (ghosted g, selected s) and
// remembered (g0, s0); the first row that fits.
struct Row
{
    bool g, g0, s;
    Remembered s0;
    std::uint32_t message;
    NameTable table;
};

// The twelve rows cover all sixteen combinations without overlap, so their order does not affect
// the result. A changed or added row has to keep it so, or toolTipIds may find no row or the wrong
// one.
constexpr Row ROWS[] = {
    {true, true, true, Remembered::YES, 10423, B},
    {true, true, true, Remembered::NO, 10425, C},
    {true, true, false, Remembered::YES, 10431, A},
    {true, true, false, Remembered::NO, 10426, C},
    {true, false, true, Remembered::YES, 10427, C},
    {true, false, true, Remembered::NO, 10425, C},
    {true, false, false, Remembered::ANY, 10428, C},
    {false, true, true, Remembered::ANY, 10429, C},
    {false, true, false, Remembered::YES, 10432, C},
    {false, true, false, Remembered::NO, CLICK_TO_CHOOSE, A},
    {false, false, true, Remembered::ANY, 10430, B},
    {false, false, false, Remembered::ANY, CLICK_TO_CHOOSE, A},
};

constexpr std::int32_t NEUTRAL = 1;
} // namespace

VLGuiDispositionRadioButton::VLGuiDispositionRadioButton(const VLGuiDialogItemData& item,
                                                         const VLGuiDialogData& dialog,
                                                         const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                                                         GuiRadioButtonGroup* pRadioGroup,
                                                         GuiCompoundKeyHandler* pParent, std::int32_t disposition)
    : VLGuiRadioButtonEx(item, dialog, root, group, pRadioGroup, pParent), disposition_(disposition)
{
    // The disposition is used as a column index into NAMES without a further check, so it must
    // stay within 0 to 3.
    assert(disposition >= 0 && disposition <= 3);
}

VLGuiDispositionRadioButton::~VLGuiDispositionRadioButton() = default;

void VLGuiDispositionRadioButton::rememberState()
{
    rememberedSelected_ = isSelected();
    rememberedGhosted_ = isGhosted();
    remembered_ = true;
}

VLGuiDispositionRadioButton::ToolTipIds VLGuiDispositionRadioButton::toolTipIds(bool ghosted, bool rememberedGhosted,
                                                                                bool selected,
                                                                                bool rememberedSelected,
                                                                                std::int32_t disposition)
{
    const Remembered s0 = rememberedSelected ? Remembered::YES : Remembered::NO;
    for (const Row& row : ROWS)
        if (row.g == ghosted && row.g0 == rememberedGhosted && row.s == selected &&
            (row.s0 == Remembered::ANY || row.s0 == s0))
        {
            // CLICK_TO_CHOOSE is a marker, not a string id, and is resolved here. With all four
            // states false, disposition 2 gets message 10421 and name 10434, while disposition 1
            // gets 10422 and 10435.
            const std::uint32_t message =
                row.message != CLICK_TO_CHOOSE ? row.message : disposition == NEUTRAL ? 10422 : 10421;
            return {message, NAMES[row.table][disposition]};
        }
    // Every combination has its row.
    assert(false);
    return {0, 0};
}

string VLGuiDispositionRadioButton::toolTipText() const
{
    const ToolTipIds ids =
        toolTipIds(isGhosted(), rememberedGhosted_, isSelected(), rememberedSelected_, disposition_);
    ctl_vector<string> arguments;
    // As the session has it, never read as markup.
    arguments.push_back(GuiW4dText::plain(NetNetwork::instance().playerName(playerId_).view()));
    // The messages take the player's name as first argument and the disposition's name as second,
    // so the two must be pushed in this order.
    arguments.push_back(GuiResourceString(ids.name).text());
    return GuiResourceString(ids.message, arguments).text();
}
