#pragma once
// W4dDomainSearch: the record of one line search through domains (W4dDomain::findIntersectionRecursive):
// the line, the search number that marks what the search has visited (W4dEntity::nextUniqueId), the
// accuracy of composite tests, the filter that decides which entities are tested, and optionally a
// tester that replaces each tested entity's own line test. The record refers to the line, the filter
// and the tester; each must outlive the search.

#include "world/entity.hpp"

#include <cstdint>

class MexLine3d;
class W4dLineTestFilter;

// Tests a line against an entity in place of the entity's own intersectsLine.
class W4dIntersectionTester
{
public:
    virtual ~W4dIntersectionTester() = default;
    // True with the distance along the line when the line hits the entity.
    virtual bool intersectsLine(const W4dEntity& entity, const MexLine3d& line, float* pDistance,
                                W4dEntity::Accuracy accuracy) = 0;
};

class W4dDomainSearch
{
public:
    W4dDomainSearch(const MexLine3d& line, std::uint32_t searchId, W4dEntity::Accuracy accuracy,
                    W4dLineTestFilter& filter);

    const MexLine3d& line() const { return *pLine_; }
    std::uint32_t searchId() const { return searchId_; }
    W4dEntity::Accuracy accuracy() const { return accuracy_; }
    W4dLineTestFilter& filter() const { return *pFilter_; }

    // Null after construction: each entity tests the line itself.
    W4dIntersectionTester* intersectionTester() const { return pTester_; }
    void intersectionTester(W4dIntersectionTester* pTester) { pTester_ = pTester; }

    // The line test of one entity: the tester's when there is one, else the entity's own.
    bool intersects(const W4dEntity& entity, float* pDistance) const;

private:
    const MexLine3d* pLine_;
    std::uint32_t searchId_;
    W4dEntity::Accuracy accuracy_;
    W4dLineTestFilter* pFilter_;
    W4dIntersectionTester* pTester_ = nullptr;
};
