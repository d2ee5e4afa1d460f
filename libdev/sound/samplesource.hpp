#pragma once
// SndSampleSource: one sound file of a sound definition entry with its settings and a limit on
// the copies that may exist at once. Plain sources ("stereo") have a volume and a pan, positional
// ones ("point", "fake_point", "fake_ambient_point") distances and a spatial type.

#include "sound/sound.hpp"

#include <iosfwd>
#include <memory>

class SndSoundData;
class SndSoundTable;
class SndSampleInstance;

// When on, a point source that gets no 3D voice plays as a fake point. Off at start.
bool sndFakePointFallback();
void setSndFakePointFallback(bool on);

class SndSampleSource
{
public:
    virtual ~SndSampleSource();
    SndSampleSource(const SndSampleSource&) = delete;
    SndSampleSource& operator=(const SndSampleSource&) = delete;

    virtual void applySettings(SndSampleInstance& instance) const = 0;
    // A new copy, or null when the limit is reached or no voice can be had.
    virtual SndSampleInstance* createInstance() = 0;
    // Deletes the copy and counts it out.
    void releaseInstance(SndSampleInstance* pInstance);

    bool is3D() const { return positional_; }
    bool isStreamed() const { return streamed_; }
    int quantity() const { return quantity_; }
    int count() const { return count_; }
    const SndSoundData& data() const { return *pData_; }

    virtual float minDistance() const { return 0; }
    virtual float maxDistance() const { return 0; }
    virtual SndSpatialType spatialType() const { return FAKE_AMBIENT_POINT; }
    virtual float volume() const { return 1; }
    virtual float pan() const { return 0; }

    friend std::ostream& operator<<(std::ostream& out, const SndSampleSource& source);

protected:
    // Takes the data.
    SndSampleSource(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table, bool positional);

    bool limitReached() const { return quantity_ > 0 && count_ + 1 > quantity_; }
    SndSampleInstance* counted(SndSampleInstance* pInstance);
    SndSoundTable& table() const { return table_; }
    virtual void print(std::ostream& out) const = 0;

private:
    std::unique_ptr<SndSoundData> pData_;
    bool streamed_;
    int quantity_;
    int count_ = 0;
    SndSoundTable& table_;
    bool positional_;
};

class SndSampleSource2d : public SndSampleSource
{
public:
    SndSampleSource2d(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table, float volume,
                      float pan);

    void applySettings(SndSampleInstance& instance) const override;
    SndSampleInstance* createInstance() override;
    float volume() const override { return volume_; }
    float pan() const override { return pan_; }

private:
    void print(std::ostream& out) const override;

    float volume_;
    float pan_;
};

class SndSampleSource3d : public SndSampleSource
{
public:
    SndSampleSource3d(SndSoundData* pData, bool streamed, int quantity, SndSoundTable& table, float minDistance,
                      float maxDistance, SndSpatialType spatialType);

    void applySettings(SndSampleInstance& instance) const override;
    SndSampleInstance* createInstance() override;
    float minDistance() const override { return minDistance_; }
    float maxDistance() const override { return maxDistance_; }
    SndSpatialType spatialType() const override { return spatialType_; }

private:
    void print(std::ostream& out) const override;

    float minDistance_;
    float maxDistance_;
    SndSpatialType spatialType_;
};
