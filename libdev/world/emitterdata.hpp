#pragma once
// W4dEmitterData: the animation data that makes particle effects. Applying it hangs a new child
// entity carrying a particle emitter under the animated entity, started at the animation's start
// time and deleted once its last particle has died (never, for an effect without end). The
// setters take the values of the emitter block and convert them to the emitter's form.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/constructor.hpp"
#include "render/colour.hpp"
#include "render/texture.hpp"
#include "world/animationdata.hpp"

#include <cstdint>

class W4dParticleGrowthFactor;

class W4dEmitterData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    enum EmitterType : std::uint32_t
    {
        TTF = 0,
        STF = 1
    };
    // The largest pool an emitter asks for; larger counts are cut down with a warning.
    static constexpr std::uint32_t maxParticles = 10000;
    // The most textures a root line makes.
    static constexpr std::size_t maxTextures = 4096;

    W4dEmitterData();
    explicit W4dEmitterData(PerConstructor);
    ~W4dEmitterData() override;

    // Setters of the emitter block's keywords. Ranges take their two ends.
    void emitterType(std::uint32_t type) { emitterType_ = type; }
    void position(const MexPoint3d& position);
    // The rotation of the transform; the position stays.
    void orientation(const MexTransform3d& transform);
    // In degrees.
    void yaw(float a, float b);
    void pitch(float a, float b);
    void speed(float a, float b);
    void width(float a, float b);
    void length(float a, float b);
    void size(float a, float b);
    void lifetime(float a, float b);
    void spinSpeed(float a, float b);
    void spinRadius(float a, float b);
    void emits(std::uint32_t a, std::uint32_t b);
    void colour(const RenColour& start, const RenColour& end, const RenColour& spread);
    void mass(float mass) { mass_ = mass; }
    void force(const MexVec3& force) { force_ = force; }
    // The force is the acceleration times the mass in force now.
    void acceleration(const MexVec3& acceleration);
    // The one texture of that name; filtered unless point sampling is asked for.
    void texture(const string& name, bool pointSampling);
    // The frames first to last named from the root, the whole sequence loops times.
    void root(const string& rootName, std::uint32_t first, std::uint32_t last, std::uint32_t loops,
              bool pointSampling);
    void pulse(float seconds);
    void time(const double& seconds);
    void particles(std::uint32_t n);
    void growthAt(float lifetime, float size);
    void autoSizeParticles() { autoSize_ = true; }
    void ignoreParentScale() { ignoreParentScale_ = true; }
    void additiveAlpha() { additiveAlpha_ = true; }
    void scale(float scale) { scale_ = scale; }

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    // The lifetime's upper end plus the time.
    double duration() const override;

    std::uint32_t nParticles() const { return nParticles_; }
    std::uint32_t emitsCentre() const { return emitsCentre_; }
    std::uint32_t emitsSpread() const { return emitsSpread_; }
    float yawCentre() const { return yawCentre_; }
    float yawSpread() const { return yawSpread_; }
    float lifetimeCentre() const { return lifetimeCentre_; }
    const MexVec3& force() const { return force_; }
    const MexTransform3d& placement() const { return placement_; }
    std::uint32_t emitterType() const { return emitterType_; }
    const ctl_vector<RenTexture>& textures() const { return textures_; }

    static const char* perClassName() { return "W4dEmitterData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dEmitterData&);
    friend void perRead(PerIstream&, W4dEmitterData&);

private:
    // The automatic particle count, for an effect without end.
    void countRule();
    void setParticleCount(std::uint64_t n);

    MexTransform3d placement_;
    ctl_pvector<W4dParticleGrowthFactor> growthFactors_;
    RenColour startColour_ = RenColour(1.0f, 0.0f, 0.0f, 1.0f);
    RenColour endColour_ = RenColour(0.2f, 0.2f, 0.0f, 1.0f);
    RenColour colourSpread_ = RenColour(0.05f, 0.05f, 0.0f, 1.0f);
    float lifetimeCentre_ = 3.0f;
    float lifetimeSpread_ = 0.5f;
    float yawCentre_ = 0.0f;
    float yawSpread_ = 0.0f;
    float pitchCentre_ = 0.0f;
    float pitchSpread_ = 0.0f;
    float widthCentre_ = 0.5f;
    float widthSpread_ = 0.2f;
    float lengthCentre_ = 0.5f;
    float lengthSpread_ = 0.2f;
    float speedCentre_ = 1.0f;
    float speedSpread_ = 0.1f;
    std::uint32_t emitsCentre_ = 5;
    std::uint32_t emitsSpread_ = 2;
    std::uint32_t nParticles_ = 0;
    float spinSpeedCentre_ = 0.0f;
    float spinSpeedSpread_ = 0.0f;
    float spinRadiusCentre_ = 0.0f;
    float spinRadiusSpread_ = 0.0f;
    MexVec3 force_ = MexVec3(0, 0, 0);
    float mass_ = 1.0f;
    float pulse_ = 0.0f;
    ctl_vector<RenTexture> textures_;
    double duration_ = noEndLength();
    std::uint32_t emitterType_ = TTF;
    bool autoCount_ = true;
    double emissionTime_ = noEndLength();
    bool autoSize_ = false;
    bool ignoreParentScale_ = false;
    float scale_ = 1.0f;
    bool additiveAlpha_ = false;
};
