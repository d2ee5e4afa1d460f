/*
 * Turns the values of an emitter block into centres with spreads, radians and a pool size, and
 * builds a running emitter from them when the animation is applied. Changing the emission count,
 * lifetime or pulse reruns the automatic particle count, until a count is given outright or the
 * data is read from a stream. Applying passes the settings to a new emitter, hangs it on a new
 * child entity and queues that child for deletion if the effect ends. Writing and reading must
 * keep the same field order.
 */
#include "world/emitterdata.hpp"

#include "base/usererror.hpp"
#include "maths/eulerangles.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/texmanager.hpp"
#include "utility/textutilities.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/impl/ownedpvector.hpp"
#include "world/particleemitter.hpp"
#include "world/particleemitters.hpp"
#include "world/texturecycle.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

namespace
{
// The ends may come in either order: 2 and 6, or 6 and 2, both give centre 4 and spread 2.
void centreAndSpread(float a, float b, float& centre, float& spread)
{
    centre = (a + b) / 2.0f;
    spread = std::fabs(a - centre);
}

// The product is worked out in double and narrowed once at the end.
float degreesToRadians(float degrees)
{
    return static_cast<float>(degrees * 3.141592653589793 * 0.005555555555555556);
}
} // namespace

W4dEmitterData::W4dEmitterData()
{
    growthFactors_.setPendingReserve(5);
    textures_.reserve(1);
    // With the default values this gives 7 emitted times a lifetime of 3, so 21 particles.
    countRule();
}

W4dEmitterData::W4dEmitterData(PerConstructor constructor) : W4dAnimationData(constructor)
{
}

W4dEmitterData::~W4dEmitterData()
{
    // The factors are allocated singly by growthAt and belong to this object.
    w4dimpl::deleteAll(growthFactors_);
}

void W4dEmitterData::position(const MexPoint3d& position)
{
    placement_.setPosition(position);
}

void W4dEmitterData::orientation(const MexTransform3d& transform)
{
    // Going through Euler angles lets the rotation be replaced without touching the position
    // already in the placement.
    MexEulerAngles angles;
    transform.rotation(angles);
    placement_.setRotation(angles);
}

void W4dEmitterData::yaw(float a, float b)
{
    // The halving is done in degrees and both results are then converted: 0 and 90 give 45 and 45
    // degrees, about 0.785 radians each.
    centreAndSpread(a, b, yawCentre_, yawSpread_);
    yawCentre_ = degreesToRadians(yawCentre_);
    yawSpread_ = degreesToRadians(yawSpread_);
}

void W4dEmitterData::pitch(float a, float b)
{
    centreAndSpread(a, b, pitchCentre_, pitchSpread_);
    pitchCentre_ = degreesToRadians(pitchCentre_);
    pitchSpread_ = degreesToRadians(pitchSpread_);
}

void W4dEmitterData::speed(float a, float b)
{
    centreAndSpread(a, b, speedCentre_, speedSpread_);
}

void W4dEmitterData::width(float a, float b)
{
    centreAndSpread(a, b, widthCentre_, widthSpread_);
}

void W4dEmitterData::length(float a, float b)
{
    centreAndSpread(a, b, lengthCentre_, lengthSpread_);
}

void W4dEmitterData::size(float a, float b)
{
    width(a, b);
    length(a, b);
}

void W4dEmitterData::lifetime(float a, float b)
{
    centreAndSpread(a, b, lifetimeCentre_, lifetimeSpread_);
    // The automatic count depends on the lifetime's centre, so it has to be worked out again.
    countRule();
}

void W4dEmitterData::spinSpeed(float a, float b)
{
    centreAndSpread(a, b, spinSpeedCentre_, spinSpeedSpread_);
}

void W4dEmitterData::spinRadius(float a, float b)
{
    centreAndSpread(a, b, spinRadiusCentre_, spinRadiusSpread_);
}

void W4dEmitterData::emits(std::uint32_t a, std::uint32_t b)
{
    // The sum of two large counts must not wrap.
    emitsCentre_ = static_cast<std::uint32_t>((std::uint64_t(a) + b) / 2);
    // The centre is rounded down, so the spread is measured from the larger end to keep centre
    // plus spread equal to it: 2 and 5 give 3 and 2. countRule relies on that sum.
    emitsSpread_ = std::max(a, b) - emitsCentre_;
    countRule();
}

void W4dEmitterData::colour(const RenColour& start, const RenColour& end, const RenColour& spread)
{
    startColour_ = start;
    endColour_ = end;
    colourSpread_ = spread;
}

void W4dEmitterData::acceleration(const MexVec3& acceleration)
{
    // A later call of mass does not change this force, so the mass has to be set first.
    force_ = acceleration * mass_;
}

void W4dEmitterData::texture(const string& name, bool pointSampling)
{
    textures_.clear();
    RenTexture texture = RenTexManager::instance().createTexture(name);
    texture.setBilinear(!pointSampling);
    textures_.push_back(texture);
}

void W4dEmitterData::root(const string& rootName, std::uint32_t first, std::uint32_t last, std::uint32_t loops,
                          bool pointSampling)
{
    // Earlier textures go even when the range turns out empty, which leaves the emitter without
    // textures.
    textures_.clear();
    if (last < first)
        return;
    // In 64 bits the full 32-bit range of frames does not wrap, and neither does its product with
    // the loops.
    const std::uint64_t frames = std::uint64_t(last) - first + 1;
    if (frames * loops > maxTextures)
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream() << "Emitter textures from root " << rootName << " cut to " << maxTextures
                                           << " of " << frames * loops << "\n";
    }
    ctl_vector<RenTexture> sequence;
    // Loads no more frames than can be used: 10 to 5000 is 4991 frames, so only 10 to 4105 are
    // made.
    w4dAppendCycleTextures(rootName, first, static_cast<std::uint32_t>(first + std::min<std::uint64_t>(frames, maxTextures) - 1),
                           &sequence);
    for (RenTexture& texture : sequence)
        texture.setBilinear(!pointSampling);
    // The limit may fall inside a sequence: 3000 frames looped twice give the first 3000 and then
    // 1096 of the second pass. Zero loops add nothing.
    for (std::uint32_t loop = 0; loop < loops && textures_.size() < maxTextures; ++loop)
        for (const RenTexture& texture : sequence)
            if (textures_.size() < maxTextures)
                textures_.push_back(texture);
}

void W4dEmitterData::pulse(float seconds)
{
    pulse_ = seconds;
    countRule();
}

void W4dEmitterData::time(const double& seconds)
{
    // The length of the effect and the time during which it emits start out equal; apply uses the
    // first for deletion and the second for the end of emission.
    duration_ = seconds;
    emissionTime_ = seconds;
}

void W4dEmitterData::particles(std::uint32_t n)
{
    // From here on the setters no longer replace the count.
    setParticleCount(n);
    autoCount_ = false;
}

void W4dEmitterData::growthAt(float lifetime, float size)
{
    growthFactors_.push_back(new W4dParticleGrowthFactor(lifetime, size));
}

void W4dEmitterData::setParticleCount(std::uint64_t n)
{
    // The count arrives in 64 bits so that a large one is compared with the limit before it is
    // narrowed.
    if (n > maxParticles)
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream() << "An emitter of " << n << " particles gets " << maxParticles << "\n";
        n = maxParticles;
    }
    nParticles_ = static_cast<std::uint32_t>(n);
}

void W4dEmitterData::countRule()
{
    // An explicit count or a finite time leaves the present count as it is.
    if (!autoCount_ || duration_ < noEndLength())
        return;
    // The pool is sized for the largest emission, centre plus spread. With 7 emitted, a life of 3
    // and a pulse of 2, 10.5 + 0.999 truncates to 11; the maximum keeps room for at least one full
    // emission. Without a pulse, or with one longer than the life, the count is 7 * 3 = 21.
    const double c = double(emitsCentre_) + double(emitsSpread_);
    const double life = lifetimeCentre_;
    double n = 0.0;
    if (pulse_ > 0.0f && pulse_ <= life)
        n = std::max(std::trunc(std::min(life, duration_) * c / pulse_ + 0.999), c);
    else
        n = std::trunc(c * life);
    // The value is bounded before the cast, because converting a double too large for the integer
    // type is undefined. setParticleCount then applies the real limit.
    setParticleCount(n <= 0.0 ? 0u : n >= 1e12 ? std::uint64_t(1e12) : static_cast<std::uint64_t>(n));
}

double W4dEmitterData::duration() const
{
    return double(lifetimeCentre_) + double(lifetimeSpread_) + duration_;
}

void W4dEmitterData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions, std::uint32_t)
{
    // Held by a unique_ptr so that the early returns below free an emitter already made.
    std::unique_ptr<W4dPhysicalParticleEmitter> pEmitter;
    if (emitterType_ == STF)
    {
        // An STF emitter with practically no speed produces no effect at all, and the entity gets
        // no child.
        if (std::fabs(speedCentre_) < 0.0001f)
            return;
        pEmitter = std::make_unique<W4dSTFEmitter>();
    }
    else
        pEmitter = std::make_unique<W4dTTFEmitter>();
    if (std::fabs(mass_) < 0.0001f)
        return;

    W4dPhysicalParticleEmitter& emitter = *pEmitter;
    emitter.startTime(startTime);
    emitter.force(force_);
    emitter.colourSpread(colourSpread_);
    emitter.emitsCentre(emitsCentre_);
    emitter.emitsSpread(emitsSpread_);
    emitter.endColour(endColour_);
    emitter.length(lengthCentre_, lengthSpread_);
    emitter.lifetime(lifetimeCentre_, lifetimeSpread_);
    // Emission covers the repetitions in one run: 3 repetitions of 2 seconds end it at 6.
    emitter.emissionEnd(repetitions * emissionTime_);
    emitter.mass(mass_);
    emitter.nParticles(nParticles_);
    emitter.placement(placement_);
    emitter.pitch(pitchCentre_, pitchSpread_);
    emitter.pulse(pulse_);
    emitter.speed(speedCentre_, speedSpread_);
    emitter.spinSpeed(spinSpeedCentre_, spinSpeedSpread_);
    emitter.spinRadius(spinRadiusCentre_, spinRadiusSpread_);
    emitter.startColour(startColour_);
    emitter.width(widthCentre_, widthSpread_);
    emitter.yaw(yawCentre_, yawSpread_);
    emitter.autoSize(autoSize_);
    emitter.ignoreParentScale(ignoreParentScale_);
    emitter.scale(scale_);
    emitter.additiveAlpha(additiveAlpha_);
    emitter.growthFactors(growthFactors_);
    emitter.textures(textures_);
    // These two calls come after the settings have been passed on; a new setting belongs above
    // them.
    emitter.makeBoundingVolume();
    emitter.makeParticles(pEntity->globalTransform());

    // The holder sits at the entity's own place and is owned by the tree. It takes over the
    // emitter through release, so the unique_ptr no longer deletes it.
    W4dEntity* pHolder = new W4dEntity(pEntity, MexTransform3d());
    pHolder->physicalObject(pEmitter.release());
    if (pEntity->hasScale())
        pHolder->scale(pEntity->scale(), false);
    pHolder->meshInstanceFlag(pEntity->meshInstanceFlag(), 0);
    // One repetition lasts as long as duration() says. Starting at 10, with 2 repetitions of 4
    // seconds and a lifetime of 3 plus 0.5, the holder is due at 10 + 2 * 7.5 = 25.
    if (duration_ < noEndLength())
        W4dDeletionQueue::instance().add(pHolder, startTime + repetitions * (duration_ + lifetimeCentre_ + lifetimeSpread_));
}

void perWrite(PerOstream& out, const W4dEmitterData& data)
{
    // This order is the stored format; a field added or moved here needs the same change in
    // perRead.
    out << static_cast<const W4dAnimationData&>(data);
    out << data.duration_;
    out << data.emitsCentre_ << data.emitsSpread_;
    out << data.endColour_ << data.force_;
    w4dimpl::writeOwnedPVector(out, data.growthFactors_);
    out << data.lengthCentre_ << data.lengthSpread_ << data.lifetimeCentre_ << data.lifetimeSpread_ << data.mass_;
    out << data.nParticles_;
    out << data.placement_;
    out << data.pitchCentre_ << data.pitchSpread_ << data.pulse_ << data.speedCentre_ << data.speedSpread_;
    out << data.spinRadiusCentre_ << data.spinRadiusSpread_ << data.spinSpeedCentre_ << data.spinSpeedSpread_;
    out << data.startColour_;
    perWriteRaw(out, data.emitterType_);
    out << data.colourSpread_;
    out << data.widthCentre_ << data.widthSpread_ << data.yawCentre_ << data.yawSpread_;
    out << data.emissionTime_;
    out << data.autoSize_ << data.ignoreParentScale_;
    out << data.scale_;
    out << data.additiveAlpha_;
    out << data.textures_;
}

void perRead(PerIstream& in, W4dEmitterData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.duration_;
    in >> data.emitsCentre_ >> data.emitsSpread_;
    in >> data.endColour_ >> data.force_;
    // Factors held before the read are owned here and are freed before the list is filled again.
    w4dimpl::deleteAll(data.growthFactors_);
    w4dimpl::readOwnedPVector(in, data.growthFactors_);
    in >> data.lengthCentre_ >> data.lengthSpread_ >> data.lifetimeCentre_ >> data.lifetimeSpread_ >> data.mass_;
    in >> data.nParticles_;
    in >> data.placement_;
    in >> data.pitchCentre_ >> data.pitchSpread_ >> data.pulse_ >> data.speedCentre_ >> data.speedSpread_;
    in >> data.spinRadiusCentre_ >> data.spinRadiusSpread_ >> data.spinSpeedCentre_ >> data.spinSpeedSpread_;
    in >> data.startColour_;
    perReadRaw(in, data.emitterType_);
    in >> data.colourSpread_;
    in >> data.widthCentre_ >> data.widthSpread_ >> data.yawCentre_ >> data.yawSpread_;
    in >> data.emissionTime_;
    in >> data.autoSize_ >> data.ignoreParentScale_;
    in >> data.scale_;
    in >> data.additiveAlpha_;
    in >> data.textures_;
    // A stored count above the limit fails the read, whereas setParticleCount would cut it down
    // with a warning.
    if (!in.failed() && data.nParticles_ > W4dEmitterData::maxParticles)
        in.fail("an emitter of more particles than an emitter makes");
    // Not stored: a read emitter keeps its stored count.
    data.autoCount_ = false;
}
