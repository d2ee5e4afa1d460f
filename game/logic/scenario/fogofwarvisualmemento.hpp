#pragma once
// VLLogFogOfWarVisualMemento: the saved state of a fog-of-war visual (fogofwarvisual.hpp): its
// cell count, reveal-all and frozen flags and remembered values. Saved under
// "VLLogFogOfWarVisualMemento" as a pointer to its VLLogFogOfWarVisualMementoImpl, which holds
// the cell count (framed unsigned int), frozen and reveal-all (framed bools) and each value
// (a framed float). A cell count that the bytes left cannot hold fails the read before anything
// is allocated; a memento read from a damaged stream holds no cells.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogFogOfWarVisual;
class VLLogFogOfWarVisualMementoImpl;

class VLLogFogOfWarVisualMemento
{
public:
    explicit VLLogFogOfWarVisualMemento(const VLLogFogOfWarVisual& visual);
    // Leaves the implementation to reading.
    explicit VLLogFogOfWarVisualMemento(PerConstructor);
    ~VLLogFogOfWarVisualMemento();
    VLLogFogOfWarVisualMemento(const VLLogFogOfWarVisualMemento&) = delete;
    VLLogFogOfWarVisualMemento& operator=(const VLLogFogOfWarVisualMemento&) = delete;

    std::uint32_t cellCount() const;
    bool isRevealAll() const;
    bool isFrozen() const;
    // cellCount values; null when there are none.
    const float* values() const;

    static const char* perClassName() { return "VLLogFogOfWarVisualMemento"; }
    friend void perWrite(PerOstream& out, const VLLogFogOfWarVisualMemento& memento);
    friend void perRead(PerIstream& in, VLLogFogOfWarVisualMemento& memento);

    // Writes nothing.
    friend std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualMemento& memento);

private:
    VLLogFogOfWarVisualMementoImpl* pImpl_;
};
