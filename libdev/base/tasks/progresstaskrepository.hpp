#pragma once
// The weighted progress sequences of the program, by name: what the load-step timings file
// "PData/ProgressData.ppd" holds, as one top-level item, a pointer to the repository.

#include "persistence/persistence.hpp"

#include <iosfwd>
#include <string_view>

class BaseProgressTaskRepositoryImpl;
class BaseProgressTaskSequence;

class BaseProgressTaskRepository
{
public:
    BaseProgressTaskRepository();
    ~BaseProgressTaskRepository();

    BaseProgressTaskRepository(const BaseProgressTaskRepository&) = delete;
    BaseProgressTaskRepository& operator=(const BaseProgressTaskRepository&) = delete;

    // A sequence of that name is held and its version is the one given.
    bool hasSequence(std::string_view name, unsigned int version) const;
    // The sequence held under the name (ask after hasSequence); null when there is none.
    BaseProgressTaskSequence* sequence(std::string_view name, unsigned int version) const;
    // Takes ownership of a sequence allocated by the caller; one held under its name is dropped.
    void addSequence(BaseProgressTaskSequence* pSequence);
    std::size_t sequenceCount() const;

    static const char* perClassName() { return "BaseProgressTaskRepository"; }
    friend void perWrite(PerOstream&, const BaseProgressTaskRepository&);
    friend void perRead(PerIstream&, BaseProgressTaskRepository&);

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTaskRepository&);

private:
    BaseProgressTaskRepositoryImpl* pImpl_;
};
