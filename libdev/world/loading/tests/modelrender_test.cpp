// The demo models drawn headless through the scene graph and read back: the crate, the composite
// goblin and the skinned goblin, copies of prototypes read from their description files.
#include "world/tests/scenefixture.hpp"

#include "maths/quaternion.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "world/entity.hpp"
#include "world/icomposite.hpp"
#include "world/loading/modelfilereader.hpp"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace
{
class DemoModelRenderTest : public w4dtest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        SysMetaFile::setUseMetaFile(false);
        W4dManager::instance().attributeMaskSet().define("fly", 0);
        // Full ambient light and no other: each side shows its diffuse colour.
        pScene_->ambientColour(RenColour(1, 1, 1));
    }
    void TearDown() override
    {
        pPrototype_.reset();
        // The mesh files' meshes hold buffers of the device: they go before it.
        RenMeshManager::clear();
        SceneTest::TearDown();
    }

    // A copy of the demo model under the root, turned to face the camera, its feet at height z.
    W4dEntity* place(const char* model, float distance, float z)
    {
        pPrototype_ = std::make_unique<W4dEntity>();
        W4dModelFileReader reader;
        // Read in the game root, where the textures that the meshes name by their paths lie.
        const std::filesystem::path folder = std::filesystem::current_path();
        std::filesystem::current_path(testsupport::demoDir());
        const std::string path = (testsupport::demoDir() / "models" / model).string();
        EXPECT_TRUE(reader.read(pPrototype_.get(), SysPathName(path), string()));
        std::filesystem::current_path(folder);
        const MexTransform3d facing(MexQuaternion(MexVec3(0, 0, 1), MexRadians(3.14159265f)),
                                    MexPoint3d(distance, 0, z));
        return new W4dEntity(*pPrototype_, pRoot_, facing);
    }

    // The pixel at height z on the line of sight along x at the given distance.
    static std::uint32_t pixelAt(const rentest::Frame& frame, float distance, float z)
    {
        // The camera's vertical field of view is 80 degrees.
        const float half = distance * std::tan(40.0f * 3.14159265f / 180.0f);
        const int y = int(std::lround((1.0f - z / half) * 0.5f * float(frame.height)));
        return frame.at(frame.width / 2, std::uint32_t(y));
    }

    std::unique_ptr<W4dEntity> pPrototype_;
};

::testing::AssertionResult shows(std::uint32_t pixel, float r, float g, float b)
{
    if (rentest::near(pixel, int(std::lround(r * 255)), int(std::lround(g * 255)), int(std::lround(b * 255))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel 0x" << std::hex << pixel << " expected (" << std::dec << r * 255
                                         << ", " << g * 255 << ", " << b * 255 << ")";
}

TEST_F(DemoModelRenderTest, TheCompositeGoblinShowsItsTunicAndHead)
{
    // The torso's centre (0.9 above the feet) in the line of sight.
    place("goblin.edf", 2.5f, -0.9f);
    const rentest::Frame frame = this->frame();
    // The tunic in race 1's texture: red, lighter and darker in squares.
    const std::uint32_t tunic = pixelAt(frame, 2.5f, 0.0f);
    const int r = int((tunic >> 16) & 0xff), g = int((tunic >> 8) & 0xff), b = int(tunic & 0xff);
    EXPECT_TRUE(r >= 150 && g <= 90 && b <= 90) << std::hex << "0x" << tunic;
    EXPECT_TRUE(shows(pixelAt(frame, 2.5f, 0.5f), 0.3f, 0.6f, 0.2f));
    // The right leg (on the screen's left) below the torso, the background beside the model.
    EXPECT_TRUE(shows(frame.at(0, 0), 0, 0, 0));
    EXPECT_GT(count(frame, 77, 153, 51), 20);
}

TEST_F(DemoModelRenderTest, TheSkinnedGoblinsSkinFollowsItsBones)
{
    // The torso skin's box centre, 0.6 above the feet, in the line of sight.
    W4dEntity* pGoblin = place("goblin_skin.edf", 2.5f, -0.6f);
    const rentest::Frame still = frame();
    EXPECT_TRUE(shows(pixelAt(still, 2.5f, 0.0f), 0.4f, 0.7f, 0.3f));
    const int skin = count(still, 102, 179, 77);
    EXPECT_GT(skin, 20);

    // Lifting the torso link half a unit lifts the skin that it drives with it.
    W4dEntity* pTorso = nullptr;
    ASSERT_TRUE(pGoblin->findLink("torso", &pTorso));
    MexTransform3d lifted = pTorso->localTransform();
    lifted.setPosition(MexPoint3d(lifted.position().x(), lifted.position().y(), lifted.position().z() + 0.5f));
    pTorso->localTransform(lifted);
    W4dManager::instance().setTime(1.0);
    const rentest::Frame moved = frame();
    EXPECT_TRUE(shows(pixelAt(moved, 2.5f, 0.5f), 0.4f, 0.7f, 0.3f));
    EXPECT_FALSE(shows(pixelAt(moved, 2.5f, -0.3f), 0.4f, 0.7f, 0.3f));
}

TEST_F(DemoModelRenderTest, TheCrateShowsItsStoneFace)
{
    place("box.edf", 3.0f, 0.0f);
    const rentest::Frame frame = this->frame();
    // Not the background: the stone texture (or its white material when the texture is missing).
    EXPECT_FALSE(shows(pixelAt(frame, 3.0f, 0.0f), 0, 0, 0));
    EXPECT_TRUE(shows(frame.at(0, 0), 0, 0, 0));
}
} // namespace
