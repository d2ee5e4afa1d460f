/*
 * Holds what a task sequence consists of: a name, a version and the tasks, with the functions to
 * save, load and print them.
 */
#pragma once

#include "base/tasks/progresstask.hpp"
#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

class BaseProgressTaskSequenceImpl
{
public:
    BaseProgressTaskSequenceImpl(std::string_view name, unsigned int version);
    explicit BaseProgressTaskSequenceImpl(PerConstructor);

    static const char* perClassName() { return "BaseProgressTaskSequenceImpl"; }
    friend void perWrite(PerOstream&, const BaseProgressTaskSequenceImpl&);
    friend void perRead(PerIstream&, BaseProgressTaskSequenceImpl&);

    friend std::ostream& operator<<(std::ostream&, const BaseProgressTaskSequenceImpl&);

    // The name lies first: it shares the implementation's id in the file.
    string name_;
    unsigned int version_;
    // Counted pointers: a task lives on while another counted pointer holds it, even once the
    // sequence is gone.
    ctl_vector<CtlCountedPtr<BaseProgressTask>> tasks_;
};
