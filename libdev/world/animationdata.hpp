/*
 * Gives every effect of an animation one interface, so that code holding a `W4dAnimationData`
 * pointer can start it, ask for its duration and store it without knowing the kind. An entry is
 * made either from its parameters or, through the `PerConstructor` overload, with default values
 * that `perRead` then replaces. Start offset and repetitions are set afterwards through the base
 * class, while the order key comes from the constructor or from stored data. `apply` does not add
 * the start offset itself, so whoever calls it must have done so.
 */
#pragma once
// W4dAnimationData: one effect of a named animation. Applying it to an entity at a start time
// queues the matching timed plan on the entity (or starts a sound); the mesh kinds go on to the
// entity's composite links. Built by the model readers and not changed afterwards.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "maths/point2d.hpp"
#include "maths/radians.hpp"
#include "maths/vec2.hpp"
#include "persistence/constructor.hpp"
#include "render/material.hpp"

#include <cstdint>

// Names alone are enough here, as the declarations use these types only through pointers,
// references and counted pointers. Code that works with the plans needs their own headers.
class PerIstream;
class PerOstream;
class PhysScalarPlan;
class PhysVector3dPlan;
class RenTexture;
class SndSoundEntry;
class W4dEntity;
class W4dScalePlan;
class W4dVisibilityPlan;

// Abstract base that owns the three scheduling values common to all kinds. It only keeps them: no
// `apply` in this family reads the offset, the order key or the stored repetitions, so the caller
// has to act on them.
class W4dAnimationData
{
public:
    // Deleting these also makes every derived kind non-copyable, so entries have to be held and
    // passed by pointer or reference.
    W4dAnimationData(const W4dAnimationData&) = delete;
    W4dAnimationData& operator=(const W4dAnimationData&) = delete;
    // Virtual, so that deleting an entry through a base pointer also releases the derived fields,
    // such as counted plans and names.
    virtual ~W4dAnimationData();

    // The start time already holds the entry's start offset.
    virtual void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                       std::uint32_t animationId) = 0;
    // One run of the entry, in seconds.
    virtual double duration() const = 0;
    virtual bool usesLinks() const { return false; }
    static const char* perClassName() { return "W4dAnimationData"; }
    // Returns the name of the concrete kind through a base reference, where the static
    // `perClassName` would give the base's. A new kind must override it together with
    // `perMostDerivedAddress`.
    virtual const char* perMostDerivedClassName() const = 0;
    // The address of the complete object as the concrete kind sees it, which C++ does not promise
    // to equal the address of its base part.
    virtual const void* perMostDerivedAddress() const = 0;

    // The length of an effect that runs until it is removed: one year.
    static double noEndLength() { return 31536000.0; }

    // In seconds, like the start time it is added to before `apply` is called.
    const double& startOffset() const { return startOffset_; }
    void startOffset(const double& offset) { startOffset_ = offset; }
    // There is no setter: the key is fixed at construction or read from stored data. It is 0
    // unless a kind passes another value to the base constructor.
    std::uint32_t orderKey() const { return orderKey_; }
    // 0: the animation's count applies.
    std::uint32_t repetitions() const { return repetitions_; }
    void repetitions(std::uint32_t n) { repetitions_ = n; }

    // Stores the base part alone. The derived overloads reach it by casting to the base, so a new
    // kind should do the same before writing its own fields.
    friend void perWrite(PerOstream&, const W4dAnimationData&);
    friend void perRead(PerIstream&, W4dAnimationData&);

protected:
    // The default argument makes this the default constructor as well, which the kinds without an
    // ordering need use implicitly.
    explicit W4dAnimationData(std::uint32_t orderKey = 0) : orderKey_(orderKey) {}
    // The argument only selects this overload; the three values keep their defaults until the
    // stored ones are read.
    explicit W4dAnimationData(PerConstructor) {}
    // The three base fields without a block of their own, for the kinds stored that way.
    void writeBaseFields(PerOstream& out) const;
    // Reads in the order in which `writeBaseFields` writes; the two must be changed together.
    void readBaseFields(PerIstream& in);
    // Applies this entry to every composite link of the entity, and theirs in turn.
    void applyToLinks(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                      std::uint32_t animationId);

private:
    double startOffset_ = 0.0;
    std::uint32_t orderKey_ = 0;
    std::uint32_t repetitions_ = 0;
};

// A texture name with ".tga" appended when it is not empty and has no extension.
string w4dTextureFileName(const string& name);

// Fades the mesh of an entity and of its composite links by a scalar plan. Without a plan nothing
// is queued and the duration is 0.
class W4dMeshAlphaAnimationData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dMeshAlphaAnimationData(const double& length, std::uint32_t lastLOD, const CtlCountedPtr<PhysScalarPlan>& plan);
    explicit W4dMeshAlphaAnimationData(PerConstructor);
    ~W4dMeshAlphaAnimationData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    static const char* perClassName() { return "W4dMeshAlphaAnimationData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dMeshAlphaAnimationData&);
    friend void perRead(PerIstream&, W4dMeshAlphaAnimationData&);

private:
    double length_ = 0.0;
    // The index of the last detail level covered, counted from 0 and inclusive.
    std::uint32_t lastLOD_ = 0;
    // Counted and shared by the mesh plans made for all entities the entry is applied to, so it
    // must not be altered for one of them.
    CtlCountedPtr<PhysScalarPlan> plan_;
};

// Plays a sound in one of three forms, chosen by the constructor: by repetitions alone, by a loop
// count or by a playing time. The constructors set at most one of the two flags; if stored data
// held both, the loop count would win in `apply`.
class W4dSoundAnimationData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    explicit W4dSoundAnimationData(const string& soundName);
    // The type of the second argument picks the form. A plain int converts equally well to both
    // this and the next overload and is ambiguous, so pass an exact `std::uint32_t` or `double`.
    W4dSoundAnimationData(const string& soundName, std::uint32_t loopCount);
    W4dSoundAnimationData(const string& soundName, const double& time);
    explicit W4dSoundAnimationData(PerConstructor);
    ~W4dSoundAnimationData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    static const char* perClassName() { return "W4dSoundAnimationData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSoundAnimationData&);
    friend void perRead(PerIstream&, W4dSoundAnimationData&);

private:
    string soundName_;
    // The result of the latest lookup, replaced by each `apply` that finds a sound manager, and
    // null if the name was not found. It is not stored.
    SndSoundEntry* pSound_ = nullptr;
    // Loops per repetition; it has a meaning only when `loopCountGiven_` is true.
    std::uint32_t loopCount_ = 0;
    // Seconds per repetition; it has a meaning only when `timeGiven_` is true.
    double time_ = 0.0;
    bool loopCountGiven_ = false;
    bool timeGiven_ = false;
};

// Passes a visibility plan to the one entity it is applied to, without visiting links or needing a
// mesh.
class W4dVisibilityAnimationData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    explicit W4dVisibilityAnimationData(const CtlCountedPtr<W4dVisibilityPlan>& plan);
    explicit W4dVisibilityAnimationData(PerConstructor);
    ~W4dVisibilityAnimationData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    static const char* perClassName() { return "W4dVisibilityAnimationData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dVisibilityAnimationData&);
    friend void perRead(PerIstream&, W4dVisibilityAnimationData&);

private:
    // May be unset: `apply` then does nothing and the duration is 0.
    CtlCountedPtr<W4dVisibilityPlan> plan_;
};

// Scales an entity by a shared plan. It is the one kind here that gives the base an order key
// other than 0, and it leaves the way down a composite to the entity itself.
class W4dScaleAnimationData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    // Order key 9999: after every other entry.
    explicit W4dScaleAnimationData(const CtlCountedPtr<W4dScalePlan>& plan);
    explicit W4dScaleAnimationData(PerConstructor);
    ~W4dScaleAnimationData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    static const char* perClassName() { return "W4dScaleAnimationData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dScaleAnimationData&);
    friend void perRead(PerIstream&, W4dScaleAnimationData&);

private:
    CtlCountedPtr<W4dScalePlan> plan_;
};

// Animates the alpha of the materials on the covered levels, for the entity and its links. A mesh
// whose covered levels have no materials gets no plan.
class W4dSimpleAlphaData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dSimpleAlphaData(const CtlCountedPtr<PhysScalarPlan>& plan, const RenMaterial& material, std::uint32_t emissive,
                       std::uint32_t lastLOD);
    explicit W4dSimpleAlphaData(PerConstructor);
    ~W4dSimpleAlphaData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    static const char* perClassName() { return "W4dSimpleAlphaData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dSimpleAlphaData&);
    friend void perRead(PerIstream&, W4dSimpleAlphaData&);

private:
    CtlCountedPtr<PhysScalarPlan> plan_;
    // Held by value, so later changes to the caller's material do not reach the entry.
    RenMaterial material_;
    std::uint32_t lastLOD_ = 0;
    std::uint32_t emissive_ = 0;
};

// Fades either the diffuse or the emissive colour by a vector plan, for the entity and its links.
class W4dColourFadeData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    // The numbers are written to stored data as they are, so renumbering them would change the
    // meaning of existing entries. The fixed underlying type agrees with `channel_`.
    enum Channel : std::uint32_t
    {
        DIFFUSE = 0,
        EMISSIVE = 1
    };
    // The material's colour of the other channel becomes black.
    W4dColourFadeData(const CtlCountedPtr<PhysVector3dPlan>& plan, const RenMaterial& material, Channel channel,
                      std::uint32_t lastLOD);
    explicit W4dColourFadeData(PerConstructor);
    ~W4dColourFadeData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override;
    // Returns the entry's copy, in which the colour of the other channel is already black, not the
    // material as it was passed in.
    const RenMaterial& material() const { return material_; }
    static const char* perClassName() { return "W4dColourFadeData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dColourFadeData&);
    friend void perRead(PerIstream&, W4dColourFadeData&);

private:
    CtlCountedPtr<PhysVector3dPlan> plan_;
    RenMaterial material_;
    std::uint32_t lastLOD_ = 0;
    // Held as a plain number, so a loaded value need not be one of the two enumerators; `apply`
    // compares it with EMISSIVE only.
    std::uint32_t channel_ = DIFFUSE;
};

// The UV kinds: a texture test (when named) over the levels up to the last, then a UV plan.
class W4dUVTranslateData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dUVTranslateData(const string& textureName, const double& length, std::uint32_t lastLOD, const MexVec2& speed,
                       const MexVec2& start);
    explicit W4dUVTranslateData(PerConstructor);
    ~W4dUVTranslateData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    // The name after `w4dTextureFileName`: an entry built with "wall" returns "wall.tga". A loaded
    // entry returns the name as stored.
    const string& textureName() const { return textureName_; }
    static const char* perClassName() { return "W4dUVTranslateData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dUVTranslateData&);
    friend void perRead(PerIstream&, W4dUVTranslateData&);

private:
    string textureName_;
    double length_ = 0.0;
    // Passed to `W4dUVTranslation` before the start offset. Both have the same type, so exchanging
    // them would compile without a warning.
    MexVec2 speed_ = MexVec2(0, 0);
    MexVec2 start_ = MexVec2(0, 0);
    std::uint32_t lastLOD_ = 0;
};

// Rotates texture coordinates under the same texture test and link walk as the translation kind.
// Centre, start angle and speed go unchanged into each plan made.
class W4dUVRotationData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dUVRotationData(const string& textureName, const double& length, std::uint32_t lastLOD,
                      const MexPoint2d& centre, MexRadians startAngle, MexRadians speed);
    explicit W4dUVRotationData(PerConstructor);
    ~W4dUVRotationData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    static const char* perClassName() { return "W4dUVRotationData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dUVRotationData&);
    friend void perRead(PerIstream&, W4dUVRotationData&);

private:
    string textureName_;
    double length_ = 0.0;
    MexPoint2d centre_ = MexPoint2d(0, 0);
    MexRadians startAngle_ = 0.0f;
    MexRadians speed_ = 0.0f;
    std::uint32_t lastLOD_ = 0;
};

// Queues a spherical environment mapping that has no length of its own and so runs until it is
// removed.
class W4dUVEnvMapData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dUVEnvMapData(const string& textureName, std::uint32_t lastLOD, float factor);
    explicit W4dUVEnvMapData(PerConstructor);
    ~W4dUVEnvMapData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    // Always 31,536,000 seconds, which is 365 days of 86,400 seconds; callers that add or compare
    // durations get this large finite number.
    double duration() const override { return noEndLength(); }
    static const char* perClassName() { return "W4dUVEnvMapData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dUVEnvMapData&);
    friend void perRead(PerIstream&, W4dUVEnvMapData&);

private:
    string textureName_;
    std::uint32_t lastLOD_ = 0;
    float factor_ = 0.0f;
};

// Shifts texture coordinates from one place of a texture's layout to another for a given length.
// The texture name is kept exactly as passed, with no extension added.
class W4dUVTXWTranslateData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dUVTXWTranslateData(const string& textureName, const double& length, std::uint32_t lastLOD,
                          std::uint32_t fromId, std::uint32_t toId);
    explicit W4dUVTXWTranslateData(PerConstructor);
    ~W4dUVTXWTranslateData() override;

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    static const char* perClassName() { return "W4dUVTXWTranslateData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dUVTXWTranslateData&);
    friend void perRead(PerIstream&, W4dUVTXWTranslateData&);

private:
    string textureName_;
    double length_ = 0.0;
    std::uint32_t lastLOD_ = 0;
    // Both ids index the texture's layout and must be below its count. They are checked at each
    // `apply`, when the texture is at hand, and not in the constructor.
    std::uint32_t fromId_ = 0;
    std::uint32_t toId_ = 0;
};
