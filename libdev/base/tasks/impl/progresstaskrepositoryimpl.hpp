/*
 * Holds the contents of a task repository: its sequences by name, with the functions to save, load
 * and print them.
 */
#pragma once

#include "base/tasks/progresstasksequence.hpp"
#include "containers/countedptr.hpp"
#include "containers/polymorphicmap.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <functional>

class BaseProgressTaskRepositoryImpl
{
public:
    static const char* perClassName() { return "BaseProgressTaskRepositoryImpl"; }
    friend void perWrite(PerOstream&, const BaseProgressTaskRepositoryImpl&);
    friend void perRead(PerIstream&, BaseProgressTaskRepositoryImpl&);

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTaskRepositoryImpl&);

    // One entry per name, so two versions of a sequence cannot be held together.
    CtlPolymorphicMap<string, CtlCountedPtr<BaseProgressTaskSequence>, std::less<>> sequences_;
};
