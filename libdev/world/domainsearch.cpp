/*
 * Carries the inputs of one line search by address and sends an entity's hit test to the
 * replacement tester if set, else to the entity.
 */
#include "world/domainsearch.hpp"

W4dDomainSearch::W4dDomainSearch(const MexLine3d& line, std::uint32_t searchId, W4dEntity::Accuracy accuracy,
                                 W4dLineTestFilter& filter)
    : pLine_(&line), searchId_(searchId), accuracy_(accuracy), pFilter_(&filter)
{
}

bool W4dDomainSearch::intersects(const W4dEntity& entity, float* pDistance) const
{
    if (pTester_)
        return pTester_->intersectsLine(entity, *pLine_, pDistance, accuracy_);
    return entity.intersectsLine(*pLine_, pDistance, accuracy_);
}
