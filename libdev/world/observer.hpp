#pragma once
// W4dObserver: watches W4dSubjects. Each notification is answered with whether the observer
// wants to stay attached; event 0 means that the subject is going away.

#include <cstdint>

class PerIstream;
class PerOstream;
class W4dSubject;

class W4dObserver
{
public:
    virtual ~W4dObserver() = default;

    // True to stay attached.
    virtual bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) = 0;
    // A one-argument notification that no subject of the world library sends; the base ignores it.
    virtual void notify(std::int32_t) {}

    static const char* perClassName() { return "W4dObserver"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }

    friend void perWrite(PerOstream&, const W4dObserver&) {}
    friend void perRead(PerIstream&, W4dObserver&) {}

protected:
    W4dObserver() = default;
    W4dObserver(const W4dObserver&) = default;
    W4dObserver& operator=(const W4dObserver&) = default;
};
