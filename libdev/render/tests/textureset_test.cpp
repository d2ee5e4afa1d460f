// Texture sets, the set manager and the texture groups, on the demo's group file and folders.

#include "render/device.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturedirectorypreloader.hpp"
#include "render/texturegroups.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Follows texture groups from text to pinned textures. A tokeniser feeds RenTextureGroups::read(),
// defining a group creates a set in the set manager, and loading a set runs one directory
// preloader for each folder found. Locking only marks a set; releaseUnused() later turns the marks
// into pins and unpins, loading a locked set first if necessary. The tests share the set manager
// owned by the texture manager singleton, so the fixture deletes it after each test. The reporter
// records the progress messages and positions sent during loading.
class Reporter : public BaseProgressReporter
{
public:
    std::vector<float> positions;
    std::vector<std::pair<std::string, int>> messages;
    // The text is copied into a string, so it can still be read after the caller's buffer has
    // gone.
    void information(const char* pText, int level) override { messages.emplace_back(pText, level); }

protected:
    float doReport(float position) override
    {
        positions.push_back(position);
        return 0;
    }
    void doRefresh() override {}
};

// The tests use paths relative to the working folder, which SetUp() fills from the demo. The
// device is created last, and only then do the tests reach for the managers.
class RenTextureSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::gfx::Faults::instance().reset();
        SysMetaFile::setUseMetaFile(false);
        const fs::path demo = testsupport::demoDir();
        fs::create_directories("gui");
        // Without an overwrite option this throws when a file is already there, so the working
        // folder must not hold an earlier copy.
        fs::copy(demo / "gui", "gui", fs::copy_options::recursive);
        fs::create_directories("data");
        fs::copy_file(demo / "data" / "TextureGroups.dat", "data/TextureGroups.dat");
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    }
    void TearDown() override
    {
        // The sets go first, while the device their textures were made on still exists. It also
        // gives the next test an empty set manager, on which its set counts rely.
        RenTexManager::instance().deleteTextureSetManager();
        pDevice_.reset();
    }

    RenTextureSetManager& sets() { return RenTexManager::instance().textureSetManager(); }

    // The groups of a text, read as the game reads its group file.
    bool read(RenTextureGroups& groups, const std::string& text)
    {
        // The name groups.dat is only a label for the tokeniser; the lines come from the string
        // and no such file is written.
        std::istringstream in(text);
        UtlLineTokeniser tokeniser(in, SysPathName("groups.dat"));
        return groups.read(tokeniser);
    }

    // Returns the textures folder by folder, in the order the preloaders hold them, and the tests
    // index into that order. The pointers lead into the preloaders' own lists, so they must not be
    // used once the set is removed.
    static std::vector<const RenTexture*> texturesOf(const RenTextureSet& set)
    {
        std::vector<const RenTexture*> textures;
        set.forEachPreloader([&textures](const RenTextureDirectoryPreloader& preloader) {
            for (const RenTexture& texture : preloader.textures())
                textures.push_back(&texture);
        });
        return textures;
    }

    static ctl_vector<string> folders(std::initializer_list<const char*> names)
    {
        ctl_vector<string> result;
        for (const char* name : names)
            result.push_back(name);
        return result;
    }

    std::unique_ptr<RenDevice> pDevice_;
};
} // namespace

TEST_F(RenTextureSetTest, TheGroupFileDefinesAndLoadsSets)
{
    RenTextureGroups groups(sets());
    // The file was copied to "data" but is opened as "Data", so opening it must not depend on the
    // case of the folder name.
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(SysPathName("Data/TextureGroups.dat"));
    UtlLineTokeniser tokeniser(*pIn, SysPathName("Data/TextureGroups.dat"));
    ASSERT_TRUE(groups.read(tokeniser));
    EXPECT_EQ(groups.groupCount(), 7u);
    EXPECT_TRUE(groups.contains("Menu"));
    EXPECT_FALSE(groups.contains("menu"));
    // Reading a group file defines no sets yet: all 15 folders of the seven groups are still
    // waiting, and defineAll() brings the count to zero.
    EXPECT_EQ(groups.undefinedDirectoryCount(), 15u);

    Reporter reporter;
    setCurrentProgressReporter(&reporter);
    groups.defineAll();
    EXPECT_EQ(groups.undefinedDirectoryCount(), 0u);
    const RenTextureSet* pMenu = sets().set("Menu");
    const RenTextureSet* pInGame = sets().set("InGame");
    ASSERT_NE(pMenu, nullptr);
    ASSERT_NE(pInGame, nullptr);
    EXPECT_EQ(pInGame->entryPaths().size(), 2u);
    EXPECT_EQ(pMenu->fileCount(), 14u);
    std::uint32_t bytes = 0;
    for (const char* folder : {"gui/menu/Texture32", "gui/icons/Texture32", "gui/frontend/Texture32", "gui/options/Texture32"})
        for (const auto& file : fs::directory_iterator(folder))
            bytes += std::uint32_t(file.file_size());
    // The size of a set is the sum of its files' sizes on disk, and it is known before any texture
    // is loaded.
    EXPECT_EQ(sets().setSize("Menu"), bytes);
    EXPECT_FALSE(sets().isLoaded("Menu"));

    groups.loadAll();
    // The reporter is a local object that was registered by address, so it has to be withdrawn
    // before the test returns.
    clearCurrentProgressReporter();
    EXPECT_TRUE(sets().isLoaded("Menu"));
    EXPECT_TRUE(sets().isLoaded("InGame"));
    EXPECT_FALSE(sets().isLoadingSet());
    const std::vector<const RenTexture*> menu = texturesOf(*pMenu);
    ASSERT_EQ(menu.size(), 14u);
    for (const RenTexture* pTexture : menu)
        EXPECT_FALSE(pTexture->isNull()) << pTexture->fileName();
    // The icons are shared by both sets: one body per file name. InGame's own pictures (every
    // picture of its folder) come first.
    std::size_t own = 0;
    for (const auto& file : fs::directory_iterator("gui/ingame/Texture32"))
        own += file.path().extension() == ".tga";
    const std::vector<const RenTexture*> inGame = texturesOf(*pInGame);
    ASSERT_EQ(inGame.size(), own + 2);
    // Menu's first folder holds three textures, so index 3 is its first icon. InGame lists its own
    // pictures first, so its first icon is at index "own". Equal ids show that both sets use the
    // same body.
    EXPECT_EQ(inGame[own]->id(), menu[3]->id());

    // Groups load in name order: the campaign screens' one folder, InGame's two folders, the
    // loading screens' one, then Menu's four,
    // the quick battle's one, the GUI's permanent four (the models folder, its fifth, is not
    // copied here), then the portmanteau's one; the two atlas
    // layouts of InGame's first and the portmanteau's are tokenised as they load (two messages more
    // each).
    ASSERT_EQ(reporter.messages.size(), 20u);
    // Eight messages come before Menu's first folder: one for the campaign folder, two for
    // InGame's folders, four for its two atlas layouts and one for the loading screens. The total
    // of 20 is 14 folders plus two messages for each of three layouts.
    EXPECT_EQ(reporter.messages[8].first, "Finished preloading 3 textures from " +
                                              std::string(pMenu->entryPaths()[0].c_str()));
    EXPECT_EQ(reporter.messages[8].second, 4);
    ASSERT_FALSE(reporter.positions.empty());
    EXPECT_FLOAT_EQ(reporter.positions.back(), 1.0f);
}

TEST_F(RenTextureSetTest, MalformedGroupFilesStopAtTheFault)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<const char*> groups;
    };
    // Extra words after a group name or a folder are ignored, and the keyword may be lower case. A
    // missing brace, a repeated name, a stray line, a missing name or the end of the text inside a
    // group makes read() fail. Groups completed before the fault are kept; the unfinished one is
    // not.
    const std::vector<Case> cases = {
        {"group Small extra tokens\n{\n}\n", true, {"Small"}},
        {"Group A\n{\ngui/menu more\n}\nGroup Menu\ngui/menu\n", false, {"A"}},
        {"Group A\n{\n}\nGroup A\n{\n}\n", false, {"A"}},
        {"Group A\n{\ngui/menu\n", false, {}},
        {"Group A\n{\n}\nFolders\n", false, {"A"}},
        {"Group\n{\n}\n", false, {}},
    };
    for (const Case& c : cases)
    {
        RenTextureGroups groups(sets());
        EXPECT_EQ(read(groups, c.text), c.ok) << c.text;
        EXPECT_EQ(groups.groupCount(), c.groups.size()) << c.text;
        for (const char* name : c.groups)
            EXPECT_TRUE(groups.contains(name)) << c.text;
    }
}

TEST_F(RenTextureSetTest, LocksCountAndPinningFollowsThem)
{
    RenTextureGroups groups(sets());
    ASSERT_TRUE(read(groups, "Group Menu\n{\ngui/menu\n}\n"));
    groups.defineGroup("Menu");
    groups.lockGroup("Menu");
    groups.lockGroup("Menu");
    groups.unlockGroup("Menu");
    // Two locks less one unlock leave a count of 1, so the set is still locked.
    EXPECT_TRUE(sets().set("Menu")->isLocked());
    EXPECT_EQ(groups.lockCount("Menu"), 1);

    // Never loaded: pinning loads it, under the loading flag, so its files come in.
    BaseUserError::instance().resetCounts();
    EXPECT_TRUE(sets().releaseUnused());
    const RenTextureSet& menu = *sets().set("Menu");
    EXPECT_TRUE(menu.isPinned());
    EXPECT_EQ(sets().pinnedCount(), 1u);
    const std::vector<const RenTexture*> textures = texturesOf(menu);
    ASSERT_EQ(textures.size(), 3u);
    for (const RenTexture* pTexture : textures)
    {
        ASSERT_FALSE(pTexture->isNull());
        EXPECT_EQ(pTexture->body().texture()->getPriority(), 999u);
    }
    EXPECT_EQ(BaseUserError::instance().totalErrorCount(), 0u);

    // The last unlock takes the count to zero, but the pins stay until releaseUnused() runs.
    groups.unlockGroup("Menu");
    EXPECT_FALSE(menu.isLocked());
    EXPECT_TRUE(sets().releaseUnused());
    EXPECT_FALSE(menu.isPinned());
    EXPECT_EQ(sets().pinnedCount(), 0u);
    // Unpinning only lowers the priority. The textures stay loaded, so the pointers collected
    // earlier still work.
    for (const RenTexture* pTexture : textures)
        EXPECT_EQ(pTexture->body().texture()->getPriority(), 0u);
}

TEST_F(RenTextureSetTest, RemovingASetKeepsTheOthersPinned)
{
    sets().defineSet("First", folders({"gui/icons"}));
    sets().defineSet("Second", folders({"gui/menu"}));
    sets().setLocked("Second", true);
    ASSERT_TRUE(sets().releaseUnused());
    const RenTextureSet& second = *sets().set("Second");
    // A copy of the handle, not a pointer into the set: it keeps the body alive so that its
    // priority can be read after "Second" has been removed.
    const RenTexture backdrop = *texturesOf(second)[0];
    ASSERT_EQ(backdrop.body().texture()->getPriority(), 999u);

    // The set before the pinned one goes: the pinned one is still the one unpinned later.
    sets().removeSet("First");
    EXPECT_FALSE(sets().isDefined("First"));
    sets().setLocked("Second", false);
    EXPECT_TRUE(sets().releaseUnused());
    EXPECT_FALSE(second.isPinned());
    EXPECT_EQ(backdrop.body().texture()->getPriority(), 0u);

    // Removing a pinned set unpins it.
    sets().setLocked("Second", true);
    sets().releaseUnused();
    sets().removeSet("Second");
    EXPECT_EQ(sets().pinnedCount(), 0u);
    EXPECT_EQ(backdrop.body().texture()->getPriority(), 0u);
}

TEST_F(RenTextureSetTest, DuplicateAndEmptySets)
{
    sets().defineSet("Twice", folders({"gui/menu"}));
    // Defining a name again adds a second set instead of replacing the first. Lookups find the
    // earlier one, with the 3 files of gui/menu, and removeSet() takes away only that one, which
    // uncovers the later one with the 2 icons.
    sets().defineSet("Twice", folders({"gui/icons"}));
    EXPECT_EQ(sets().setCount(), 2u);
    EXPECT_EQ(sets().set("Twice")->fileCount(), 3u);
    sets().removeSet("Twice");
    ASSERT_TRUE(sets().isDefined("Twice"));
    EXPECT_EQ(sets().set("Twice")->fileCount(), 2u);

    // No Texture32 folder anywhere (an image beside the folder is never part of a set): an empty
    // set that loads at once.
    fs::create_directories("gui/bare");
    fs::copy_file("gui/ingame/overlay.tga", "gui/bare/overlay.tga");
    sets().defineSet("Empty", folders({"gui/bare", "gui/nowhere"}));
    EXPECT_EQ(sets().set("Empty")->entryPaths().size(), 0u);
    // Loading succeeds with nothing to load, unlike an undefined name, which returns false below.
    EXPECT_TRUE(sets().loadSet("Empty"));
    EXPECT_TRUE(sets().isLoaded("Empty"));
    EXPECT_EQ(sets().setSize("Empty"), 0u);

    // Names not defined do nothing.
    EXPECT_FALSE(sets().loadSet("None"));
    EXPECT_FALSE(sets().isLoaded("None"));
    sets().setLocked("None", true);
    sets().removeSet("None");
}

TEST_F(RenTextureSetTest, PreloaderLoadsTheFolderOnce)
{
    fs::create_directories("pre/sub");
    // The upper-case suffix shows that files are matched whatever the case of their extension.
    fs::copy_file("gui/icons/Texture32/spellbook.tga", "pre/Book.TGA");
    fs::copy_file("gui/icons/Texture32/mana_a1.tga", "pre/mana_a1.tga");
    fs::copy_file("gui/menu/Texture32/button.tga", "pre/sub/button.tga");
    testsupport::writeFile("pre/broken.tga", "no image");
    testsupport::writeFile("pre/notes.txt", "not a texture");

    // Constructing the handle only lists the folder. File and byte counts are ready at once, while
    // the texture list stays empty until preload().
    RenTextureDirectoryPreloaderHandle handle(SysPathName("pre"));
    const RenTextureDirectoryPreloader& preloader = handle.preloader();
    EXPECT_EQ(preloader.fileCount(), 3u);
    // The 8 is the length of "no image": a broken file counts towards files and bytes, because
    // nothing has been decoded yet. The text file and the picture in the subfolder are left out.
    EXPECT_EQ(preloader.byteCount(), fs::file_size("pre/Book.TGA") + fs::file_size("pre/mana_a1.tga") + 8);
    EXPECT_TRUE(preloader.textures().empty());
    handle.preload();
    // The second call adds nothing; loading again would have made the list longer than 3.
    handle.preload();
    ASSERT_EQ(preloader.textures().size(), 3u);
    EXPECT_TRUE(preloader.isDone());
    // Name order: Book, broken (no texture), mana.
    EXPECT_FALSE(preloader.textures()[0].isNull());
    // A file that fails to load keeps its place as a null texture, so positions in the list still
    // match the files in name order.
    EXPECT_TRUE(preloader.textures()[1].isNull());
    EXPECT_TRUE(preloader.textures()[2].hasAlpha());
}
