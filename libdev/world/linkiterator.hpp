#pragma once
// W4dLinkIterator: every link of an entity's composite part, in the order they were made;
// finished at once for an entity that is not composite.

#include <cstddef>

class W4dEntity;
class W4dIComposite;

class W4dLinkIterator
{
public:
    explicit W4dLinkIterator(const W4dEntity& entity);

    bool isFinished() const;
    W4dEntity* current() const;
    W4dLinkIterator& operator++();

private:
    const W4dIComposite* pComposite_;
    std::size_t position_ = 0;
};
