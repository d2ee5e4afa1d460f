#pragma once
// W4dPhysicalParticleEmitter: the visual of a small entity that throws particles. It owns a fixed
// pool whose properties are drawn at random once, when the pool is made; emitting a particle only
// gives it a birth time, a start position and a world direction, and its position follows from
// its age in closed form. Each draw first emits what the elapsed time calls for, then draws every
// live particle as one polygon of a single particle mesh. W4dTTFEmitter and W4dSTFEmitter give
// the particle's look (particleemitters.hpp).

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/constructor.hpp"
#include "render/colour.hpp"
#include "render/texture.hpp"
#include "world/physicalobject.hpp"

#include <cstdint>

class RenMaterial;
class RenMesh;
class W4dPhysicalParticleEmitterImpl;

// A size multiplier at a percentage (0 to 100) of a particle's life.
class W4dParticleGrowthFactor
{
public:
    W4dParticleGrowthFactor(float lifetime, float size) : lifetime_(lifetime), size_(size) {}
    explicit W4dParticleGrowthFactor(PerConstructor) {}

    float lifetime() const { return lifetime_; }
    float size() const { return size_; }

    static const char* perClassName() { return "W4dParticleGrowthFactor"; }
    friend void perWrite(PerOstream&, const W4dParticleGrowthFactor&);
    friend void perRead(PerIstream&, W4dParticleGrowthFactor&);

private:
    float lifetime_ = 0.0f;
    float size_ = 1.0f;
};

// One pool entry. Not persistent: the pool is made again after a copy or a read.
struct W4dParticle
{
    double lifetime = 0.0;
    double birthTime = 0.0;
    float width = 0.01f;
    float length = 0.01f;
    MexPoint3d startPosition;
    MexVec3 localVelocity;
    MexVec3 velocity;
    MexVec3 acceleration;
    double lifePercent = 0.0;
    bool alive = false;
    float scale = 1.0f;
    MexTransform3d spinFrame;
    float spinRadius = 0.0f;
    float spinSpeed = 0.0f;
    bool spinning = false;
    // The particle's polygon among the mesh's facing (TTF) or spinning (STF) polygons.
    std::uint16_t polygonIndex = 0;
    // Spinning polygons: where the particle was last drawn.
    MexPoint3d lastDrawnPosition;
    bool hasLastDrawnPosition = false;
    // The list (live or free) the particle is on.
    W4dParticle* pNext = nullptr;
};

class W4dPhysicalParticleEmitter : public W4dPhysicalObject
{
public:
    using PerBase = W4dPhysicalObject;
    // The largest pool an emitter makes.
    static constexpr std::uint32_t maxParticles = 10000;

    ~W4dPhysicalParticleEmitter() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override = 0;
    std::uint32_t nLevels() const override { return 30; }
    void overrideMaterials(std::uint32_t, const CtlCountedPtr<RenMaterialVec>&) override {}
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const override;
    float maxVisibleDistance() const override { return 2000.0f; }
    // Stops emission; the particles in flight need the longest lifetime to finish.
    double remainingLifeAfterDeath() const override;
    MeshKind meshKind(std::uint32_t) const override { return NO_MESH; }
    Kind kind() const override { return PARTICLE_EMITTER; }
    // Takes ownership.
    void boundingVolume(RenBoundingVolume* pVolume) override;
    const RenBoundingVolume& boundingVolume() const override;
    bool updateBoundingVolume() override { return false; }
    // One level per ten units of distance, at most 29.
    bool levelForDistance(float squaredDistance, std::uint32_t& level) const override;
    bool supportsMeshInstanceFlag() const override { return true; }
    void meshInstanceFlag(bool on) override;
    static const char* perClassName() { return "W4dPhysicalParticleEmitter"; }

    // The record of one particle and its hidden polygon in the particle mesh.
    virtual W4dParticle* makeParticle(const RenMaterial& material, float width, float length) = 0;

    // The process-wide detail level 0, 1 or 2 (the start), read by the setters of the count,
    // the emission rate and the pulse when they are given.
    static void detailLevel(int level);
    static int detailLevel();

    // Setters, one per parameter; angles in radians, times in seconds.
    void startTime(const double& time);
    void placement(const MexTransform3d& placement);
    void yaw(MexRadians centre, MexRadians spread);
    void pitch(MexRadians centre, MexRadians spread);
    void speed(float centre, float spread);
    void width(float centre, float spread);
    void length(float centre, float spread);
    void emitsCentre(std::uint32_t centre);
    void emitsSpread(std::uint32_t spread);
    void lifetime(const double& centre, const double& spread);
    void startColour(const RenColour& colour);
    void endColour(const RenColour& colour);
    void colourSpread(const RenColour& colour);
    // Builds the material ramp.
    void textures(const ctl_vector<RenTexture>& textures);
    void mass(float mass);
    void force(const MexVec3& force);
    void spinSpeed(float centre, float spread);
    void spinRadius(float centre, float spread);
    void pulse(float seconds);
    void emissionEnd(const double& seconds);
    // At most maxParticles.
    void nParticles(std::uint32_t n);
    // Copies the factors.
    void growthFactors(const ctl_pvector<W4dParticleGrowthFactor>& factors);
    void autoSize(bool on);
    void ignoreParentScale(bool on);
    void scale(float scale);
    void additiveAlpha(bool on);

    void makeBoundingVolume();
    // Makes the pool once, placed by the entity's global transform.
    void makeParticles(const MexTransform3d& globalTransform);

    std::uint32_t nParticles() const;
    std::uint32_t nLiveParticles() const;
    const W4dParticle* firstLiveParticle() const;
    std::uint32_t nRampMaterials() const;
    const RenMaterial& rampMaterial(std::uint32_t index) const;
    const RenMesh& particleMesh() const;
    double lastEmission() const;

    friend void perWrite(PerOstream&, const W4dPhysicalParticleEmitter&);
    friend void perRead(PerIstream&, W4dPhysicalParticleEmitter&);

protected:
    W4dPhysicalParticleEmitter();
    explicit W4dPhysicalParticleEmitter(PerConstructor);
    // The parameters of the source with a new pool made at the identity.
    W4dPhysicalParticleEmitter(const W4dPhysicalParticleEmitter& source);

    W4dPhysicalParticleEmitterImpl& impl() const { return *pImpl_; }
    RenMesh& mesh() const;
    // After a copy: the volume, the ramp from the textures and the pool at the identity.
    void finishClone();

    // The first step of every draw: emits what the time since the last emission calls for.
    void emissionStep(const MexTransform3d& globalTransform);
    // The world position now; ends the life of a particle past its lifetime.
    void position(W4dParticle& particle, MexPoint3d& out) const;
    // The size multiplier at the life percentage; 1 without growth factors.
    float growth(double lifePercent) const;
    const RenMaterial& rampMaterialFor(double lifePercent) const;
    // The level for a draw: by distance through a perspective camera, else 0.
    static std::uint32_t levelFor(const W4dCamera& camera, std::uint32_t level);
    // Draws the particle mesh (polygons are in world coordinates).
    void drawMesh() const;

private:
    void emit(const MexTransform3d& globalTransform);
    // The size scale of an emission and its transform.
    float emissionScale(float* pPositionScale) const;
    void emissionTransform(const MexTransform3d& globalTransform, float positionScale, MexTransform3d& out) const;
    void rebuildRamp();

    W4dPhysicalParticleEmitterImpl* pImpl_;
};
