/*
 * Walks the links of an entity's composite by index; a null composite counts as finished, so call
 * isFinished before current, which checks nothing.
 */
#include "world/linkiterator.hpp"

#include "world/entity.hpp"
#include "world/icomposite.hpp"

W4dLinkIterator::W4dLinkIterator(const W4dEntity& entity)
    : pComposite_(entity.isComposite() ? &entity.composite() : nullptr)
{
}

bool W4dLinkIterator::isFinished() const
{
    return !pComposite_ || position_ >= pComposite_->links().size();
}

W4dEntity* W4dLinkIterator::current() const
{
    return pComposite_->links()[position_];
}

W4dLinkIterator& W4dLinkIterator::operator++()
{
    ++position_;
    return *this;
}
