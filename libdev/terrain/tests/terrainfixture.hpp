#pragma once
// The demo planet in the work folder (its models, tiles and textures, and an empty "pdata"), a
// scene to load it into and the headless device that gives meshes their vertices.

#include "render/tests/meshfixture.hpp"

#include "base/progressreporter.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"

#include <memory>
#include <string>
#include <vector>

class W4dRoot;
class W4dScene;

// Keeps each information text as "<level> <text>".
class TerrainRecordingReporter : public BaseProgressReporter
{
public:
    std::vector<std::string> texts;
    void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + " " + pText); }
    bool heard(const std::string& part) const;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};

class TerrainFixture : public RenMeshFixture
{
protected:
    TerrainFixture();
    ~TerrainFixture() override;

    static constexpr const char* PLANET = "models\\planets\\greenvale\\greenvale.psf";
    static constexpr const char* PERSISTED = "pdata/greenvale.mesh_set_low.psb";

    void SetUp() override;
    void TearDown() override;

    // The level of the planet file made with the flags; the previous one goes first.
    LevelInGame& load(int flags, const char* planet = PLANET);
    void unload();
    W4dRoot& sceneRoot() { return *pSceneRoot_; }
    W4dScene& scene() { return *pScene_; }

    std::unique_ptr<LevelInGame> pLevel_;
    TerrainRecordingReporter errors_;

private:
    W4dRoot* pSceneRoot_ = nullptr;
    std::unique_ptr<W4dScene> pScene_;
};
