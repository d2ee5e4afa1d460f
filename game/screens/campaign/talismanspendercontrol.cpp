#include "game/screens/campaign/talismanspendercontrol.hpp"

#include "game/screens/campaign/spendercosttext.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "game/data/entityidregistry.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

#include <algorithm>
#include <cstddef>

namespace
{
float number(const VLGuiDialogItemData& item, std::string_view property)
{
    float value = 0.0f;
    vlGuiFirstNumber(item, property, &value);
    return value;
}

// Whole slots, 0 for none or nonsense; held far below the integers' limit.
int count(const VLGuiDialogItemData& item, std::string_view property)
{
    const float value = number(item, property);
    return value >= 1.0f ? static_cast<int>(std::min(value, 1.0e6f)) : 0;
}

std::unique_ptr<VLGuiDialogArt> slotArt(const VLGuiDialogItemData& item, const MexPoint2d& at,
                                        const VLGuiScaffoldRootBase& root)
{
    return std::make_unique<VLGuiDialogArt>(item.model(), MexTransform2d(at), item.depth(), item.scale(), root);
}

// Shows the first n entities and hides the others, writing only changes.
void showFirst(const std::vector<std::unique_ptr<VLGuiDialogArt>>& entities, int n)
{
    for (std::size_t i = 0; i < entities.size(); ++i)
    {
        const bool shown = static_cast<int>(i) < n;
        if (entities[i]->visible() != shown)
            entities[i]->visible(shown);
    }
}

int countVisible(const std::vector<std::unique_ptr<VLGuiDialogArt>>& entities)
{
    return static_cast<int>(std::count_if(entities.begin(), entities.end(),
                                          [](const std::unique_ptr<VLGuiDialogArt>& p) { return p->visible(); }));
}
} // namespace

VLGuiTalismanSpenderItems::VLGuiTalismanSpenderItems() = default;
VLGuiTalismanSpenderItems::~VLGuiTalismanSpenderItems() = default;

// A dialog's grid is built slot by slot: one of more slots than this is refused.
constexpr double maxSlots = 1024;

string VLGuiTalismanSpenderControl::missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item)
{
    string missing = VLGuiSpenderControl::missingProperty(dialog, item,
                                                          {"TalismanItemTag", "TalismanSpellItemTag",
                                                           "TalismanBackgroundItemTag", "No_Of_Columns", "Column_Width",
                                                           "No_Of_Rows", "Row_Height"});
    if (missing.empty() && double(count(item, "No_Of_Columns")) * double(count(item, "No_Of_Rows")) > maxSlots)
    {
        vlGuiWarnAboutItem(item) << " asks for a talisman grid of more than " << maxSlots
                                 << " slots: the spender control is not built" << std::endl;
        missing = "No_Of_Rows";
    }
    return missing;
}

VLGuiTalismanSpenderControl::VLGuiTalismanSpenderControl(const VLGuiDialogData& dialog,
                                                         const VLGuiDialogItemData& item,
                                                         VLGuiDialogScaffold& scaffold)
    : VLGuiSpenderControl(dialog, item, scaffold)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    const VLGuiDialogItemData& talismanItem = taggedItem("TalismanItemTag");
    const VLGuiDialogItemData& spellItem = taggedItem("TalismanSpellItemTag");
    const VLGuiDialogItemData& backgroundItem = taggedItem("TalismanBackgroundItemTag");
    const int columns = count(item, "No_Of_Columns");
    const int rows = count(item, "No_Of_Rows");
    const float columnWidth = number(item, "Column_Width");
    const float rowHeight = number(item, "Row_Height");
    const MexPoint2d first = talismanItem.position().position();

    grid_.talismans.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    grid_.backgrounds.reserve(grid_.talismans.capacity());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const MexPoint2d at(first.x() + float(c) * columnWidth, first.y() - float(r) * rowHeight);
            std::unique_ptr<VLGuiDialogArt> pTalisman = slotArt(talismanItem, at, root);
            VLPhysEntityIdRegistry::instance().assignGuiId(*pTalisman);
            // The mark goes with its talisman.
            VLGuiDialogArt* pMark = slotArt(spellItem, at, root).release();
            VLPhysEntityIdRegistry::instance().assignGuiId(*pMark);
            pMark->attachTo(pTalisman.get());
            grid_.talismans.push_back(std::move(pTalisman));
            grid_.backgrounds.push_back(slotArt(backgroundItem, at, root));
        }
    for (const std::unique_ptr<VLGuiDialogArt>& pTalisman : grid_.talismans)
        addPart(pTalisman.get());
    for (const std::unique_ptr<VLGuiDialogArt>& pBackground : grid_.backgrounds)
        addPart(pBackground.get());
}

VLGuiTalismanSpenderControl::~VLGuiTalismanSpenderControl()
{
    removeParts();
}

int VLGuiTalismanSpenderControl::visibleTalismans() const
{
    return countVisible(grid_.talismans);
}

int VLGuiTalismanSpenderControl::visibleBackgrounds() const
{
    return countVisible(grid_.backgrounds);
}

void VLGuiTalismanSpenderControl::drawValue(int maximum, int value)
{
    // Both stop at the grid's own slots.
    showFirst(grid_.backgrounds, maximum);
    showFirst(grid_.talismans, value);
}

void VLGuiTalismanSpenderControl::showHighlight(bool on)
{
    for (const std::unique_ptr<VLGuiDialogArt>& pBackground : grid_.backgrounds)
        playWidgetStateAnimation(pBackground.get(), on ? VLGuiWidgetState::ON_FOCUS : VLGuiWidgetState::ON_IDLE);
}

string VLGuiTalismanCostSpenderControl::missingProperty(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item)
{
    string missing = VLGuiTalismanSpenderControl::missingProperty(dialog, item);
    if (missing.empty())
        missing = VLGuiSpenderControl::missingProperty(dialog, item, {"CostTextItemTag"});
    return missing;
}

VLGuiTalismanCostSpenderControl::VLGuiTalismanCostSpenderControl(const VLGuiDialogData& dialog,
                                                                 const VLGuiDialogItemData& item,
                                                                 VLGuiDialogScaffold& scaffold,
                                                                 const VLLogCharacterData& character)
    : VLGuiTalismanSpenderControl(dialog, item, scaffold),
      pCost_(std::make_unique<VLGuiSpenderCostText>(taggedItem("CostTextItemTag"), scaffold.root(), character,
                                                    TALISMANS))
{
    pCost_->refresh();
}

VLGuiTalismanCostSpenderControl::~VLGuiTalismanCostSpenderControl() = default;

void VLGuiTalismanCostSpenderControl::valueChanged(int minimum, int maximum, int value)
{
    VLGuiTalismanSpenderControl::valueChanged(minimum, maximum, value);
    pCost_->refresh();
}

const string& VLGuiTalismanCostSpenderControl::costText() const
{
    return pCost_->text();
}
