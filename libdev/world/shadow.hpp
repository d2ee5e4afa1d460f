#pragma once
// Shadows: child entities of a model that carry the shadow's mesh, never lit, updated by the
// render pass just before they are drawn and copied with their model. A fixed shadow stays put; a
// projected shadow keeps an offset child on the model's ground level along the light; a
// terrain-projected shadow lies on the terrain under its model.

#include "world/entity.hpp"

#include <cstdint>

class W4dGeneric;

class W4dShadow : public W4dEntity
{
public:
    using PerBase = W4dEntity;
    static const char* perClassName() { return "W4dShadow"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    // Before the shadow is drawn.
    virtual void update() = 0;
    // A copy of the same kind under the new parent.
    virtual W4dShadow* clone(W4dEntity* pNewParent) const = 0;

    friend void perWrite(PerOstream&, const W4dShadow&);
    friend void perRead(PerIstream&, W4dShadow&);

protected:
    W4dShadow(W4dEntity* pParent, const MexTransform3d& localTransform);
    W4dShadow(const W4dShadow& source, W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dShadow(PerConstructor);

private:
    void markAsShadow();
};

class W4dShadowProjected2d : public W4dShadow
{
public:
    using PerBase = W4dShadow;
    W4dShadowProjected2d(W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dShadowProjected2d(PerConstructor);
    static const char* perClassName() { return "W4dShadowProjected2d"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    void update() override;
    W4dShadow* clone(W4dEntity* pNewParent) const override;
    W4dGeneric* offsetChild() const;

    friend void perWrite(PerOstream&, const W4dShadowProjected2d&);
    friend void perRead(PerIstream&, W4dShadowProjected2d&);

private:
    W4dShadowProjected2d(const W4dShadowProjected2d& source, W4dEntity* pParent);
    W4dGeneric* pOffsetChild_ = nullptr;
};

class W4dShadowFixed : public W4dShadow
{
public:
    using PerBase = W4dShadow;
    W4dShadowFixed(W4dEntity* pParent, const MexTransform3d& localTransform);
    explicit W4dShadowFixed(PerConstructor);
    static const char* perClassName() { return "W4dShadowFixed"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    void update() override {}
    W4dShadow* clone(W4dEntity* pNewParent) const override;

    friend void perWrite(PerOstream&, const W4dShadowFixed&);
    friend void perRead(PerIstream&, W4dShadowFixed&);

private:
    W4dShadowFixed(const W4dShadowFixed& source, W4dEntity* pParent);
};

class W4dShadowTerrainProjected : public W4dShadow
{
public:
    using PerBase = W4dShadow;
    // At the height above the terrain along its normal.
    W4dShadowTerrainProjected(W4dEntity* pParent, float height);
    explicit W4dShadowTerrainProjected(PerConstructor);
    static const char* perClassName() { return "W4dShadowTerrainProjected"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    void update() override;
    W4dShadow* clone(W4dEntity* pNewParent) const override;

    friend void perWrite(PerOstream&, const W4dShadowTerrainProjected&);
    friend void perRead(PerIstream&, W4dShadowTerrainProjected&);

private:
    W4dShadowTerrainProjected(const W4dShadowTerrainProjected& source, W4dEntity* pParent);
    float height_ = 0.0f;
    std::uint64_t lastParentStamp_ = 0;
};
