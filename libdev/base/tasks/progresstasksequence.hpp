#pragma once
// A named, versioned sequence of weighted steps, owning its tasks through counted pointers.

#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class BaseProgressTask;
class BaseProgressTaskSequenceImpl;
class string;

class BaseProgressTaskSequence
{
public:
    BaseProgressTaskSequence(std::string_view name, unsigned int version);
    // No implementation yet: reading gives it one.
    explicit BaseProgressTaskSequence(PerConstructor);
    ~BaseProgressTaskSequence();

    BaseProgressTaskSequence(const BaseProgressTaskSequence&) = delete;
    BaseProgressTaskSequence& operator=(const BaseProgressTaskSequence&) = delete;

    // A sequence that reading left without an implementation has an empty name and no tasks.
    const string& name() const;
    unsigned int version() const;

    // Takes ownership of a task allocated by the caller and appends it.
    void addTask(BaseProgressTask* pTask);
    std::size_t taskCount() const;
    // The task at a step; null beyond the last one.
    BaseProgressTask* task(std::size_t index) const;

    static const char* perClassName() { return "BaseProgressTaskSequence"; }
    friend void perWrite(PerOstream&, const BaseProgressTaskSequence&);
    friend void perRead(PerIstream&, BaseProgressTaskSequence&);

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTaskSequence&);

private:
    BaseProgressTaskSequenceImpl* pImpl_;
};
