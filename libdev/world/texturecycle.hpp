#pragma once
// Texture cycles: surfaces that flick through numbered texture files. The time-based cycle runs
// each sequence once per period; the frame-based cycle shows one picture per rendered world frame.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/constructor.hpp"
#include "render/texture.hpp"
#include "world/animationdata.hpp"
#include "world/materialplan.hpp"

class RenMaterialVec;

// prefixNN_suffix.tga: the root split at its last underscore, the number in at least two digits.
string w4dCycleTextureFileName(const string& rootName, std::uint32_t number);
// The textures prefixNN_suffix.tga for NN from first to last (at least two digits), the root split
// at its last underscore; appended to the list. Nothing when last is below first.
void w4dAppendCycleTextures(const string& rootName, std::uint32_t first, std::uint32_t last,
                            ctl_vector<RenTexture>* pTextures);

class W4dTextureCycleDataI
{
public:
    using Textures = ctl_vector<RenTexture>;
    W4dTextureCycleDataI(const string& rootName, std::uint32_t first, std::uint32_t last);
    explicit W4dTextureCycleDataI(PerConstructor) {}
    W4dTextureCycleDataI(const W4dTextureCycleDataI&) = delete;
    W4dTextureCycleDataI& operator=(const W4dTextureCycleDataI&) = delete;
    ~W4dTextureCycleDataI();

    const CtlCountedPtr<Textures>& textures() const { return textures_; }
    void release() { textures_.reset(); }

    static const char* perClassName() { return "W4dTextureCycleDataI"; }
    friend void perWrite(PerOstream&, const W4dTextureCycleDataI&);
    friend void perRead(PerIstream&, W4dTextureCycleDataI&);

private:
    CtlCountedPtr<Textures> textures_;
};

class W4dTextureCycleDataTimeBasedI : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dTextureCycleDataTimeBasedI(const double& length, std::uint32_t maxLOD, std::size_t expectedEntries);
    explicit W4dTextureCycleDataTimeBasedI(PerConstructor);
    ~W4dTextureCycleDataTimeBasedI() override;

    // Takes ownership of the entry; the period is one pass through its sequence.
    void add(W4dTextureCycleDataI* pEntry, const double& period);

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    static const char* perClassName() { return "W4dTextureCycleDataTimeBasedI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dTextureCycleDataTimeBasedI&);
    friend void perRead(PerIstream&, W4dTextureCycleDataTimeBasedI&);

private:
    void queuePlan(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                   std::uint32_t animationId) const;

    ctl_pvector<W4dTextureCycleDataI> entries_;
    ctl_vector<double> periods_;
    double length_ = 0.0;
    std::uint32_t maxLOD_ = 0;
};

class W4dTimedTextureCyclePlan : public W4dMaterialPlan
{
public:
    struct Entry
    {
        CtlCountedPtr<ctl_vector<RenTexture>> sequence;
        std::uint32_t material;
        std::uint32_t start;
        double period;
        double timePerTexture;
    };
    struct Level
    {
        CtlCountedPtr<RenMaterialVec> materials;
        ctl_vector<Entry> entries;
    };

    W4dTimedTextureCyclePlan(const double& duration, std::uint32_t maxLOD, ctl_vector<Level>&& levels);
    ~W4dTimedTextureCyclePlan() override;

    bool appliesToLOD(std::uint32_t lod) const override;
    const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) override;
    const char* perMostDerivedClassName() const override { return "W4dTimedTextureCyclePlan"; }
    const void* perMostDerivedAddress() const override { return this; }

    // The position in a sequence of length n shown at a time for a start position and period.
    static std::uint32_t position(const double& time, const double& period, std::uint32_t start, std::uint32_t n);

private:
    ctl_vector<Level> levels_;
};

class W4dCycleMultiTexturePlan : public W4dMaterialPlan
{
public:
    using Frames = ctl_vector<CtlCountedPtr<RenMaterialVec>>;
    W4dCycleMultiTexturePlan(const CtlCountedPtr<Frames>& frames, std::uint32_t frameOffset, const double& duration,
                             std::uint32_t framesPerStep, std::uint32_t maxLOD);
    ~W4dCycleMultiTexturePlan() override;

    bool appliesToLOD(std::uint32_t lod) const override
    {
        return lod < levels_.size() && levels_[lod].isSet() && !levels_[lod]->empty();
    }
    const CtlCountedPtr<RenMaterialVec>& materials(const double& localTime, std::uint32_t lod) override;
    const char* perMostDerivedClassName() const override { return "W4dCycleMultiTexturePlan"; }
    const void* perMostDerivedAddress() const override { return this; }

private:
    std::uint32_t frameOffset_;
    std::uint32_t framesPerStep_;
    ctl_vector<CtlCountedPtr<Frames>> levels_;
};

// One numbered texture sequence of a frame-based cycle, each texture shown for hold frames.
class W4dCycleTextureData
{
public:
    W4dCycleTextureData(const string& rootName, std::uint32_t first, std::uint32_t last, std::uint32_t hold);
    explicit W4dCycleTextureData(PerConstructor) {}
    W4dCycleTextureData(const W4dCycleTextureData&) = delete;
    W4dCycleTextureData& operator=(const W4dCycleTextureData&) = delete;
    virtual ~W4dCycleTextureData();

    void textures(ctl_vector<RenTexture>* pTextures) const;
    std::uint32_t hold() const { return hold_; }
    // Textures times hold, 0 when last is below first.
    std::uint64_t cycleLength() const;

    static const char* perClassName() { return "W4dCycleTextureData"; }
    friend void perWrite(PerOstream&, const W4dCycleTextureData&);
    friend void perRead(PerIstream&, W4dCycleTextureData&);

private:
    string rootName_;
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    std::uint32_t hold_ = 0;
};

class W4dCycleMultiTextureData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    // The most frames a cycle may build.
    static constexpr std::uint64_t MAX_FRAMES = 4096;

    W4dCycleMultiTextureData(const double& length, std::size_t expectedEntries);
    explicit W4dCycleMultiTextureData(PerConstructor);
    ~W4dCycleMultiTextureData() override;

    // Takes ownership.
    void add(W4dCycleTextureData* pEntry);
    // The number of frames of the cycle: the product of the cycle lengths, leaving out a length of
    // which a later entry's length is a multiple; entries of length 0 are left out. Stops counting
    // beyond MAX_FRAMES.
    std::uint64_t frameCount() const;
    std::size_t nEntries() const { return entries_.size(); }

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    static const char* perClassName() { return "W4dCycleMultiTextureData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dCycleMultiTextureData&);
    friend void perRead(PerIstream&, W4dCycleMultiTextureData&);

private:
    ctl_pvector<W4dCycleTextureData> entries_;
    double length_ = 0.0;
};
