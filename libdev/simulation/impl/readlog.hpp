#pragma once
// simimpl::ReadLog<T>: while one lives, the objects of T that are read are noted in it, so that a
// reader that fails can free those that no owner took. One at a time for each T: the last made is
// the one noted in, and the one before it is noted in again when it goes.

#include "containers/vector.hpp"

namespace simimpl
{
template <class T>
class ReadLog
{
public:
    ReadLog() : pPrevious_(current()) { current() = this; }
    ~ReadLog() { current() = pPrevious_; }
    ReadLog(const ReadLog&) = delete;
    ReadLog& operator=(const ReadLog&) = delete;

    const ctl_vector<T*>& objects() const { return objects_; }

    // The object's read notes it in the log that lives, when one does.
    static void note(T* pObject)
    {
        if (ReadLog* pLog = current())
            pLog->objects_.push_back(pObject);
    }

private:
    static ReadLog*& current()
    {
        static ReadLog* pLog = nullptr;
        return pLog;
    }

    ReadLog* pPrevious_;
    ctl_vector<T*> objects_;
};
} // namespace simimpl
