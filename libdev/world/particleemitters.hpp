#pragma once
// The two looks of a particle: W4dTTFEmitter shows each particle as a screen-facing square,
// W4dSTFEmitter as a spinning polygon stretched along its direction of motion and turned about
// it towards the viewer. Both colour particles by age through the material ramp, thin them out
// with distance (at level L the particles whose polygon index mod 30 is 30 - L or more die) and
// draw the whole particle mesh at once.

#include "world/particleemitter.hpp"

class W4dTTFEmitter : public W4dPhysicalParticleEmitter
{
public:
    using PerBase = W4dPhysicalParticleEmitter;
    W4dTTFEmitter() = default;
    explicit W4dTTFEmitter(PerConstructor);
    ~W4dTTFEmitter() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override;
    void render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity) override;
    void renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity) override;
    void finishCopy() override {}
    W4dParticle* makeParticle(const RenMaterial& material, float width, float length) override;

    static const char* perClassName() { return "W4dTTFEmitter"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dTTFEmitter&);
    friend void perRead(PerIstream&, W4dTTFEmitter&);

private:
    W4dTTFEmitter(const W4dTTFEmitter& source);
    void draw(std::uint32_t level, W4dEntity& entity);
};

class W4dSTFEmitter : public W4dPhysicalParticleEmitter
{
public:
    using PerBase = W4dPhysicalParticleEmitter;
    W4dSTFEmitter() = default;
    explicit W4dSTFEmitter(PerConstructor);
    ~W4dSTFEmitter() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override;
    void render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity) override;
    void renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity) override;
    void finishCopy() override {}
    W4dParticle* makeParticle(const RenMaterial& material, float width, float length) override;

    static const char* perClassName() { return "W4dSTFEmitter"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSTFEmitter&);
    friend void perRead(PerIstream&, W4dSTFEmitter&);

private:
    W4dSTFEmitter(const W4dSTFEmitter& source);
    void draw(std::uint32_t level, W4dEntity& entity);
};
