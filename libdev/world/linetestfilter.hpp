#pragma once
// W4dLineTestFilter: which entities a line test looks at. The domain line search tests only the
// entities that the filter accepts (clippers in any case), skips the children of those it says to
// skip, and stops once the filter's stop flag is set.

#include <cstdint>

class W4dEntity;

class W4dLineTestFilter
{
public:
    // Bit 0 rejects solid entities, bit 1 not solid ones, bit 2 those of the line-test class,
    // bit 3 those outside it; 0 accepts every entity.
    explicit W4dLineTestFilter(std::uint32_t flags) : flags_(flags) {}
    virtual ~W4dLineTestFilter() = default;

    virtual bool accept(const W4dEntity& entity, bool* pSkipChildren);
    bool isFinished() const { return finished_; }

protected:
    // For derived filters with a test of their own.
    W4dLineTestFilter() = default;
    void finished(bool on) { finished_ = on; }

private:
    std::uint32_t flags_ = 0;
    bool finished_ = false;
};
