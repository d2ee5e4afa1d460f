/*
 * Walks an entity's children along their sibling links until the link is null.
 */
#include "world/childiterator.hpp"

#include "world/entity.hpp"

W4dChildIterator::W4dChildIterator(const W4dEntity& entity) : pCurrent_(entity.pFirstChild())
{
}

// isFinished() must be false here, since the current child is dereferenced.
W4dChildIterator& W4dChildIterator::operator++()
{
    pCurrent_ = pCurrent_->pNextSibling();
    return *this;
}
