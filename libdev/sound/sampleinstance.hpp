#pragma once
// SndSampleInstance: one playing copy of a sound definition's source. Made by
// SndSampleSource::createInstance and given back with releaseInstance, which deletes it and
// with it the sample (releasing the voice).

#include <iosfwd>
#include <memory>

class SndSample;

class SndSampleInstance
{
public:
    enum Kind
    {
        PLAIN = 1,
        POSITIONAL = 2
    };

    SndSampleInstance(SndSample* pSample, Kind kind);
    ~SndSampleInstance();
    SndSampleInstance(const SndSampleInstance&) = delete;
    SndSampleInstance& operator=(const SndSampleInstance&) = delete;

    SndSample& sample() const { return *pSample_; }
    Kind kind() const { return kind_; }

    friend std::ostream& operator<<(std::ostream& out, const SndSampleInstance& instance);

private:
    std::unique_ptr<SndSample> pSample_;
    Kind kind_;
};
