#pragma once
// simimpl::ReadLog<T>: while one lives, the objects of T that are read are noted in it, so that a
// reader that fails can free those that no owner took. Logs nest: an object read is noted in every
// log that lives, and one that goes leaves them all.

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

    // The object's read notes it in the logs that live.
    static void note(T* pObject)
    {
        for (ReadLog* pLog = current(); pLog; pLog = pLog->pPrevious_)
            pLog->objects_.push_back(pObject);
    }
    // Whether a log lives.
    static bool isLive() { return current() != nullptr; }
    // The object's deletion takes it out of the logs.
    static void forget(const T* pObject)
    {
        for (ReadLog* pLog = current(); pLog; pLog = pLog->pPrevious_)
        {
            ctl_vector<T*>& objects = pLog->objects_;
            for (auto it = objects.begin(); it != objects.end();)
                it = *it == pObject ? objects.erase(it) : it + 1;
        }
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
