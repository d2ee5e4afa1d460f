#pragma once
// The parameters and state of a particle emitter. Ranges are a centre and a spread: a value is
// drawn uniformly from centre - spread to centre + spread.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "render/texture.hpp"
#include "world/particleemitter.hpp"

#include <cstdint>

class RenBoundingVolume;
class RenFixedMeshInstance;
class RenMesh;
class W4dParticleMaterialRamp;

template <class T>
struct W4dRange
{
    T centre{};
    T spread{};
};

// A singly linked list of pool entries; moving an entry allocates nothing.
struct W4dParticleList
{
    W4dParticle* pFirst = nullptr;
    W4dParticle* pLast = nullptr;
    std::uint32_t size = 0;

    void append(W4dParticle* pParticle)
    {
        pParticle->pNext = nullptr;
        if (pLast)
            pLast->pNext = pParticle;
        else
            pFirst = pParticle;
        pLast = pParticle;
        ++size;
    }
    W4dParticle* takeFirst()
    {
        W4dParticle* pParticle = pFirst;
        if (pParticle)
        {
            pFirst = pParticle->pNext;
            if (!pFirst)
                pLast = nullptr;
            pParticle->pNext = nullptr;
            --size;
        }
        return pParticle;
    }
    void clear()
    {
        pFirst = pLast = nullptr;
        size = 0;
    }
};

class W4dPhysicalParticleEmitterImpl
{
public:
    W4dPhysicalParticleEmitterImpl();
    // Every parameter of the source; a new empty mesh and pool.
    explicit W4dPhysicalParticleEmitterImpl(const W4dPhysicalParticleEmitterImpl& source);
    explicit W4dPhysicalParticleEmitterImpl(PerConstructor);
    W4dPhysicalParticleEmitterImpl& operator=(const W4dPhysicalParticleEmitterImpl&) = delete;
    ~W4dPhysicalParticleEmitterImpl();

    // A new empty particle mesh with its instance, the pool and its records gone.
    void newMesh();
    void deleteParticles();

    static const char* perClassName() { return "W4dPhysicalParticleEmitterImpl"; }

    CtlCountedPtr<RenMesh> mesh_;
    RenFixedMeshInstance* pMeshInstance_ = nullptr;
    W4dRange<MexRadians> yaw_;
    W4dRange<MexRadians> pitch_;
    W4dRange<float> speed_;
    W4dRange<float> width_;
    W4dRange<float> length_;
    W4dParticleList liveParticles_;
    W4dParticleList freeParticles_;
    // Every record of the pool, owned here.
    ctl_vector<W4dParticle*> particles_;
    ctl_pvector<W4dParticleGrowthFactor> growthFactors_;
    std::uint32_t nParticles_ = 0;
    W4dRange<std::uint32_t> emits_;
    W4dRange<std::uint32_t> emitsBase_;
    W4dRange<double> lifetime_;
    RenColour startColour_;
    RenColour endColour_;
    RenColour colourSpread_;
    ctl_vector<RenTexture> textures_;
    W4dParticleMaterialRamp* pRamp_ = nullptr;
    float mass_ = 0.0f;
    MexVec3 force_ = MexVec3(0, 0, 0);
    std::uint32_t reserved_ = 0;
    W4dRange<float> spinSpeed_;
    W4dRange<float> spinRadius_;
    RenBoundingVolume* pBoundingVolume_ = nullptr;
    MexTransform3d placement_;
    double startTime_ = 0.0;
    double lastEmission_ = -1.0;
    bool particlesMade_ = false;
    bool hasGrowth_ = false;
    bool autoSize_ = false;
    float pulse_ = 0.0f;
    double emissionEnd_ = 0.0;
    bool ignoreParentScale_ = false;
    float scale_ = 1.0f;
    bool additiveAlpha_ = false;
    bool meshInstanceFlag_ = false;
    // The mesh a read brought, kept until the read is over (objects of a stream item live until
    // its end) and dropped at the first draw.
    CtlCountedPtr<RenMesh> readMesh_;
    RenFixedMeshInstance* pReadMeshInstance_ = nullptr;
    // Reused outline of a spinning polygon, so that drawing allocates nothing.
    ctl_vector<MexPoint2d> quad_;
};
