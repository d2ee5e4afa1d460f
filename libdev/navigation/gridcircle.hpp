#pragma once
// NavGridCircle: a circular region of a navigation space that replaces the terrain height where
// it covers the ground. It files itself in the space's height regions and in every finest grid
// cell under its circle when built, and takes itself out of both when destroyed.

#include <iosfwd>

class MexVec3;
class NavManager;

class NavGridCircle
{
public:
    NavGridCircle(NavManager& space, float x, float y, float radius);
    virtual ~NavGridCircle();

    NavGridCircle(const NavGridCircle&) = delete;
    NavGridCircle& operator=(const NavGridCircle&) = delete;

    // True when the region covers (x, y), writing the height there and, when asked, the normal.
    virtual bool heightAt(float x, float y, float* pHeight, MexVec3* pNormal) const = 0;

    float x() const { return x_; }
    float y() const { return y_; }
    float radius() const { return radius_; }
    NavManager& space() const { return *pSpace_; }

private:
    float x_;
    float y_;
    float radius_;
    NavManager* pSpace_;
};

std::ostream& operator<<(std::ostream& out, const NavGridCircle& region);
