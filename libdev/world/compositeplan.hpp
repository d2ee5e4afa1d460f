/*
 * Holds plan data in three layers: a handle, the record it owns through one pointer, and the
 * entries that record owns, which tie a link name to an entity plan. The constructors take a
 * PerConstructor and leave the objects empty, so the content arrives through perRead. Copying is
 * deleted in all three.
 */
#pragma once
// W4dCompositePlan: a named set of entity plans for a composite and its links, kept in the
// composite's list of plans. Stored in persisted entity files and shared by the copies of the
// composites that hold them; nothing builds or plays one.

#include "containers/list.hpp"
#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "utility/pooledstring.hpp"
#include "world/entityplan.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;

class W4dCompositePlanEntry
{
public:
    explicit W4dCompositePlanEntry(PerConstructor) {}
    W4dCompositePlanEntry(const W4dCompositePlanEntry&) = delete;
    W4dCompositePlanEntry& operator=(const W4dCompositePlanEntry&) = delete;
    ~W4dCompositePlanEntry() = default;

    const UtlPooledString& linkName() const { return linkName_; }
    const W4dEntityPlan& plan() const { return plan_; }

    static const char* perClassName() { return "W4dCompositePlanEntry"; }
    friend void perWrite(PerOstream&, const W4dCompositePlanEntry&);
    friend void perRead(PerIstream&, W4dCompositePlanEntry&);

private:
    UtlPooledString linkName_;
    W4dEntityPlan plan_;
};

class W4dCompositePlanImpl
{
public:
    explicit W4dCompositePlanImpl(PerConstructor) {}
    W4dCompositePlanImpl(const W4dCompositePlanImpl&) = delete;
    W4dCompositePlanImpl& operator=(const W4dCompositePlanImpl&) = delete;
    ~W4dCompositePlanImpl();

    static const char* perClassName() { return "W4dCompositePlanImpl"; }
    friend void perWrite(PerOstream&, const W4dCompositePlanImpl&);
    friend void perRead(PerIstream&, W4dCompositePlanImpl&);

    // Owned and may be null; the destructor of the record deletes it.
    W4dEntityPlan* pCompositePlan_ = nullptr;
    // Owned: perRead leaves null pointers out, and the destructor deletes the rest.
    ctl_list<W4dCompositePlanEntry*> entries_;
    string name_;
    double length_ = 0.0;
};

class W4dCompositePlan
{
public:
    explicit W4dCompositePlan(PerConstructor) {}
    // A copy would share pImpl_, and both destructors would delete it.
    W4dCompositePlan(const W4dCompositePlan&) = delete;
    W4dCompositePlan& operator=(const W4dCompositePlan&) = delete;
    ~W4dCompositePlan();

    const string& name() const;
    double length() const;
    std::size_t nEntries() const;

    static const char* perClassName() { return "W4dCompositePlan"; }
    friend void perWrite(PerOstream&, const W4dCompositePlan&);
    friend void perRead(PerIstream&, W4dCompositePlan&);
    friend std::ostream& operator<<(std::ostream&, const W4dCompositePlan&);

private:
    // Null until perRead supplies a record, so the accessors test it before use.
    W4dCompositePlanImpl* pImpl_ = nullptr;
};
