/*
 * Fills the working folder with the demo's data tree and the planet and model files its realm
 * names, and supplies campaign texts to read. SetUp runs before each test and overwrites what an
 * earlier one left, so a test may change its copies. The text builders nest: realmsText goes
 * around what greenvaleText returns.
 */
#include "game/logic/campaign/tests/campaignfixture.hpp"

#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"

#include <filesystem>

namespace camptest
{
void CampaignTest::SetUp()
{
    namespace fs = std::filesystem;
    SysMetaFile::setUseMetaFile(false);
    const fs::path demo = testsupport::demoDir();
    fs::copy(demo / "data", "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // This also makes the models folder that the next copy needs, as copy_file creates no folders.
    fs::create_directories("models/planets/greenvale");
    fs::copy_file(demo / "models/greenvale.mesh_set_low.bin", "models/greenvale.mesh_set_low.bin",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "models/planets/greenvale/greenvale.psf", "models/planets/greenvale/greenvale.psf",
                  fs::copy_options::overwrite_existing);
    // The demo campaign's realm names its realm map's planet and model set.
    fs::create_directories("models/planets/greenvale_map");
    fs::create_directories("models/realms");
    fs::copy_file(demo / "models/planets/greenvale_map/greenvale_map.psf", "models/planets/greenvale_map/greenvale_map.psf",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(demo / "models/realms/greenvale_map.mesh_set_low.bin", "models/realms/greenvale_map.mesh_set_low.bin",
                  fs::copy_options::overwrite_existing);
}

std::string CampaignTest::demoCampaignText()
{
    return testsupport::readFile(testsupport::demoDir() / "data/campaign.dat");
}

std::string CampaignTest::realmsText(const std::string& realms)
{
    return "realms\n{\n" + realms + "}\n";
}

// The children must end with a newline, or the closing brace would join their last line; an empty
// text is fine.
std::string CampaignTest::greenvaleText(const std::string& children)
{
    return "realm greenvale\n{\n"
           "display_string_id IDS_REALM_GREENVALE\n"
           "models_bin_file models/greenvale.lod\n"
           "planet_psf_file models/planets/greenvale/greenvale.psf\n" +
           children + "}\n";
}
} // namespace camptest
