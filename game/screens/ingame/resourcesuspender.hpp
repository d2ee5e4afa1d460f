#pragma once
// VLGuiResourceSuspender: stands between the battle's callers and the current resource. While the
// world is frozen (VLLogScenario::isFrozen) or the suspender is suspended (the battle's pause and
// the menus over it), the four orders do nothing and the five cursor queries answer
// DEFAULT_CURSOR; activate, deactivate, wantsLeftClick and leftClick always reach the current
// resource, so that a left click still gives up an inventory object.

#include "game/screens/ingame/resource.hpp"

#include <iosfwd>

class VLGuiResourceSuspender : public VLGuiResource
{
public:
    // Not suspended; the resource is not owned and never null.
    explicit VLGuiResourceSuspender(VLGuiResource* pResource);
    ~VLGuiResourceSuspender() override;

    VLGuiResource& current() const { return *pResource_; }
    void setCurrent(VLGuiResource* pResource);

    void suspend() { suspended_ = true; }
    void resume() { suspended_ = false; }
    bool isSuspended() const { return suspended_; }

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
    bool wantsLeftClick() const override;
    void leftClick() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiResourceSuspender& suspender);

private:
    // Orders and cursor queries are silenced.
    bool silenced() const;

    bool suspended_ = false;
    VLGuiResource* pResource_;
};
