// The demo planet drawn through the world's scene manager and read back: where two tiles meet at
// different heights the step between them is closed, so a view across it never shows the
// background through the seam.

#include "render/tests/readback.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "platform/gfx/pngfile.hpp"
#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "system/metafile.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

class TerrainSeams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        const fs::path models = testsupport::workDir() / "models";
        fs::create_directories(models / "planets");
        fs::copy(testsupport::demoDir() / "models/planets", models / "planets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(testsupport::workDir() / "pdata");
        pManager_ = new W4dSceneManager(new RenDevice(nullptr, true, WIDTH, HEIGHT));
        W4dManager::instance().sceneManager(pManager_);
        pManager_->backgroundColour(RenColour(1, 0, 1));
        pRoot_ = new W4dRoot(1);
        pScene_ = new W4dScene(pRoot_);
        pCamera_ = new W4dPerspectiveCamera(pManager_, pRoot_, MexTransform3d());
        pScene_->camera(pCamera_);
        pManager_->addScene(0, pScene_);
        pLevel_ = std::make_unique<LevelInGame>(
            pScene_, makeTerrainFileSet(SysPathName("models\\planets\\greenvale\\greenvale.psf"), "mesh_set_low",
                                        TERRAIN_PARSE_TEXT));
    }

    void TearDown() override
    {
        pLevel_.reset();
        pManager_->removeScene(pScene_);
        delete pScene_;
        delete pRoot_;
        W4dManager::instance().sceneManager(nullptr);
        delete pManager_;
    }

    // The camera at the point, turned by the heading about z and pitched down by the angle.
    void look(const MexPoint3d& from, double heading, double pitchDown)
    {
        pCamera_->localTransform(
            MexTransform3d(MexEulerAngles(MexRadians(heading), MexRadians(pitchDown), MexRadians(0)), from));
    }

    rentest::Frame frame(const std::string& picture)
    {
        RenDevice& device = *pManager_->pDevice();
        EXPECT_TRUE(device.startFrame());
        W4dManager::instance().render();
        rentest::Frame result = rentest::readBack();
        device.endFrame();
        platform::gfx::writePngFile((testsupport::workDir() / (picture + ".png")).string(), result.width, result.height,
                                    result.pixels, false);
        return result;
    }

    MexPoint2d screenOf(const MexPoint3d& point) const
    {
        MexPoint3d inCamera = point;
        pCamera_->globalTransform().transformInverse(inCamera);
        return pCamera_->pRenCamera().project(inCamera, RenRect{0, 0, WIDTH, HEIGHT});
    }

    W4dSceneManager* pManager_ = nullptr;
    W4dRoot* pRoot_ = nullptr;
    W4dScene* pScene_ = nullptr;
    W4dPerspectiveCamera* pCamera_ = nullptr;
    std::unique_ptr<LevelInGame> pLevel_;
};

// Greenvale's tiles: grass at 0 and a ramp rising from 0 to 3 along x in row 0; grass at 2 and the
// ramp turned half round (3 falling to 0) in row 1. Each view stands on the lower side of a step
// and looks across it at points inside the step's opening.
TEST_F(TerrainSeams, AViewAcrossAStepBetweenTilesShowsNoBackground)
{
    const double pi = 3.14159265358979;
    const struct
    {
        const char* name;
        MexPoint3d from;
        double heading;
        // The step's opening: from a to b along the seam, between the lower and the upper edge.
        MexPoint3d a, b;
        float low, high;
    } views[] = {
        // The grass at 2 seen from the grass at 0 across y = 10.
        {"step_grass_grass", MexPoint3d(5, 1, 4), pi / 2, MexPoint3d(2, 10, 0), MexPoint3d(8, 10, 0), 0.0f, 2.0f},
        // The falling ramp's high end (3 at x = 10) seen from the grass at 2 across x = 10.
        {"step_grass_ramp", MexPoint3d(1, 15, 5), 0.0, MexPoint3d(10, 12, 0), MexPoint3d(10, 18, 0), 2.0f, 3.0f},
    };
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        look(view.from, view.heading, 0.35);
        const rentest::Frame shown = frame(view.name);
        int looked = 0;
        for (int i = 0; i <= 6; ++i)
            for (int j = 1; j <= 3; ++j)
            {
                const float t = float(i) / 6.0f;
                const float z = view.low + (view.high - view.low) * float(j) / 4.0f;
                const MexPoint3d at(view.a.x() + (view.b.x() - view.a.x()) * t,
                                    view.a.y() + (view.b.y() - view.a.y()) * t, z);
                const MexPoint2d pixel = screenOf(at);
                const int x = int(std::lround(pixel.x())), y = int(std::lround(pixel.y()));
                ASSERT_TRUE(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) << at << " is off the view at " << x << ", " << y;
                ++looked;
                EXPECT_FALSE(rentest::near(shown.at(std::uint32_t(x), std::uint32_t(y)), 255, 0, 255))
                    << "the background shows through the step at " << at << " (pixel " << x << ", " << y << ")";
            }
        EXPECT_EQ(looked, 21);
    }
}
} // namespace
