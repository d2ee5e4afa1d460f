// Every registered renderer class, written behind its base-class pointer, reads back as its
// own class once the classes are registered, and not before.

#include "render/boundingvolume.hpp"
#include "render/impl/ilight.hpp"
#include "render/light.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtsingletex.hpp"
#include "render/persistentclasses.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/texmanager.hpp"
#include "render/ttfpolygon.hpp"
#include "render/uvtranslation.hpp"
#include "render/uvunitytransform.hpp"
#include "render/vertexdata.hpp"

#include "render/tests/demotextures.hpp"
#include "render/tests/geometryfixture.hpp"

#include "maths/vec2.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One object of a class behind its base pointer: how to write it, and how to read it back and
// tell the class read.
struct Sample
{
    // Only the pointer is kept, so the name has to outlive the sample; the string literals in
    // samples() do.
    const char* className;
    std::function<void(PerOstream&)> write;
    std::function<std::string(PerIstream&)> read;
};

// Works for classes held by a plain base pointer. The object is made when write runs, not when the
// sample is built, so a list of samples can be built just to read with.
template <class Base>
Sample behind(const char* className, std::function<Base*()> make)
{
    return {className,
            [make](PerOstream& out) {
                const std::unique_ptr<Base> pObject(make());
                // The cast makes the stream see a pointer to Base, so the concrete class has to
                // come from the stream's record and not from the static type.
                out << static_cast<const Base*>(pObject.get());
            },
            [](PerIstream& in) {
                // Starts null, so a read that stores nothing ends as the empty string rather than
                // as a stray pointer.
                Base* pObject = nullptr;
                in >> pObject;
                // Takes ownership before the checks, so an object that did arrive is deleted even
                // when the stream has failed. Both lambdas delete through Base.
                const std::unique_ptr<Base> owned(pObject);
                // The empty string stands for every kind of failure, which keeps it apart from any
                // expected class name.
                return pObject && !in.failed() ? std::string(pObject->perMostDerivedClassName()) : std::string();
            }};
}

// The counterpart of behind() for vertex data, which is written and read through its counted
// pointer, so no unique_ptr may own the object as well.
template <class Data>
Sample vertexData(const char* className, RenIDevice& device)
{
    // The device is captured by reference and used only when write runs, so it has to outlive the
    // sample. The temporary counted pointer holds the new data until the output expression ends.
    return {className,
            [&device](PerOstream& out) { out << RenIVertexDataPtr(new Data(&device, 4, 2)); },
            [](PerIstream& in) {
                RenIVertexDataPtr pointer;
                in >> pointer;
                return pointer.isSet() && !in.failed() ? std::string(pointer->perMostDerivedClassName())
                                                       : std::string();
            }};
}

class RenPersistentClassesTest : public RenGeometryTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first; the texture search is set up afterwards for the samples
        // that load the demo's files.
        RenGeometryTest::SetUp();
        rentest::searchDemoTextures();
    }

    // The demo's multi-texture file gives a technique of stages.
    static RenMultiTexture* technique()
    {
        const SysPathName file((testsupport::demoDir() / "models" / "textures" / "stone.mtd").string());
        const RenMultiTexture::Ptr chosen = RenMultiTexture::fromFile(file, RenDevice::current());
        // Returns a copy because behind() deletes what it is given, while the loaded technique
        // belongs to its counted pointer. The cast to a reference throws std::bad_cast if the file
        // yields another kind of technique.
        return new RenMTGeneric(dynamic_cast<const RenMTGeneric&>(*chosen));
    }

    // In the order of registration.
    std::vector<Sample> samples()
    {
        // The file holds the objects back to back in this order, and the reader walks the same
        // list, so writer and reader must agree on it. The first entry also serves alone as the
        // check before registration. A class added here is covered by both passes.
        return {
            behind<RenUVTransform>("RenUVUnityTransform", [] { return new RenUVUnityTransform; }),
            behind<RenUVTransform>("RenUVTranslation", [] { return new RenUVTranslation(MexVec2(0.25f, 0.5f)); }),
            behind<RenTTFPolygon>("RenTTFRectangle", [] { return new RenTTFRectangle; }),
            behind<RenBoundingVolume>("RenBasicBoundingVolume", [] { return new RenBasicBoundingVolume; }),
            behind<RenBoundingVolume>("RenFlexiBoundingVolume", [] { return new RenFlexiBoundingVolume(true); }),
            behind<RenLight>("RenDirectionalLight", [] { return new RenDirectionalLight; }),
            behind<RenLight>("RenPointLight", [] { return new RenPointLight(20); }),
            behind<RenILight>("RenIDirectionalLight", [] { return new RenIDirectionalLight; }),
            behind<RenILight>("RenIPointLight", [] { return new RenIPointLight(20); }),
            behind<RenMeshInstance>("RenFixedMeshInstance",
                                    [] {
                                        CtlCountedPtr<RenMesh> mesh;
                                        RenMesh::create(mesh);
                                        return new RenFixedMeshInstance(mesh);
                                    }),
            behind<RenMeshInstance>("RenSkinnedMeshInstance", [] { return new RenSkinnedMeshInstance; }),
            behind<RenMultiTexture>("RenMTGeneric", technique),
            behind<RenMultiTexture>("RenMTSingleTex",
                                    [] { return new RenMTSingleTex(RenTexManager::instance().createTexture("stone.tga")); }),
            vertexData<RenIBasicVertexData>("RenIVertexDataTRenIBasicVertex", idevice()),
            vertexData<RenIColouredVertexData>("RenIVertexDataTRenIColouredVertex", idevice()),
            vertexData<RenITLVertexData>("RenIVertexDataTRenITLVertex", idevice()),
            vertexData<RenIBlend1VertexData>("RenIVertexDataTRenIBlend1Vertex", idevice()),
            vertexData<RenIBlend2VertexData>("RenIVertexDataTRenIBlend2Vertex", idevice()),
            vertexData<RenIBlend4VertexData>("RenIVertexDataTRenIBlend4Vertex", idevice()),
        };
    }
};
} // namespace

TEST_F(RenPersistentClassesTest, ACachedFileReadsBackOnlyAfterRegistration)
{
    // A process that registered the classes writes the file; this one has not registered yet.
    const std::string path = (std::filesystem::current_path() / "cached.bin").string();
    // Hands the file's path to the child process through the environment.
    setenv("VL2_CACHED_SAMPLE", path.c_str(), 1);
    // In this style the child starts the test program anew and runs this test from its beginning
    // to the statement below, instead of going on from a fork of the present state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Registration inside the statement happens in the child alone, so this process stays
    // unregistered. The output stream's scope ends before the file is closed, and the close comes
    // before the check so that a failed flush counts as well. Exit code 3 means a good file and 4
    // a failed one; any other ending fails the expectation too.
    EXPECT_EXIT(
        {
            renRegisterPersistentClasses();
            std::ofstream file(std::getenv("VL2_CACHED_SAMPLE"), std::ios::binary);
            {
                PerOstream out(file);
                for (const Sample& sample : samples())
                    sample.write(out);
            }
            file.close();
            std::exit(file.fail() ? 4 : 3);
        },
        testing::ExitedWithCode(3), "");

    {
        // This stream is expected to fail, so it gets a scope of its own and the full pass below
        // opens the file again from the start.
        std::ifstream file(path, std::ios::binary);
        PerIstream in(file);
        // Has to run before the registration below, since the first class must still be unknown to
        // this process.
        EXPECT_EQ(samples()[0].read(in), "");
        EXPECT_NE(std::string(in.errorText()).find("is not registered"), std::string::npos) << in.errorText();
    }

    renRegisterPersistentClasses();
    std::ifstream file(path, std::ios::binary);
    PerIstream in(file);
    // One stream serves all samples: each read starts where the one before it stopped, so a class
    // that reads too much or too little upsets those after it.
    for (const Sample& sample : samples())
        EXPECT_EQ(sample.read(in), sample.className);
    // Catches a failure left on the stream and prints its text, which the empty names from the
    // loop don't carry.
    EXPECT_FALSE(in.failed()) << in.errorText();
}
