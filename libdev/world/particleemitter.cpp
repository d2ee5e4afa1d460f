/*
 * Runs the life cycle of an emitter: parameters go into the implementation object, makeParticles
 * turns them into a pool of particles with fixed random properties, and emissionStep and position
 * then move those particles through time. A particle is always owned by the pool vector, while the
 * free and live lists only link it. emissionStep decides from the manager's clock how much is due
 * and calls emit, which first takes back the dead and then starts free particles. position
 * computes where a particle is and marks it dead when its time is over. The material ramp must
 * exist before the pool, and a copied or read emitter needs its ramp and pool made again.
 */
#include "world/particleemitter.hpp"

#include "maths/basicrandom.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "world/camera.hpp"
#include "world/entityscale.hpp"
#include "world/impl/ownedpvector.hpp"
#include "world/impl/particleemitterimpl.hpp"
#include "world/manager.hpp"
#include "world/particlematerialramp.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
int particleDetailLevel = 2;

template <class T>
float randomIn(const W4dRange<T>& range)
{
    // Centre and spread pass through float whatever the range holds, so large counts and long
    // double times lose their low digits here.
    return mexRandomScalar(static_cast<float>(range.centre), static_cast<float>(range.spread));
}

// The count and rate factor of the detail level.
double detailFactor()
{
    return particleDetailLevel == 0 ? 0.5 : particleDetailLevel == 1 ? 0.75 : 1.0;
}

// The test is per component with an absolute threshold, so it does not depend on the other
// components or on the vector's length.
bool isNearlyZero(const MexVec3& v)
{
    return std::fabs(v.x()) < 0.0001f && std::fabs(v.y()) < 0.0001f && std::fabs(v.z()) < 0.0001f;
}

const MexTransform3d& identityTransform()
{
    // A function-local static is made at the first call, so it does not depend on the
    // initialisation order of other files.
    static const MexTransform3d identity;
    return identity;
}
} // namespace

// Growth factors

void perWrite(PerOstream& out, const W4dParticleGrowthFactor& factor)
{
    // Lifetime before size is the stored order; perRead must take them in the same order.
    out << factor.lifetime_ << factor.size_;
}

void perRead(PerIstream& in, W4dParticleGrowthFactor& factor)
{
    in >> factor.lifetime_ >> factor.size_;
}

// Implementation

W4dPhysicalParticleEmitterImpl::W4dPhysicalParticleEmitterImpl()
    : lastEmission_(W4dManager::instance().time())
{
    growthFactors_.setPendingReserve(5);
    newMesh();
}

// Makes no mesh, unlike the default constructor: perRead reads the stored one and then calls
// newMesh.
W4dPhysicalParticleEmitterImpl::W4dPhysicalParticleEmitterImpl(PerConstructor)
{
}

// Copies the parameters only. The ramp, the bounding volume and the particles belong to the
// source, and finishClone makes new ones for the copy.
W4dPhysicalParticleEmitterImpl::W4dPhysicalParticleEmitterImpl(const W4dPhysicalParticleEmitterImpl& source)
    : yaw_(source.yaw_), pitch_(source.pitch_), speed_(source.speed_), width_(source.width_),
      length_(source.length_), nParticles_(source.nParticles_), emits_(source.emits_),
      emitsBase_(source.emitsBase_), lifetime_(source.lifetime_), startColour_(source.startColour_),
      endColour_(source.endColour_), colourSpread_(source.colourSpread_), textures_(source.textures_),
      mass_(source.mass_), force_(source.force_), reserved_(source.reserved_), spinSpeed_(source.spinSpeed_),
      spinRadius_(source.spinRadius_), placement_(source.placement_), startTime_(source.startTime_),
      hasGrowth_(source.hasGrowth_), autoSize_(source.autoSize_), pulse_(source.pulse_),
      emissionEnd_(source.emissionEnd_), ignoreParentScale_(source.ignoreParentScale_), scale_(source.scale_),
      additiveAlpha_(source.additiveAlpha_), meshInstanceFlag_(source.meshInstanceFlag_)
{
    // Each implementation deletes its own factors, so the copy needs its own objects and not the
    // source's pointers.
    for (const W4dParticleGrowthFactor* pFactor : source.growthFactors_)
        growthFactors_.push_back(new W4dParticleGrowthFactor(*pFactor));
    particles_.reserve(source.liveParticles_.size + source.freeParticles_.size + 1);
    // A negative time means that no pulse has been emitted yet, so a pulsing copy fires at its
    // first chance. A continuous copy counts from now and does not emit for time that passed
    // before it existed.
    lastEmission_ = pulse_ > 0.0f ? -1.0 : W4dManager::instance().time();
    newMesh();
}

W4dPhysicalParticleEmitterImpl::~W4dPhysicalParticleEmitterImpl()
{
    deleteParticles();
    w4dimpl::deleteAll(growthFactors_);
    delete pRamp_;
    delete pMeshInstance_;
    delete pReadMeshInstance_;
    delete pBoundingVolume_;
}

// Replaces the mesh by an empty one with a new instance on it. Polygons of an existing pool belong
// to the old mesh, so this is called only where no pool has been made.
void W4dPhysicalParticleEmitterImpl::newMesh()
{
    // The instance was made from the mesh, so it goes before the mesh is released.
    delete pMeshInstance_;
    mesh_.reset();
    RenMesh::create(mesh_);
    pMeshInstance_ = new RenFixedMeshInstance(mesh_);
    quad_.clear();
    quad_.reserve(4);
    // Leaves exactly four points, whatever quad_ held before.
    for (int i = 0; i < 4; ++i)
        quad_.push_back(MexPoint2d(0, 0));
}

// Deletes through particles_, which holds every record once, whether the record is live or free.
// Both lists must be cleared with it, since they link the same records; resetting particlesMade_
// lets makeParticles build a new pool.
void W4dPhysicalParticleEmitterImpl::deleteParticles()
{
    for (W4dParticle* pParticle : particles_)
        delete pParticle;
    particles_.clear();
    liveParticles_.clear();
    freeParticles_.clear();
    particlesMade_ = false;
}

// The emitter

W4dPhysicalParticleEmitter::W4dPhysicalParticleEmitter()
    : W4dPhysicalObject(1, true), pImpl_(new W4dPhysicalParticleEmitterImpl())
{
}

W4dPhysicalParticleEmitter::W4dPhysicalParticleEmitter(PerConstructor constructor)
    : W4dPhysicalObject(constructor), pImpl_(new W4dPhysicalParticleEmitterImpl(PerConstructor{}))
{
}

// The copy is not ready to draw until finishClone has run. That step calls makeParticle, which is
// pure virtual here, so it has to wait until a derived constructor or a later caller can reach the
// override.
W4dPhysicalParticleEmitter::W4dPhysicalParticleEmitter(const W4dPhysicalParticleEmitter& source)
    : W4dPhysicalObject(source), pImpl_(new W4dPhysicalParticleEmitterImpl(*source.pImpl_))
{
}

W4dPhysicalParticleEmitter::~W4dPhysicalParticleEmitter()
{
    delete pImpl_;
}

// The level is ignored, because all levels share the one particle mesh. The mesh hands over a new
// list, and release passes its ownership to the counted pointer.
CtlCountedPtr<RenMaterialVec> W4dPhysicalParticleEmitter::materials(std::uint32_t) const
{
    std::unique_ptr<RenMaterialVec> pMaterials;
    pImpl_->mesh_->materials(pMaterials);
    return CtlCountedPtr<RenMaterialVec>(pMaterials.release());
}

// Although const, this changes the shared implementation: an end of 0 makes emissionStep return
// before it emits. The life is reported once; with a lifetime of 2 and a spread of 0.5 the first
// call gives 2.5 and later calls give 0.
double W4dPhysicalParticleEmitter::remainingLifeAfterDeath() const
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    if (impl.emissionEnd_ == 0.0)
        return 0.0;
    impl.emissionEnd_ = 0.0;
    return impl.lifetime_.centre + impl.lifetime_.spread;
}

void W4dPhysicalParticleEmitter::boundingVolume(RenBoundingVolume* pVolume)
{
    // The old volume is deleted before the new one is stored, so the caller must pass a different
    // object. After a null, the getter makes a default volume.
    delete pImpl_->pBoundingVolume_;
    pImpl_->pBoundingVolume_ = pVolume;
}

const RenBoundingVolume& W4dPhysicalParticleEmitter::boundingVolume() const
{
    // A volume read from damaged data may be missing.
    if (!pImpl_->pBoundingVolume_)
        pImpl_->pBoundingVolume_ = new RenBasicBoundingVolume();
    // The reference holds only until the volume is replaced.
    return *pImpl_->pBoundingVolume_;
}

bool W4dPhysicalParticleEmitter::levelForDistance(float squaredDistance, std::uint32_t& level) const
{
    // A negative square counts as 0, which keeps the root defined. A squared distance of 2704 is a
    // distance of 52, giving 5.2 and so level 5.
    const double d = std::floor(0.1 * std::sqrt(std::max(0.0f, squaredDistance)));
    // The limit is tested before the cast, so a huge distance never reaches the conversion to an
    // integer.
    level = d >= 29.0 ? 29u : static_cast<std::uint32_t>(d);
    return true;
}

void W4dPhysicalParticleEmitter::meshInstanceFlag(bool on)
{
    pImpl_->meshInstanceFlag_ = on;
}

void W4dPhysicalParticleEmitter::detailLevel(int level)
{
    // Out-of-range levels are pulled in: -1 becomes 0 and 7 becomes 2.
    particleDetailLevel = std::clamp(level, 0, 2);
}

int W4dPhysicalParticleEmitter::detailLevel()
{
    return particleDetailLevel;
}

// Setters

void W4dPhysicalParticleEmitter::startTime(const double& time)
{
    pImpl_->startTime_ = time;
}

// The placement is relative to the entity. It is read again at each emission, so a change moves
// the particles emitted afterwards but not those in flight.
void W4dPhysicalParticleEmitter::placement(const MexTransform3d& placement)
{
    pImpl_->placement_ = placement;
}

// makeParticles draws yaw, pitch, speed, size, lifetime and spin once for each particle. Setting
// these ranges after the pool is made leaves the pooled particles as they are.
void W4dPhysicalParticleEmitter::yaw(MexRadians centre, MexRadians spread)
{
    pImpl_->yaw_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::pitch(MexRadians centre, MexRadians spread)
{
    pImpl_->pitch_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::speed(float centre, float spread)
{
    pImpl_->speed_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::width(float centre, float spread)
{
    pImpl_->width_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::length(float centre, float spread)
{
    pImpl_->length_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::emitsCentre(std::uint32_t centre)
{
    // Counts of 0 and 1 are left alone so that scaling cannot turn a single particle into none. At
    // level 0 a count of 3 becomes 1.5 and is cut to 1.
    if (centre > 1)
        centre = static_cast<std::uint32_t>(centre * detailFactor());
    // emitsBase_ stays as the rate per second, while emits_ is the count of the next emission.
    // Continuous emission overwrites emits_ from the base each time; a pulse uses it as set here.
    pImpl_->emits_.centre = centre;
    pImpl_->emitsBase_.centre = centre;
}

// Unlike the centre, the spread is not scaled by the detail level.
void W4dPhysicalParticleEmitter::emitsSpread(std::uint32_t spread)
{
    pImpl_->emits_.spread = spread;
    pImpl_->emitsBase_.spread = spread;
}

void W4dPhysicalParticleEmitter::lifetime(const double& centre, const double& spread)
{
    pImpl_->lifetime_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::startColour(const RenColour& colour)
{
    pImpl_->startColour_ = colour;
}

void W4dPhysicalParticleEmitter::endColour(const RenColour& colour)
{
    pImpl_->endColour_ = colour;
}

void W4dPhysicalParticleEmitter::colourSpread(const RenColour& colour)
{
    pImpl_->colourSpread_ = colour;
}

// The ramp is built at once from the current colours and alpha mode, so startColour, endColour and
// additiveAlpha must be set before this call to show in it.
void W4dPhysicalParticleEmitter::textures(const ctl_vector<RenTexture>& textures)
{
    pImpl_->textures_ = textures;
    rebuildRamp();
}

void W4dPhysicalParticleEmitter::mass(float mass)
{
    pImpl_->mass_ = mass;
}

void W4dPhysicalParticleEmitter::force(const MexVec3& force)
{
    pImpl_->force_ = force;
}

void W4dPhysicalParticleEmitter::spinSpeed(float centre, float spread)
{
    pImpl_->spinSpeed_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::spinRadius(float centre, float spread)
{
    pImpl_->spinRadius_ = {centre, spread};
}

void W4dPhysicalParticleEmitter::pulse(float seconds)
{
    // Less detail means longer gaps: a pulse of 2 seconds becomes 3 at level 0 and 2.5 at level 1.
    const float factor = particleDetailLevel == 0 ? 1.5f : particleDetailLevel == 1 ? 1.25f : 1.0f;
    pImpl_->pulse_ = seconds * factor;
    // Marks that nothing has been emitted, so the first pulse comes without waiting for a full
    // interval. A pulse of 0 selects continuous emission and keeps the last emission time.
    if (seconds > 0.0f)
        pImpl_->lastEmission_ = -1.0;
}

// The end counts from the start time, not from the clock's zero: a start at 10 with an end of 5
// stops emission at 15.
void W4dPhysicalParticleEmitter::emissionEnd(const double& seconds)
{
    pImpl_->emissionEnd_ = seconds;
}

void W4dPhysicalParticleEmitter::nParticles(std::uint32_t n)
{
    // Scaling comes before the limits, so at level 1 a request for 30000 becomes 22500 and then
    // the maximum of 10000. A request for 0 gives 1.
    if (n > 1)
        n = static_cast<std::uint32_t>(n * detailFactor());
    pImpl_->nParticles_ = std::clamp<std::uint32_t>(n, 1, maxParticles);
}

// The factors must be in ascending order of lifetime, because growth walks them in list order and
// stops at the first one past the particle's age.
void W4dPhysicalParticleEmitter::growthFactors(const ctl_pvector<W4dParticleGrowthFactor>& factors)
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    w4dimpl::deleteAll(impl.growthFactors_);
    for (const W4dParticleGrowthFactor* pFactor : factors)
        impl.growthFactors_.push_back(new W4dParticleGrowthFactor(*pFactor));
    impl.hasGrowth_ = !impl.growthFactors_.empty();
}

void W4dPhysicalParticleEmitter::autoSize(bool on)
{
    pImpl_->autoSize_ = on;
}

void W4dPhysicalParticleEmitter::ignoreParentScale(bool on)
{
    pImpl_->ignoreParentScale_ = on;
}

// Read through emissionScale when particles are emitted, so particles in flight keep the scale
// they started with.
void W4dPhysicalParticleEmitter::scale(float scale)
{
    pImpl_->scale_ = scale;
}

void W4dPhysicalParticleEmitter::additiveAlpha(bool on)
{
    pImpl_->additiveAlpha_ = on;
}

// Deletes the old ramp first, so no material reference taken from it may be kept across this call.
void W4dPhysicalParticleEmitter::rebuildRamp()
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    delete impl.pRamp_;
    impl.pRamp_ = nullptr;
    const RenColour& a = impl.startColour_;
    const RenColour& b = impl.endColour_;
    // The middle colour is the plain mean of both ends, alpha included: alphas 1 and 0 give 0.5.
    const RenColour middle((a.r() + b.r()) * 0.5f, (a.g() + b.g()) * 0.5f, (a.b() + b.b()) * 0.5f,
                           (a.alpha() + b.alpha()) * 0.5f);
    const std::uint32_t count = W4dParticleMaterialRamp::countFor(impl.textures_.size());
    if (impl.textures_.empty())
        impl.pRamp_ = new W4dParticleMaterialRamp(count, 1.0, a, b, middle, impl.additiveAlpha_);
    else
        impl.pRamp_ = new W4dParticleMaterialRamp(count, impl.textures_, 1.0, a, b, middle, impl.additiveAlpha_);
}

void W4dPhysicalParticleEmitter::makeBoundingVolume()
{
    const float w = pImpl_->width_.centre;
    const float l = pImpl_->length_.centre;
    RenBasicBoundingVolume* pVolume = new RenBasicBoundingVolume();
    // The box stands on the emitter's origin and reaches along z, the direction of a particle with
    // zero yaw and pitch.
    const MexAlignedBox3d box(MexPoint3d(-w, -w, 0.0f), MexPoint3d(w, w, l));
    pVolume->setBox(box);
    // Half the box's diagonal, so the sphere around its centre passes through the corners. Width 1
    // and length 4 give 0.5 * sqrt(4 + 4 + 16), about 2.45.
    const float radius = 0.5f * std::sqrt(4.0f * w * w + 4.0f * w * w + l * l);
    pVolume->setSphere(MexSphere3d(MexPoint3d(0.0f, 0.0f, 0.5f * l), radius));
    boundingVolume(pVolume);
}

// Emission

float W4dPhysicalParticleEmitter::emissionScale(float* pPositionScale) const
{
    // An entity without a scale counts as 1. With an entity scale of 2 and an emitter scale of 1.5
    // the result is 3, or 1.5 when the parent's scale is ignored; the position scale is 2 in both
    // cases.
    const W4dEntityScale* pScale = entityScale();
    float a = pScale && pScale->hasScale() ? pScale->scale().average() : 1.0f;
    // The lower limit keeps a zero or negative entity scale from collapsing or mirroring the
    // placement.
    a = std::max(a, 0.0001f);
    *pPositionScale = a;
    return std::max((pImpl_->ignoreParentScale_ ? 1.0f : a) * pImpl_->scale_, 0.0001f);
}

void W4dPhysicalParticleEmitter::emissionTransform(const MexTransform3d& globalTransform, float positionScale,
                                                   MexTransform3d& out) const
{
    // Works on a copy, since the stored placement must stay unscaled for the next emission. Only
    // the offset is scaled, not the rotation: an offset of 3 along z becomes 6 at scale 2.
    MexTransform3d placement = pImpl_->placement_;
    const MexPoint3d p = placement.position();
    placement.setPosition(MexPoint3d(p.x() * positionScale, p.y() * positionScale, p.z() * positionScale));
    globalTransform.transform(placement, out);
}

void W4dPhysicalParticleEmitter::makeParticles(const MexTransform3d& globalTransform)
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    if (impl.particlesMade_)
        return;
    // Each particle is made with the ramp's first material, so the ramp has to come before the
    // loop.
    if (!impl.pRamp_)
        rebuildRamp();
    float positionScale = 1.0f;
    const float s = emissionScale(&positionScale);
    MexTransform3d emission;
    emissionTransform(globalTransform, positionScale, emission);
    const MexPoint3d origin = emission.position();

    impl.particles_.reserve(impl.nParticles_);
    for (std::uint32_t i = 0; i < impl.nParticles_; ++i)
    {
        // The minimum keeps the size positive when the spread reaches below zero, and with it the
        // divisor of the acceleration further down.
        const float width = std::max(randomIn(impl.width_), 0.01f);
        const float length = std::max(randomIn(impl.length_), 0.01f);
        W4dParticle* pParticle = makeParticle(impl.pRamp_->material(0.0), width, length);
        // particles_ takes ownership right after the record is made; the free list below only
        // links it.
        impl.particles_.push_back(pParticle);
        W4dParticle& particle = *pParticle;
        particle.startPosition = origin;
        particle.alive = false;
        particle.scale = s;
        // The lifetime is drawn once, so a particle lives equally long each time it is emitted
        // again.
        particle.lifetime = randomIn(impl.lifetime_);

        const float speed = randomIn(impl.speed_);
        const float yaw = randomIn(impl.yaw_);
        const float pitch = randomIn(impl.pitch_);
        // Zero yaw and pitch point along +z, a quarter turn of pitch along +y and a quarter turn
        // of yaw along -x. The length is always the magnitude of the speed.
        particle.localVelocity = MexVec3(-std::cos(pitch) * std::sin(yaw) * speed, std::sin(pitch) * speed,
                                         std::cos(pitch) * std::cos(yaw) * speed);
        // The local velocity is kept unturned so that emit can apply the transform of its own
        // moment.
        particle.velocity = particle.localVelocity;
        emission.transform(particle.velocity);

        // A massless emitter is never made by the animation data; without mass nothing accelerates.
        const float divisor = impl.mass_ * width * length;
        // Force is divided by mass times area: mass 2 on a 0.5 by 0.5 particle gives a divisor of
        // 0.5 and doubles the force. The result is not turned by the emission transform, so force
        // acts along world axes.
        particle.acceleration = divisor != 0.0f ? impl.force_ * (1.0f / divisor) : MexVec3(0, 0, 0);

        particle.spinRadius = randomIn(impl.spinRadius_);
        particle.spinSpeed = randomIn(impl.spinSpeed_);
        // The product decides, so a tiny radius or a slow spin flies straight, as does a pair with
        // opposite signs.
        particle.spinning = particle.spinRadius * particle.spinSpeed >= 0.01f;

        // A particle at rest has no direction to build a frame from, so the x axis takes its
        // place.
        const MexVec3 axis = isNearlyZero(particle.velocity) ? MexVec3(1, 0, 0) : particle.velocity;
        MexVec3 reference(0, 0, 1);
        MexVec3 cross;
        MexVec3::crossProduct(axis, reference, cross);
        const float axisSquared = axis.dotProduct(axis);
        // A cross product this small means the two directions are parallel to within a sine of
        // 0.0001 and cannot span a frame. This is the plain case of a particle flying along z, so
        // y replaces the reference.
        if (cross.dotProduct(cross) < 1e-8f * axisSquared * reference.dotProduct(reference))
            reference = MexVec3(0, 1, 0);
        // The frame's x axis follows the path, which lets position use local x as distance
        // travelled and local y and z for the circle.
        particle.spinFrame.setFromAxes(MexTransform3d::X_XZ, axis, reference, origin);

        impl.freeParticles_.append(pParticle);
    }
    impl.particlesMade_ = true;
}

void W4dPhysicalParticleEmitter::emissionStep(const MexTransform3d& globalTransform)
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    // A read emitter reaches its first draw here. The held-back instance goes before its mesh, and
    // the pool is made ahead of the early returns below, so it exists even if nothing is emitted
    // yet.
    if (impl.pReadMeshInstance_)
    {
        delete impl.pReadMeshInstance_;
        impl.pReadMeshInstance_ = nullptr;
        impl.readMesh_ = CtlCountedPtr<RenMesh>();
        makeParticles(identityTransform());
    }
    const double now = W4dManager::instance().time();
    // If the clock stands before the last emission, the elapsed time counts as 0 rather than
    // negative.
    const double elapsed = std::max(0.0, now - impl.lastEmission_);
    if (now >= impl.startTime_ + impl.emissionEnd_)
        return;
    if (now < impl.startTime_)
    {
        // Moving the mark along while waiting keeps the delay before the start from being paid out
        // as one burst. A pulsing emitter keeps its mark.
        if (impl.pulse_ == 0.0f)
            impl.lastEmission_ = now;
        return;
    }
    if (impl.pulse_ > 0.0f)
    {
        // Fires if no pulse has come yet or if more than one interval has passed.
        if (!(impl.lastEmission_ < 0.0 || elapsed > impl.pulse_))
            return;
    }
    else
    {
        // With a rate of 50 and 0.016 seconds elapsed, 0.8 is cut to 0 and the step returns
        // without touching lastEmission_. The time adds up, so at 0.032 seconds the result is 1.6
        // and one particle is due.
        const double n = std::trunc(impl.emitsBase_.centre * elapsed);
        if (n < 1.0)
            return;
        // The limit is checked first because converting a double beyond the integer's range is
        // undefined.
        impl.emits_.centre = n >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(n);
        const double spread = std::trunc(impl.emitsBase_.spread * elapsed);
        impl.emits_.spread = spread >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(spread);
    }
    emit(globalTransform);
    impl.lastEmission_ = now;
}

void W4dPhysicalParticleEmitter::emit(const MexTransform3d& globalTransform)
{
    W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    const double now = W4dManager::instance().time();
    float positionScale = 1.0f;
    const float s = emissionScale(&positionScale);
    MexTransform3d emission;
    emissionTransform(globalTransform, positionScale, emission);
    const MexPoint3d origin = emission.position();

    // The dead go back to the free list, in live order.
    W4dParticleList live = impl.liveParticles_;
    // The list is emptied while the local copy is walked, so survivors can be appended again in
    // their old order. position only clears the alive flag; until this loop runs, the dead still
    // stand on the live list.
    impl.liveParticles_.clear();
    while (W4dParticle* pParticle = live.takeFirst())
    {
        if (pParticle->alive)
            impl.liveParticles_.append(pParticle);
        else
            impl.freeParticles_.append(pParticle);
    }

    // The added half rounds to the nearest count: a draw of 2.7 becomes 3.2 and is cut to 3.
    // Results below 1, negative draws included, give none.
    const float drawn = randomIn(impl.emits_) + 0.5f;
    std::uint32_t n = drawn < 1.0f ? 0u : drawn >= 4294967295.0f ? 4294967295u : static_cast<std::uint32_t>(drawn);
    // With 12 wanted and 5 free, 5 are emitted; the rest are dropped, not owed. The limit also
    // guarantees that takeFirst finds a particle below.
    n = std::min(n, impl.freeParticles_.size);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        W4dParticle& particle = *impl.freeParticles_.takeFirst();
        particle.birthTime = now;
        particle.startPosition = origin;
        particle.alive = true;
        particle.scale = s;
        if (particle.spinning)
            particle.spinFrame.setPosition(origin);
        // Starts again from the local velocity, since turning the old world velocity would add up
        // the transforms of successive emissions.
        particle.velocity = particle.localVelocity;
        emission.transform(particle.velocity);
        impl.liveParticles_.append(&particle);
    }
}

// Besides the position this updates the particle's alive flag and lifePercent, so it must run
// before growth or the ramp is asked for the current percentage. Callers must check alive
// afterwards, because a dead particle only gets the origin.
void W4dPhysicalParticleEmitter::position(W4dParticle& particle, MexPoint3d& out) const
{
    const double now = W4dManager::instance().time();
    const double t = std::max(0.0, now - particle.birthTime);
    // A particle exactly at its lifetime is still alive, at 100 percent.
    if (t > particle.lifetime)
    {
        particle.alive = false;
        out.set(0, 0, 0);
        return;
    }
    // A lifetime of 0 is over at once.
    particle.lifePercent = particle.lifetime > 0.0 ? std::clamp(100.0 * t / particle.lifetime, 0.0, 100.0) : 100.0;
    const double s = particle.scale;
    if (!particle.spinning)
    {
        // Start plus scale times (v * t + a * t * t / 2). With scale 1, velocity 2, acceleration
        // -1 and t 2 the particle has moved 4 - 2 = 2 along that axis.
        const double a = s * t;
        const double b = s * t * t * 0.5;
        out.set(static_cast<float>(particle.startPosition.x() + particle.velocity.x() * a + particle.acceleration.x() * b),
                static_cast<float>(particle.startPosition.y() + particle.velocity.y() * a + particle.acceleration.y() * b),
                static_cast<float>(particle.startPosition.z() + particle.velocity.z() * a + particle.acceleration.z() * b));
        return;
    }
    // Distance along the frame's x axis, from the lengths of velocity and acceleration and not
    // their directions.
    const double x = s * s * (particle.velocity.length() * t + particle.acceleration.length() * t * t * 0.5);
    // spinSpeed is in turns per second at scale 1: 0.5 gives half a turn after one second.
    const double angle = 2.0 * 3.141592653589793 * particle.spinSpeed * s * t;
    const double radius = particle.spinRadius * s;
    out.set(static_cast<float>(x), static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)));
    particle.spinFrame.transform(out);
}

// Interpolates linearly between factors, starting from size 1 at 0 percent. With factors (50, 2)
// and (100, 0) the size is 1.5 at 25 percent and 1 at 75 percent; from the last factor on, its
// size holds.
float W4dPhysicalParticleEmitter::growth(double lifePercent) const
{
    const W4dPhysicalParticleEmitterImpl& impl = *pImpl_;
    if (!impl.hasGrowth_ || impl.growthFactors_.empty())
        return 1.0f;
    float previousLife = 0.0f;
    float previousSize = 1.0f;
    for (const W4dParticleGrowthFactor* pFactor : impl.growthFactors_)
    {
        // previousLife is never above lifePercent, so this strict test also keeps the divisor
        // below positive, even when two factors share a percentage.
        if (pFactor->lifetime() > lifePercent)
        {
            const double f = (lifePercent - previousLife) / (pFactor->lifetime() - previousLife);
            return static_cast<float>(previousSize + f * (pFactor->size() - previousSize));
        }
        previousLife = pFactor->lifetime();
        previousSize = pFactor->size();
    }
    return impl.growthFactors_.back()->size();
}

// Needs a ramp; makeParticles sees to that before there is a particle to draw.
const RenMaterial& W4dPhysicalParticleEmitter::rampMaterialFor(double lifePercent) const
{
    return pImpl_->pRamp_->material(lifePercent);
}

std::uint32_t W4dPhysicalParticleEmitter::levelFor(const W4dCamera& camera, std::uint32_t level)
{
    return camera.isPerspective() ? level : 0;
}

void W4dPhysicalParticleEmitter::drawMesh() const
{
    pImpl_->mesh_->render(identityTransform(), nullptr, 1.0f, pImpl_->meshInstanceFlag_);
}

RenMesh& W4dPhysicalParticleEmitter::mesh() const
{
    return *pImpl_->mesh_;
}

void W4dPhysicalParticleEmitter::finishClone()
{
    makeBoundingVolume();
    // The ramp comes before the pool, whose particles take their first material from it.
    rebuildRamp();
    makeParticles(identityTransform());
}

// Read access

std::uint32_t W4dPhysicalParticleEmitter::nParticles() const
{
    return pImpl_->nParticles_;
}

// Includes particles that have died since the last emission, as emit alone takes them off the
// list.
std::uint32_t W4dPhysicalParticleEmitter::nLiveParticles() const
{
    return pImpl_->liveParticles_.size;
}

const W4dParticle* W4dPhysicalParticleEmitter::firstLiveParticle() const
{
    return pImpl_->liveParticles_.pFirst;
}

std::uint32_t W4dPhysicalParticleEmitter::nRampMaterials() const
{
    return pImpl_->pRamp_ ? pImpl_->pRamp_->count() : 0;
}

// Valid only once a ramp exists and for an index below nRampMaterials().
const RenMaterial& W4dPhysicalParticleEmitter::rampMaterial(std::uint32_t index) const
{
    return pImpl_->pRamp_->materialAt(index);
}

const RenMesh& W4dPhysicalParticleEmitter::particleMesh() const
{
    return *pImpl_->mesh_;
}

// Negative while a pulsing emitter has not fired yet.
double W4dPhysicalParticleEmitter::lastEmission() const
{
    return pImpl_->lastEmission_;
}

// Persistence

void perWrite(PerOstream& out, const W4dPhysicalParticleEmitter& emitter)
{
    // The order of fields is the stored format, and perRead must follow it exactly. Start time,
    // pulse and hasGrowth_ are not in the record; perRead sets them itself.
    out << static_cast<const W4dPhysicalObject&>(emitter);
    const W4dPhysicalParticleEmitterImpl& impl = *emitter.pImpl_;
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &impl, W4dPhysicalParticleEmitterImpl::perClassName());
    out << impl.emitsBase_.centre << impl.emitsBase_.spread;
    out << impl.force_ << impl.colourSpread_ << impl.lastEmission_;
    out << impl.emits_.centre << impl.emits_.spread;
    out << impl.endColour_;
    w4dimpl::writeOwnedPVector(out, impl.growthFactors_);
    out << impl.length_.centre << impl.length_.spread;
    out << impl.lifetime_.centre << impl.lifetime_.spread;
    out << impl.mass_;
    out << impl.mesh_;
    perWriteRaw(out, impl.reserved_);
    // Counts are stored as already scaled for detail. perRead assigns the fields directly instead
    // of using the setters, so they are not scaled a second time.
    out << impl.nParticles_;
    out << impl.pitch_.centre << impl.pitch_.spread;
    out << static_cast<const RenFixedMeshInstance*>(impl.pMeshInstance_);
    out << impl.speed_.centre << impl.speed_.spread;
    out << impl.spinRadius_.centre << impl.spinRadius_.spread;
    out << impl.spinSpeed_.centre << impl.spinSpeed_.spread;
    out << impl.startColour_;
    out << impl.textures_;
    out << impl.width_.centre << impl.width_.spread;
    out << impl.yaw_.centre << impl.yaw_.spread;
    out << static_cast<const RenBoundingVolume*>(impl.pBoundingVolume_);
    out << impl.emissionEnd_;
    out << impl.autoSize_ << impl.ignoreParentScale_;
    out << impl.scale_;
    out << impl.additiveAlpha_ << impl.meshInstanceFlag_;
    persistence.writeObjectPost(out, &impl, W4dPhysicalParticleEmitterImpl::perClassName());
}

void perRead(PerIstream& in, W4dPhysicalParticleEmitter& emitter)
{
    in >> static_cast<W4dPhysicalObject&>(emitter);
    W4dPhysicalParticleEmitterImpl& impl = *emitter.pImpl_;
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &impl, W4dPhysicalParticleEmitterImpl::perClassName(),
                              perTypeKey<W4dPhysicalParticleEmitterImpl>());
    in >> impl.emitsBase_.centre >> impl.emitsBase_.spread;
    in >> impl.force_ >> impl.colourSpread_ >> impl.lastEmission_;
    in >> impl.emits_.centre >> impl.emits_.spread;
    in >> impl.endColour_;
    // The emitter may already hold factors, which would otherwise be left without an owner.
    w4dimpl::deleteAll(impl.growthFactors_);
    w4dimpl::readOwnedPVector(in, impl.growthFactors_);
    in >> impl.length_.centre >> impl.length_.spread;
    in >> impl.lifetime_.centre >> impl.lifetime_.spread;
    in >> impl.mass_;
    in >> impl.mesh_;
    perReadRaw(in, impl.reserved_);
    in >> impl.nParticles_;
    in >> impl.pitch_.centre >> impl.pitch_.spread;
    delete impl.pMeshInstance_;
    // Cleared before the read so that a failed read cannot leave a pointer to the deleted instance
    // for the destructor.
    impl.pMeshInstance_ = nullptr;
    perReadOwnedPointer(in, impl.pMeshInstance_);
    in >> impl.speed_.centre >> impl.speed_.spread;
    in >> impl.spinRadius_.centre >> impl.spinRadius_.spread;
    in >> impl.spinSpeed_.centre >> impl.spinSpeed_.spread;
    in >> impl.startColour_;
    in >> impl.textures_;
    in >> impl.width_.centre >> impl.width_.spread;
    in >> impl.yaw_.centre >> impl.yaw_.spread;
    delete impl.pBoundingVolume_;
    impl.pBoundingVolume_ = nullptr;
    perReadOwnedPointer(in, impl.pBoundingVolume_);
    in >> impl.emissionEnd_;
    in >> impl.autoSize_ >> impl.ignoreParentScale_;
    in >> impl.scale_;
    in >> impl.additiveAlpha_ >> impl.meshInstanceFlag_;
    persistence.readObjectPost(in, &impl, W4dPhysicalParticleEmitterImpl::perClassName());
    // The setter's limit does not apply to a value read directly, so it is checked here before the
    // count can size a pool.
    if (!in.failed() && (impl.nParticles_ > W4dPhysicalParticleEmitter::maxParticles))
        in.fail("a particle emitter of more particles than an emitter makes");
    if (in.failed())
    {
        // With a count of 0, a later makeParticles would build an empty pool from a failed read.
        impl.nParticles_ = 0;
        return;
    }

    // Not stored: emission starts now, continuously.
    impl.startTime_ = W4dManager::instance().time();
    impl.pulse_ = 0.0f;
    impl.hasGrowth_ = !impl.growthFactors_.empty();
    // The stored mesh holds the polygons of the pool it was written with; the pool is made
    // again here, into a mesh of its own, so that no stale polygon is ever drawn.
    impl.readMesh_ = impl.mesh_;
    // Held until the first emissionStep, where a non-null pointer is also the sign that the pool
    // is still to be made.
    impl.pReadMeshInstance_ = impl.pMeshInstance_;
    // newMesh deletes pMeshInstance_, so it must be null here or the held instance would be
    // destroyed.
    impl.pMeshInstance_ = nullptr;
    impl.mesh_ = CtlCountedPtr<RenMesh>();
    impl.newMesh();
    // The ramp is not stored; it follows from the colours, textures and alpha mode just read.
    emitter.rebuildRamp();
    // The pool is made at the first draw, at the identity: the entity's scale is set only at the
    // item's end, and a stored tree that fails to read costs no pool.
}
