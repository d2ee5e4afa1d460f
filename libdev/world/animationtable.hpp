#pragma once
// W4dAnimationTable: an entity's named animations, shared between a prototype and its copies.
// W4dEntityAnimation: one named animation, entries for the entity and groups for named links.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/constructor.hpp"
#include "utility/pooledstring.hpp"

#include <cstdint>
#include <string_view>

class PerIstream;
class PerOstream;
class W4dAnimationData;
class W4dEntity;

// Entries applied to the composite links of the given names.
class W4dIAnimationGroup
{
public:
    W4dIAnimationGroup(const ctl_vector<W4dAnimationData*>& entries, const ctl_vector<UtlPooledString>& links);
    explicit W4dIAnimationGroup(PerConstructor) {}
    W4dIAnimationGroup(const W4dIAnimationGroup&) = delete;
    W4dIAnimationGroup& operator=(const W4dIAnimationGroup&) = delete;
    ~W4dIAnimationGroup();

    const ctl_pvector<W4dAnimationData>& entries() const { return entries_; }
    const ctl_vector<UtlPooledString>& links() const { return links_; }

    static const char* perClassName() { return "W4dIAnimationGroup"; }
    friend void perWrite(PerOstream&, const W4dIAnimationGroup&);
    friend void perRead(PerIstream&, W4dIAnimationGroup&);

private:
    ctl_pvector<W4dAnimationData> entries_;
    ctl_vector<UtlPooledString> links_;
};

class W4dIEntityAnimation
{
public:
    W4dIEntityAnimation();
    explicit W4dIEntityAnimation(PerConstructor) {}
    W4dIEntityAnimation(const W4dIEntityAnimation&) = delete;
    W4dIEntityAnimation& operator=(const W4dIEntityAnimation&) = delete;
    ~W4dIEntityAnimation();

    static const char* perClassName() { return "W4dIEntityAnimation"; }
    friend void perWrite(PerOstream&, const W4dIEntityAnimation&);
    friend void perRead(PerIstream&, W4dIEntityAnimation&);

    ctl_pvector<W4dAnimationData> entries_;
    ctl_pvector<W4dIAnimationGroup> groups_;
    double duration_ = 0.0;
    bool durationDirty_ = true;
    string name_;
    std::uint32_t repetitions_ = 1;
    bool autoPlay_ = false;
    bool useCopy_ = false;
    bool useCopyChild_ = false;
};

class W4dEntityAnimation
{
public:
    explicit W4dEntityAnimation(const string& name);
    explicit W4dEntityAnimation(PerConstructor) {}
    W4dEntityAnimation(const W4dEntityAnimation&) = delete;
    W4dEntityAnimation& operator=(const W4dEntityAnimation&) = delete;
    ~W4dEntityAnimation();

    const string& name() const;
    bool autoPlay() const;
    void autoPlay(bool on);
    void repetitions(std::uint32_t n);
    std::uint32_t repetitions() const;
    void useCopy(bool on);
    // The copy is a child of the entity; meaningful with useCopy only.
    void useCopyChild(bool on);

    // Takes ownership; kept sorted by order key, the newest first among equal keys.
    void addData(W4dAnimationData* pEntry);
    // A group applied to the named links; the group takes ownership of the entries.
    void add(const ctl_vector<W4dAnimationData*>& entries, const ctl_vector<UtlPooledString>& links);
    std::size_t nEntries() const;
    const W4dAnimationData& entry(std::size_t index) const;

    // Applies every entry from the start time; the animation's length times the repetitions.
    double play(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions, std::uint32_t animationId);
    // One run (the own repetitions included).
    double duration();

    static const char* perClassName() { return "W4dEntityAnimation"; }
    friend void perWrite(PerOstream&, const W4dEntityAnimation&);
    friend void perRead(PerIstream&, W4dEntityAnimation&);

private:
    W4dIEntityAnimation* pImpl_ = nullptr;
};

class W4dIAnimationTable
{
public:
    W4dIAnimationTable();
    explicit W4dIAnimationTable(PerConstructor) {}
    W4dIAnimationTable(const W4dIAnimationTable&) = delete;
    W4dIAnimationTable& operator=(const W4dIAnimationTable&) = delete;
    ~W4dIAnimationTable();

    static const char* perClassName() { return "W4dIAnimationTable"; }
    friend void perWrite(PerOstream&, const W4dIAnimationTable&);
    friend void perRead(PerIstream&, W4dIAnimationTable&);

    ctl_pvector<W4dEntityAnimation> animations_;
};

class W4dAnimationTable
{
public:
    W4dAnimationTable();
    explicit W4dAnimationTable(PerConstructor) {}
    W4dAnimationTable(const W4dAnimationTable&) = delete;
    W4dAnimationTable& operator=(const W4dAnimationTable&) = delete;
    ~W4dAnimationTable();

    // Takes ownership.
    void add(W4dEntityAnimation* pAnimation);
    std::size_t size() const;
    W4dEntityAnimation* animation(std::size_t index) const;
    // The first animation of that name, ignoring case; the out argument is untouched when none is.
    bool animation(std::string_view name, W4dEntityAnimation** ppAnimation) const;

    // Plays every auto-play animation, in table order, from the world time, 1,000,000 times.
    void playAutoAnimations(W4dEntity* pEntity) const;

    static const char* perClassName() { return "W4dAnimationTable"; }
    friend void perWrite(PerOstream&, const W4dAnimationTable&);
    friend void perRead(PerIstream&, W4dAnimationTable&);

private:
    W4dIAnimationTable* pImpl_ = nullptr;
};
