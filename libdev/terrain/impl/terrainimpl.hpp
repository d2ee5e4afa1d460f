#pragma once
// TerrainImpl: the level's own root (id 133), which holds the domains while they are read or
// written, and the level's lowest height.

#include "persistence/constructor.hpp"

class PerIstream;
class PerOstream;
class W4dRoot;

class TerrainImpl
{
public:
    static constexpr float NO_MINIMUM_HEIGHT = -10000.0f;

    // With its root.
    TerrainImpl();
    // Without a root until one is read.
    explicit TerrainImpl(PerConstructor) {}
    TerrainImpl(const TerrainImpl&) = delete;
    TerrainImpl& operator=(const TerrainImpl&) = delete;
    ~TerrainImpl();

    W4dRoot* pRoot() const { return pRoot_; }
    float minimumHeight() const { return minimumHeight_; }
    void minimumHeight(float height) { minimumHeight_ = height; }

    static const char* perClassName() { return "TerrainImpl"; }
    friend void perWrite(PerOstream& out, const TerrainImpl& terrain);
    friend void perRead(PerIstream& in, TerrainImpl& terrain);

private:
    float minimumHeight_ = NO_MINIMUM_HEIGHT;
    W4dRoot* pRoot_ = nullptr;
};
