// The dialog files: the demo's two files and small files of the test's own, read into a repository
// of the test's own (the process-wide one only grows).

#include "game/screens/core/dialogcheck.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/impl/dialogdatarepositoryimpl.hpp"

#include "base/usererror.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/radians.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Checks how the text of dialog files turns into dialogs, items and prototypes. The fixture's
// tests load files into a repository of their own and then look the results up by name through
// dialog and item. Loads add up within a test, so their order decides which definition of a name
// counts. Lookups of unknown names give defaults instead of failing, so tests that care about
// existence ask hasDialog or hasItem. DialogFileCheck does without the fixture: it reads the two
// demo files into separate repositories and changes the working directory while it does so.
class DialogFiles : public ::testing::Test
{
protected:
    // The setter is static, so the choice holds beyond this object; DialogFileCheck has no fixture
    // and makes it again itself.
    void SetUp() override { SysMetaFile::setUseMetaFile(false); }

    // Writes the text as a dialog file of the test's folder and reads it.
    bool load(const std::string& text, const std::string& name = "dialogs.dat")
    {
        // The default name serves a test's first file of its own. A second one in the same test
        // takes another name, as lit.dat does, so that both stay on disk.
        testsupport::writeFile(name, text);
        return repository_.load(SysPathName(name));
    }
    bool loadDemo(const char* name)
    {
        // Takes the bare file name and adds the data folder, whereas DialogFileCheck works inside
        // the demo folder with names that begin with data/.
        return repository_.load(SysPathName((testsupport::demoDir() / "data" / name).string()));
    }
    // The reference points into repository_ and is good for the length of the test. An unknown
    // name gives a dialog of defaults and a warning, not a failure.
    const VLGuiDialogData& dialog(const char* name) const { return repository_.dialogData(name); }
    // Two lookups in a row, neither of which fails on an unknown name: a mistyped tag shows as
    // default values, so check hasItem when an expected value happens to equal a default.
    const VLGuiDialogItemData& item(const char* dialogName, const char* tag) const
    {
        return repository_.dialogData(dialogName).itemData(tag);
    }

    // GoogleTest makes a new fixture object for every test, so this starts empty. Shared between
    // tests, it would let the first definition of a name such as "d" hide the later ones.
    VLGuiDialogDataRepository repository_;
};

// Copies a property's values into standard strings so that a whole list can be compared in one
// expectation: the line "sizes 1 2 3" gives {"1", "2", "3"}.
std::vector<std::string> valuesOf(const VLGuiDialogItemData& item, const char* name)
{
    std::vector<std::string> values;
    for (const string& value : item.property(name))
        values.emplace_back(value.c_str());
    return values;
}

// Writes the two corners, not corner and size, so one comparison covers all four edges and a
// failure shows the whole box.
std::string boxText(const MexAlignedBox2d& box)
{
    std::ostringstream text;
    text << "(" << box.xMin() << ", " << box.yMin() << ") to (" << box.xMax() << ", " << box.yMax() << ")";
    return text.str();
}
} // namespace

TEST_F(DialogFiles, TheDemoFilesDefineTheirDialogsFoundInAnyCase)
{
    // Both files go into one repository, so the lookups below do not tell which file a dialog came
    // from; DialogFileCheck reads them separately for that.
    ASSERT_TRUE(loadDemo("Preload_Dialog.dat"));
    ASSERT_TRUE(loadDemo("Dialog.dat"));
    // The first three names are one dialog in three spellings, which tests the lookup's
    // indifference to case.
    for (const char* name : {"Preload_Screen", "PRELOAD_SCREEN", "preload_screen", "Big_Message_Popup",
                             "Big_Message_Popup_Yes_Or_No", "Big_Message_Only_Popup", "Widget_Test"})
        EXPECT_TRUE(repository_.hasDialog(name)) << name;
    for (const char* tag : {"Background", "Back_Art", "Progress_Bar", "Cursor"})
        EXPECT_TRUE(dialog("preload_screen").hasItem(tag)) << tag;
    EXPECT_DOUBLE_EQ(dialog("big_message_only_popup").timeout(), 3.0);
    EXPECT_FALSE(dialog("big_message_only_popup").hasItem("OK_Button"));
    EXPECT_TRUE(dialog("big_message_popup").hasItem("ok_button"));
    EXPECT_EQ(boxText(dialog("widget_test").viewportRect()), "(0, 0) to (640, 480)");
    // The board prototype's text depth, asked for as the widgets write it.
    EXPECT_EQ(valuesOf(repository_.impl().prototypeItem("board"), "Text_Relative_Depth").size(), 1u);
}

// The start-up's check finds in each demo file the dialogs it looks for there, and the demo holds no
// other dialog than the tests' own; each file alone gives its pointers their model.
TEST(DialogFileCheck, EachDemoFileHoldsTheDialogsTheStartUpLooksForAndItsOwnPointers)
{
    SysMetaFile::setUseMetaFile(false);
    // The file names are relative to the demo folder and resolve only after the change of
    // directory below.
    const struct
    {
        const char* file;
        std::span<const std::string_view> names;
    } files[] = {{"data/Preload_Dialog.dat", vlGuiPreloadDialogNames()}, {"data/Dialog.dat", vlGuiScreenDialogNames()}};
    // Included files are found from the game root, as the game reads them.
    const std::filesystem::path work = std::filesystem::current_path();
    // The working directory belongs to the whole process. Until it is put back the checks are
    // EXPECTs: a failed ASSERT would return from here and leave the later tests in the demo
    // folder.
    std::filesystem::current_path(testsupport::demoDir());
    for (const auto& f : files)
    {
        // A new repository for each file, so that a prototype or dialog from one cannot make up
        // for its lack in the other.
        VLGuiDialogDataRepository alone;
        EXPECT_TRUE(alone.load(SysPathName(f.file))) << f.file;
        EXPECT_TRUE(vlGuiCheckDialogs(alone, f.names, f.file)) << f.file;
        std::vector<std::string> listed, defined;
        // The listed names are turned into keys first, because the comparison of the two lists is
        // exact about case, unlike a lookup in the repository.
        for (const std::string_view name : f.names)
            listed.push_back(vlGuiDialogKey(name).c_str());
        // Leaves out the tests' own dialogs, such as widget_test. The suffix is compared exactly,
        // which works because the names come back in lower case.
        for (const string& name : alone.dialogNames())
            if (!std::string_view(name.view()).ends_with("_test"))
                defined.emplace_back(name.c_str());
        // Sorted on both sides, so the order in the file does not matter, while a missing name and
        // an extra one both fail.
        std::sort(listed.begin(), listed.end());
        std::sort(defined.begin(), defined.end());
        EXPECT_EQ(defined, listed) << f.file;
        // The battle's pointers are models of the cursor manager's own.
        for (const string& name : alone.dialogNames())
        {
            const VLGuiDialogData& dialog = alone.dialogData(name.view());
            // A dialog may do without a pointer. Asking hasItem first also avoids the warning that
            // itemData gives for a missing item.
            if (dialog.hasItem("Cursor") && name != "ingame_gui_overlay")
            {
                EXPECT_EQ(std::string(dialog.itemData("Cursor").model().c_str()), "cursor")
                    << f.file << " " << name.c_str();
            }
        }
    }

    // Back before bare.dat is written and read by its relative name.
    std::filesystem::current_path(work);

    // A dialog without items counts as missing.
    VLGuiDialogDataRepository bare;
    testsupport::writeFile("bare.dat", "dialog Main_Menu\n{\n    camera_depth -2\n}\n");
    ASSERT_TRUE(bare.load(SysPathName("bare.dat")));
    // The dialog itself is known, so the check's refusal below comes from its lack of items and
    // not from an unknown name.
    ASSERT_TRUE(bare.hasDialog("Main_Menu"));
    const std::string_view mainMenu[] = {"Main_Menu"};
    EXPECT_FALSE(vlGuiCheckDialogs(bare, mainMenu, "bare.dat"));
}

TEST_F(DialogFiles, DialogValuesAndTheirDefaults)
{
    // Three dialogs: one that sets nothing, one that sets every value asked for below, and one
    // whose lines are faulty.
    ASSERT_TRUE(load("dialog plain\n{\n}\n"
                     "dialog set\n{\n"
                     "viewport_rect 10 20 100 50\n"
                     "camera_depth -2.5\ncamera_hither_clip 0.5\ncamera_yon_clip 20\ntimeout 3\n"
                     "texture_group b\ntexture_group a\nmodel_file models/one.lod\nmodel_file models/two.lod\n"
                     "environment_file first.env\nenvironment_file present.env\n"
                     "}\n"
                     "dialog odd\n{\n"
                     "camera_depth many\nviewport_rect 1 2 3\ntimeout\nunknown_keyword 4\n"
                     "}\n"));
    // Written after the load, yet hasEnvironmentFile is expected to be true: the disk is looked at
    // when the question is asked, not while the dialog is read.
    testsupport::writeFile("present.env", "");

    const VLGuiDialogData& plain = dialog("plain");
    EXPECT_EQ(boxText(plain.viewportRect()), "(0, 0) to (640, 480)");
    EXPECT_FLOAT_EQ(plain.cameraDepth(), -1.0f);
    EXPECT_FLOAT_EQ(plain.cameraHitherClip(), 0.25f);
    EXPECT_FLOAT_EQ(plain.cameraYonClip(), 12.0f);
    EXPECT_DOUBLE_EQ(plain.timeout(), 31557600.0);
    EXPECT_TRUE(plain.textureGroups().empty());
    EXPECT_FALSE(plain.hasEnvironmentFile());

    const VLGuiDialogData& set = dialog("set");
    // The line gives a corner and a size, the box two corners: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(boxText(set.viewportRect()), "(10, 20) to (110, 70)");
    EXPECT_FLOAT_EQ(set.cameraDepth(), -2.5f);
    EXPECT_FLOAT_EQ(set.cameraHitherClip(), 0.5f);
    EXPECT_FLOAT_EQ(set.cameraYonClip(), 20.0f);
    EXPECT_DOUBLE_EQ(set.timeout(), 3.0);
    // Repeated lines add up, in the order of the file and unsorted. The size is an ASSERT because
    // the indexing below needs both entries.
    ASSERT_EQ(set.textureGroups().size(), 2u);
    EXPECT_EQ(set.textureGroups()[0], "b");
    EXPECT_EQ(set.textureGroups()[1], "a");
    ASSERT_EQ(set.modelFiles().size(), 2u);
    EXPECT_EQ(set.modelFiles()[1], SysPathName("models/two.lod"));
    // A repeated environment_file replaces the one before, unlike texture_group and model_file,
    // which collect.
    EXPECT_EQ(set.environmentFile(), SysPathName("present.env"));
    EXPECT_TRUE(set.hasEnvironmentFile());

    // A word reads as 0; lines with too few values and unknown keywords change nothing.
    const VLGuiDialogData& odd = dialog("odd");
    // 0 and not the default -1: the line counts as setting the value even though its word is no
    // number.
    EXPECT_FLOAT_EQ(odd.cameraDepth(), 0.0f);
    EXPECT_EQ(boxText(odd.viewportRect()), "(0, 0) to (640, 480)");
    EXPECT_DOUBLE_EQ(odd.timeout(), 31557600.0);

    // Named but missing on disk.
    ASSERT_TRUE(load("dialog lit\n{\nenvironment_file missing.env\n}\n", "lit.dat"));
    EXPECT_EQ(dialog("lit").environmentFile(), SysPathName("missing.env"));
    EXPECT_FALSE(dialog("lit").hasEnvironmentFile());
}

TEST_F(DialogFiles, TheFirstDefinitionOfANameWinsAcrossFiles)
{
    ASSERT_TRUE(loadDemo("Preload_Dialog.dat"));
    // Taken before the second load, which would change it to 1 + 3 = 4 if its definition won.
    const float width = dialog("preload_screen").viewportRect().xMax();
    ASSERT_TRUE(load("prototype_item cursor\n{\nmodel other\n}\n"
                     "dialog PRELOAD_SCREEN\n{\nviewport_rect 1 2 3 4\nitem extra\n}\n"));
    EXPECT_FLOAT_EQ(dialog("preload_screen").viewportRect().xMax(), width);
    // The later definition is dropped whole; its items are not merged into the first one either.
    EXPECT_FALSE(dialog("preload_screen").hasItem("extra"));
    // Prototypes follow the same rule as dialogs.
    EXPECT_NE(repository_.impl().prototypeItem("cursor").model(), "other");
}

TEST_F(DialogFiles, LinesThatDefineNoDialog)
{
    // The load succeeds in spite of these lines: faulty text costs the dialogs concerned, not the
    // file.
    ASSERT_TRUE(load("dialog\n{\n}\n"
                     // Not followed by "{": the second dialog line is taken and lost with it.
                     "dialog first\ndialog second\n{\n}\n"
                     "dialog kept\n{\nitem a\n}\n"
                     "some other line\n"
                     // Cut off by the end of the file.
                     "dialog cut\n{\nitem a\n{\n}\n"));
    EXPECT_FALSE(repository_.hasDialog("first"));
    EXPECT_FALSE(repository_.hasDialog("second"));
    // The one closing brace after the inner block ends the item, so the dialog's own block is
    // still open at the end of the file and nothing is stored.
    EXPECT_FALSE(repository_.hasDialog("cut"));
    EXPECT_TRUE(repository_.hasDialog("kept"));
    // Counting the names also shows that the dialog line without a name left no entry.
    EXPECT_EQ(repository_.dialogNames().size(), 1u);
    // A file that cannot be found does make load return false.
    EXPECT_FALSE(repository_.load(SysPathName("missing.dat")));
}

TEST_F(DialogFiles, ItemLines)
{
    ASSERT_TRUE(load("prototype_item early\n{\nposition 5 6\nscale 2 2 2\n}\n"
                     "dialog d\n{\n"
                     "item copied : early\n"
                     "item late : later\n"
                     "item bare\n"
                     "item next\n{\ndepth 4\n}\n"
                     "item no_colon early\n"
                     // A tag the dialog has: the first definition stays and the block is read past,
                     // never as the dialog's own lines.
                     "item next\n{\ndepth 9\nviewport_rect 1 1 1 1\n}\n"
                     "item\n"
                     "timeout 7\n"
                     "}\n"
                     "prototype_item later\n{\nposition 1 1\n}\n"));
    const VLGuiDialogData& d = dialog("d");
    EXPECT_FLOAT_EQ(d.itemData("copied").position().position().x(), 5.0f);
    // A prototype defined after its item gives the defaults, as an unknown one or a missing ":".
    for (const char* tag : {"late", "no_colon"})
    {
        EXPECT_TRUE(d.hasItem(tag)) << tag;
        // Had the prototype been applied, x would be 1 for "late" (from later) and 5 for
        // "no_colon" (from early).
        EXPECT_FLOAT_EQ(d.itemData(tag).position().position().x(), 0.0f) << tag;
        EXPECT_FLOAT_EQ(d.itemData(tag).scale().x(), 1.0f) << tag;
    }
    // An item without block followed directly by an item defines both.
    EXPECT_TRUE(d.hasItem("bare"));
    // 4 from the first block, not 9. The viewport_rect of the skipped block must not reach the
    // dialog, which the next check covers.
    EXPECT_FLOAT_EQ(d.itemData("next").depth(), 4.0f);
    EXPECT_EQ(boxText(d.viewportRect()), "(0, 0) to (640, 480)");
    // An item line without a tag takes nothing with it: the timeout line after it is still read as
    // the dialog's.
    EXPECT_DOUBLE_EQ(d.timeout(), 7.0);
    // copied, late, bare, next and no_colon. The second "next" and the line without a tag add
    // none.
    EXPECT_EQ(d.itemTags().size(), 5u);
}

TEST_F(DialogFiles, ACopyOfAPrototypeIsDeepAndKeepsWhatItDoesNotSet)
{
    // Two ways to vary a prototype: "moved" overrides values in its own block, "remodelled" takes
    // them from a prototype that itself copies base.
    ASSERT_TRUE(load("prototype_item base\n{\nposition 3 4\norientation 90\nscale 2 3 4\nmodel plate\n"
                     "font a.fnt\nsound click\nsizes 1 2 3\n}\n"
                     "prototype_item derived : base\n{\nmodel knob\n}\n"
                     "dialog d\n{\nitem moved : base\n{\nposition 7 8\nsound other\n}\n"
                     "item remodelled : derived\n}\n"));
    const VLGuiDialogItemData& moved = item("d", "moved");
    MexRadians angle;
    moved.position().rotation(angle);
    EXPECT_FLOAT_EQ(moved.position().position().x(), 7.0f);
    // The file gives 90 degrees, the transform gives radians: pi / 2. The item's new position line
    // replaced the point and left the copied rotation alone.
    EXPECT_NEAR(angle.asScalar(), 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(moved.scale().z(), 4.0f);
    EXPECT_EQ(moved.model(), "plate");
    EXPECT_EQ(valuesOf(moved, "sizes"), (std::vector<std::string>{"1", "2", "3"}));
    // Setting a property that the prototype has replaces its values; appending would give "click",
    // "other".
    EXPECT_EQ(valuesOf(moved, "sound"), std::vector<std::string>{"other"});

    const VLGuiDialogItemData& remodelled = item("d", "remodelled");
    EXPECT_EQ(remodelled.model(), "knob");
    // Comes from base through two copies, since derived sets nothing but the model.
    EXPECT_FLOAT_EQ(remodelled.position().position().y(), 4.0f);
    EXPECT_EQ(valuesOf(remodelled, "sizes").size(), 3u);

    // The copies' changes must not show in their source. If the property lists were shared, sound
    // would read "other" here.
    const VLGuiDialogItemData& base = repository_.impl().prototypeItem("base");
    EXPECT_FLOAT_EQ(base.position().position().x(), 3.0f);
    EXPECT_EQ(base.model(), "plate");
    EXPECT_EQ(valuesOf(base, "sound"), std::vector<std::string>{"click"});
}

TEST_F(DialogFiles, AMissingDialogOrItemWarnsOnceAndGivesTheDefaults)
{
    ASSERT_TRUE(load("dialog d\n{\nitem a\n}\n"));
    std::ostringstream messages;
    BaseUserError& errors = BaseUserError::instance();
    // The error object is shared by the process and now points at a local stream, so it must be
    // detached before this test returns.
    errors.setStream(&messages);
    // Earlier tests may have warned already, so the difference is checked and not the count
    // itself.
    const std::uint32_t before = errors.warningCount();

    // The second pass repeats the same lookups and must add no warning.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(dialog("absent").hasItem("a"));
        EXPECT_EQ(dialog("absent").itemData("a").model(), "");
        const VLGuiDialogItemData& missing = item("d", "missing");
        EXPECT_FLOAT_EQ(missing.scale().y(), 1.0f);
        EXPECT_EQ(missing.horizontalAlignment(), VLGuiDialogItemData::CENTRE);
    }
    errors.setStream(nullptr);
    // One warning for the dialog "absent", though it is asked for four times, and one for the item
    // "missing". Asking the default dialog for an item adds none.
    EXPECT_EQ(errors.warningCount() - before, 2u) << messages.str();
    EXPECT_NE(messages.str().find("'absent'"), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find("'d' has no item 'missing'"), std::string::npos) << messages.str();
}
