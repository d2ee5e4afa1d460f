#pragma once
// W4dLineTestFilter: which entities line tests and picking test. A filter word selects by
// solidity and line-test class; derived filters supply their own test and may stop the search.

#include <cstdint>

class W4dEntity;

class W4dLineTestFilter
{
public:
    // Bit 0 rejects solid entities, bit 1 entities that are not solid, bit 2 those of the
    // line-test class, bit 3 those outside it; 0 accepts every entity.
    explicit W4dLineTestFilter(std::uint32_t filterWord) : filterWord_(filterWord) {}
    virtual ~W4dLineTestFilter() = default;

    // Whether to test the entity; *pSkipChildren set keeps the search out of its children.
    virtual bool accept(const W4dEntity& entity, int* pSkipChildren);
    // Set by derived filters to end the search.
    bool isFinished() const { return finished_; }

protected:
    W4dLineTestFilter() = default;
    void finished(bool on) { finished_ = on; }

private:
    std::uint32_t filterWord_ = 0;
    bool finished_ = false;
};
