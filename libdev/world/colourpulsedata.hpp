/*
 * Pairs a texture with two colours and a period, and groups such pulses into animation data that
 * can be applied to an entity. The group owns its pulses through bare pointers and reports the
 * longest period as its duration. Both types can also be made from a PerConstructor and then
 * filled by perRead.
 */
#pragma once
// Colour pulses of textured materials: one pulse per texture, swinging between two colours.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "render/colour.hpp"
#include "render/texture.hpp"
#include "world/animationdata.hpp"

class W4dColourPulseData
{
public:
    // A name without an extension gets ".tga"; an empty name gives the empty texture.
    W4dColourPulseData(const string& textureName, const RenColour& first, const RenColour& second,
                       const double& period);
    explicit W4dColourPulseData(PerConstructor) {}
    W4dColourPulseData(const W4dColourPulseData&) = delete;
    W4dColourPulseData& operator=(const W4dColourPulseData&) = delete;
    ~W4dColourPulseData();

    const RenTexture& texture() const { return texture_; }
    const RenColour& firstColour() const { return first_; }
    const RenColour& secondColour() const { return second_; }
    // The reference points into the pulse and is good only while the pulse lives.
    const double& period() const { return period_; }

    static const char* perClassName() { return "W4dColourPulseData"; }
    friend void perWrite(PerOstream&, const W4dColourPulseData&);
    friend void perRead(PerIstream&, W4dColourPulseData&);

private:
    RenTexture texture_;
    RenColour first_;
    RenColour second_;
    double period_ = 0.0;
};

class W4dMultiColourPulseData : public W4dAnimationData
{
public:
    using PerBase = W4dAnimationData;
    W4dMultiColourPulseData(std::size_t expectedEntries, std::uint32_t lastLOD);
    explicit W4dMultiColourPulseData(PerConstructor);
    ~W4dMultiColourPulseData() override;

    // Takes ownership; the length grows to the entry's period.
    void add(W4dColourPulseData* pEntry);

    void apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
               std::uint32_t animationId) override;
    double duration() const override { return length_; }
    const ctl_pvector<W4dColourPulseData>& entries() const { return entries_; }
    static const char* perClassName() { return "W4dMultiColourPulseData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream&, const W4dMultiColourPulseData&);
    friend void perRead(PerIstream&, W4dMultiColourPulseData&);

private:
    // Owned: the destructor of the group deletes the pulses.
    ctl_pvector<W4dColourPulseData> entries_;
    // Written to the stream beside the entries, so reading restores it without going through
    // add().
    double length_ = 0.0;
    // The last material level to pulse, itself included; 0 pulses the first level alone.
    std::uint32_t lastLOD_ = 0;
};
