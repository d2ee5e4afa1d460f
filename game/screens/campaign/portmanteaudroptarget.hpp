#pragma once
// VLGuiPortmanteauDropTarget: what a carried piece of the portmanteau may be put down on (a bank,
// the shelf or a talisman). At the put-down the piece asks the drop coordinator's current target
// whether it accepts it and, on a yes, has it take the piece; otherwise the piece goes back.

class VLGuiIngredientCarrier;
class VLGuiTalisman;

class VLGuiPortmanteauDropTarget
{
public:
    virtual ~VLGuiPortmanteauDropTarget() = default;

    virtual bool canAcceptTalisman(const VLGuiTalisman& talisman) const = 0;
    virtual bool canAcceptIngredient(const VLGuiIngredientCarrier& carrier) const = 0;
    virtual void acceptTalisman(VLGuiTalisman* pTalisman) = 0;
    virtual void acceptIngredient(VLGuiIngredientCarrier* pCarrier) = 0;
};
