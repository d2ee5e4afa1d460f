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
#include "world/domain.hpp"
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

    // The camera at the point, turned by the heading about z and pitched down by the angle; in the
    // domain under it, as the battle's cameras are, so that the other domains are drawn through
    // the portals it sees.
    void look(const MexPoint3d& from, double heading, double pitchDown)
    {
        W4dDomain* pDomain = pLevel_->domainAt(from);
        const MexPoint3d origin = pDomain->globalTransform().position();
        pCamera_->attachTo(pDomain, MexTransform3d(MexEulerAngles(MexRadians(heading), MexRadians(pitchDown), MexRadians(0)),
                                                   MexPoint3d(from.x() - origin.x(), from.y() - origin.y(), from.z() - origin.z())));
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
// ramp turned half round (3 falling to 0) in row 1. Each view stands on one side of a seam, back
// from it and above the higher of its two edges, and looks across it at points inside the step's
// opening, between the two tiles' edges, wherever they differ in height.
TEST_F(TerrainSeams, AViewAcrossAStepBetweenTilesShowsNoBackground)
{
    struct Seam
    {
        const char* name;
        MexPoint3d a, b; // its ends
        float nx, ny;    // across it, from the first tile to the second
    };
    const Seam seams[] = {
        {"row0_columns", MexPoint3d(10, 0, 0), MexPoint3d(10, 10, 0), 1, 0},
        {"row1_columns", MexPoint3d(10, 10, 0), MexPoint3d(10, 20, 0), 1, 0},
        {"column0_rows", MexPoint3d(0, 10, 0), MexPoint3d(10, 10, 0), 0, 1},
        {"column1_rows", MexPoint3d(10, 10, 0), MexPoint3d(20, 10, 0), 0, 1},
    };
    int steps = 0;
    for (const Seam& seam : seams)
        for (const float side : {-1.0f, 1.0f})
        {
            const std::string name = std::string(seam.name) + (side < 0 ? "_from_first" : "_from_second");
            SCOPED_TRACE(name);
            const float mx = (seam.a.x() + seam.b.x()) / 2, my = (seam.a.y() + seam.b.y()) / 2;
            const MexPoint3d from(mx + side * seam.nx * 6, my + side * seam.ny * 6, 9);
            look(from, std::atan2(-side * seam.ny, -side * seam.nx), 0.6);
            const rentest::Frame shown = frame(name);
            for (int i = 1; i <= 9; ++i)
            {
                const float t = float(i) / 10.0f;
                const float x = seam.a.x() + (seam.b.x() - seam.a.x()) * t;
                const float y = seam.a.y() + (seam.b.y() - seam.a.y()) * t;
                const float first = pLevel_->terrainHeight(x - seam.nx * 0.3f, y - seam.ny * 0.3f);
                const float second = pLevel_->terrainHeight(x + seam.nx * 0.3f, y + seam.ny * 0.3f);
                if (std::fabs(first - second) < 0.3f)
                    continue;
                ++steps;
                const float z = (first + second) / 2;
                const MexPoint3d at(x, y, z);
                const MexPoint2d pixel = screenOf(at);
                const int px = int(std::lround(pixel.x())), py = int(std::lround(pixel.y()));
                ASSERT_TRUE(px >= 0 && px < WIDTH && py >= 0 && py < HEIGHT) << at << " is off the view at " << px
                                                                             << ", " << py;
                EXPECT_FALSE(rentest::near(shown.at(std::uint32_t(px), std::uint32_t(py)), 255, 0, 255))
                    << "the background shows through the step at " << at << " (pixel " << px << ", " << py << ")";
            }
        }
    EXPECT_GT(steps, 20) << "the level's seams have steps to look across";
}
} // namespace
