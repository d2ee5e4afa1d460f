#pragma once
// The free slot of a screen's shelf nearest to the pointer: the smallest squared distance in the
// dialog plane from a slot's place to the pointer, the lower index of equal distances.

#include <cstddef>
#include <functional>
#include <span>

class MexPoint2d;
class MexTransform2d;

// places.size () when no slot is free.
std::size_t vlGuiNearestFreeSlot(std::span<const MexTransform2d> places, const std::function<bool(std::size_t)>& isFree,
                                 const MexPoint2d& pointer);
