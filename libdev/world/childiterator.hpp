/*
 * Steps through a sibling chain by one bare pointer, so advance before deleting the current child.
 */
#pragma once
// W4dChildIterator: an entity's children, newest first.

class W4dEntity;

class W4dChildIterator
{
public:
    explicit W4dChildIterator(const W4dEntity& entity);

    bool isFinished() const { return pCurrent_ == nullptr; }
    W4dEntity* current() const { return pCurrent_; }
    W4dChildIterator& operator++();

private:
    W4dEntity* pCurrent_;
};
