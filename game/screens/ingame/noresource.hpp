#pragma once
// VLGuiNoResource: the resource while the player holds nothing. It gives no orders and shows the
// default cursor everywhere but over an actor that accepts being selected (VLLogActor::isTargetable
// with PERMANENT_SELECTED): there SELECT_GROUP while Shift is held, SELECT_ACTOR otherwise.

#include "game/screens/ingame/resource.hpp"

#include <iosfwd>

class VLGuiNoResource : public VLGuiResource
{
public:
    VLGuiNoResource() = default;
    ~VLGuiNoResource() override;

    void orderToPoint(const MexPoint3d& point) override;
    void orderOntoHandHeld(VLLogHandHeldObject& object) override;
    void orderOntoCorpse(VLLogCorpse& corpse) override;
    void orderOntoActor(VLLogActor& actor) override;

    std::int32_t defaultCursor() const override;
    std::int32_t cursorForPoint(const MexPoint3d& point) const override;
    std::int32_t cursorForHandHeld(const VLLogHandHeldObject& object) const override;
    std::int32_t cursorForCorpse(const VLLogCorpse& corpse) const override;
    std::int32_t cursorForActor(const VLLogActor& actor) const override;

    void activate() override;
    void deactivate() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiNoResource& resource);
};
