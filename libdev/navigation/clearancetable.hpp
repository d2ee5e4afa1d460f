#pragma once
// NavClearanceTable: the clearance classes of a navigation space (strictly ascending sizes, the
// last the largest) and the height of its tallest actor.

#include "containers/vector.hpp"

#include <iosfwd>

class NavClearanceTable
{
public:
    NavClearanceTable();

    const ctl_vector<float>& sizes() const { return sizes_; }
    void sizes(const ctl_vector<float>& sizes) { sizes_ = sizes; }
    float largestClearance() const { return sizes_.back(); }

    float tallestActor() const { return tallestActor_; }
    void tallestActor(float height) { tallestActor_ = height; }

private:
    ctl_vector<float> sizes_;
    float tallestActor_ = 3.8f;
};

std::ostream& operator<<(std::ostream& out, const NavClearanceTable& table);
