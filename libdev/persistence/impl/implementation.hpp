#pragma once
// The class registry behind the persistence facade: for each registered class name its write
// function, its create-and-read function and the types it may be read as.

#include "persistence/persistence.hpp"

#include "containers/polymorphicmap.hpp"
#include "containers/string.hpp"

#include <functional>
#include <iosfwd>
#include <string_view>

class PersistenceImplementation
{
public:
    struct Entry
    {
        Persistence::WriteFunction writeFunction;
        Persistence::CreateFunction createFunction;
        Persistence::KindFunction kindFunction;
    };

    void registerClass(const char* className, Persistence::WriteFunction, Persistence::CreateFunction,
                       Persistence::KindFunction);

    // Null when the name is not registered.
    Persistence::WriteFunction writeFunction(std::string_view className) const;
    Persistence::CreateFunction readFunction(std::string_view className) const;
    const Entry* entry(std::string_view className) const;

    friend std::ostream& operator<<(std::ostream&, const PersistenceImplementation&);

private:
    CtlPolymorphicMap<string, Entry, std::less<>> classes_;
};
