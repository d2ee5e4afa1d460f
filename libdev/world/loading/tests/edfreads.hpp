#pragma once
// Reads of entity description files in the test's work folder, with the crate's mesh beside
// them: a fresh entity per read, the reported text kept.

#include "render/tests/meshfixture.hpp"

#include "base/progressreporter.hpp"

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "world/entity.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/manager.hpp"
#include "world/meshobject.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace w4dloadingtest
{
// The information texts of a read, one a line.
class InformationLog : public BaseProgressReporter
{
public:
    void information(const char* pText, int) override { text += pText; }
    std::string text;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};

// The reads of one test: the demo's mesh and skin files in the work folder (and the goblin's
// torso alone as "torso.tqm"), a fresh entity per read.
struct EdfReads
{
    void setUpFiles()
    {
        SysMetaFile::setUseMetaFile(false);
        W4dManager::instance().attributeMaskSet().define("fly", 0);
        for (const char* name : {"cube.tqm", "goblin.tqm", "goblin_burn.tqm", "goblin_skin.txt", "shadow.tqm"})
            std::filesystem::copy_file(testsupport::demoDir() / "models" / name, testsupport::workDir() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ifstream goblin(testsupport::workDir() / "goblin.tqm");
        std::string line;
        std::string torso;
        while (std::getline(goblin, line) && line.rfind("mesh \"head\"", 0) != 0)
            torso += line + "\n";
        testsupport::writeFile(testsupport::workDir() / "torso.tqm", torso);
    }

    // Reads the text as "test.edf" in the work folder; the reported text lands in `error`.
    bool read(const std::string& text, const std::string& set = "")
    {
        testsupport::writeFile(testsupport::workDir() / "test.edf", text);
        return readFile(SysPathName("test.edf"), set);
    }

    bool readFile(const SysPathName& path, const std::string& set = "")
    {
        // A fresh entity for every read, as the repository gives the reader.
        pEntity = std::make_unique<W4dEntity>();
        W4dModelFileReader reader;
        BaseProgressReporter* pOld = hasErrorReporter() ? &errorReporter() : nullptr;
        InformationLog log;
        setErrorReporter(&log);
        ::testing::internal::CaptureStderr();
        const bool ok = reader.read(pEntity.get(), path, string(set));
        error = ::testing::internal::GetCapturedStderr();
        information = log.text;
        if (pOld)
            setErrorReporter(pOld);
        else
            clearErrorReporter();
        hasSets = reader.hasResolutionSets();
        return ok;
    }

    const W4dMeshObject* meshObject() const { return dynamic_cast<const W4dMeshObject*>(entity().physicalObject()); }
    W4dEntity& entity() const { return *pEntity; }

    std::unique_ptr<W4dEntity> pEntity;
    std::string error;
    std::string information;
    bool hasSets = false;
};

class ModelFileTest : public ::testing::Test, protected EdfReads
{
protected:
    void SetUp() override { setUpFiles(); }
};

// With the headless device, so that meshes have their vertices and bounds.
class ModelFileDeviceTest : public RenMeshFixture, protected EdfReads
{
protected:
    void SetUp() override
    {
        RenMeshFixture::SetUp();
        setUpFiles();
    }
    void TearDown() override
    {
        pEntity.reset();
        // The mesh files' meshes hold buffers of the device: they go before it.
        RenMeshManager::clear();
        RenMeshFixture::TearDown();
    }
};

} // namespace w4dloadingtest
