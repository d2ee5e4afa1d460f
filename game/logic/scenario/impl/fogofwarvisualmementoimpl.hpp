/*
 * Holds per-cell float values and two flags, filled either from a visual or, after the
 * PerConstructor constructor, by perRead. The flags are public and may be set directly, while the
 * values can be changed only through the class and its friends.
 */
#pragma once
// The state a fog-of-war visual's memento holds (fogofwarvisualmemento.hpp).

#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogFogOfWarVisual;

class VLLogFogOfWarVisualMementoImpl
{
public:
    explicit VLLogFogOfWarVisualMementoImpl(const VLLogFogOfWarVisual& visual);
    // No cells, both flags false.
    explicit VLLogFogOfWarVisualMementoImpl(PerConstructor);
    ~VLLogFogOfWarVisualMementoImpl();
    VLLogFogOfWarVisualMementoImpl(const VLLogFogOfWarVisualMementoImpl&) = delete;
    VLLogFogOfWarVisualMementoImpl& operator=(const VLLogFogOfWarVisualMementoImpl&) = delete;

    // Derived from the values, so no separate count can disagree with them; the cast assumes fewer
    // than 2^32 cells.
    std::uint32_t cellCount() const { return static_cast<std::uint32_t>(values_.size()); }
    bool revealAll_ = false;
    bool frozen_ = false;
    const ctl_vector<float>& values() const { return values_; }

    static const char* perClassName() { return "VLLogFogOfWarVisualMementoImpl"; }
    friend void perWrite(PerOstream& out, const VLLogFogOfWarVisualMementoImpl& memento);
    friend void perRead(PerIstream& in, VLLogFogOfWarVisualMementoImpl& memento);

    // Writes nothing.
    friend std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualMementoImpl& memento);

private:
    // The cell count is the number of values.
    ctl_vector<float> values_;
};
