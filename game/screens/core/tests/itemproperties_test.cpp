// The property lines of a dialog item, handed to the item's implementation as the dialog reader
// hands them over, and the lookups of its free properties.

#include "game/screens/core/impl/dialogitemdataimpl.hpp"

#include "maths/radians.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
ctl_vector<string> line(std::initializer_list<const char*> tokens)
{
    ctl_vector<string> result;
    for (const char* token : tokens)
        result.push_back(string(token));
    return result;
}

std::vector<std::string> valuesOf(const VLGuiDialogItemDataImpl& item, const char* name)
{
    std::vector<std::string> values;
    for (const string& value : item.property(name))
        values.emplace_back(value.c_str());
    return values;
}

float angleOf(const VLGuiDialogItemDataImpl& item)
{
    MexRadians angle;
    item.transform().rotation(angle);
    return angle.asScalar();
}
} // namespace

TEST(ItemProperties, BuiltInPropertiesAndTheirShortLines)
{
    struct Case
    {
        std::initializer_list<const char*> tokens;
        bool taken;
        float x, y, angle, depth, scaleX, scaleY;
        std::int32_t align;
    };
    // After "position 1 2", "orientation 30", "depth 3", "scale 4 5 6", "halign left".
    const Case cases[] = {
        {{"position", "1"}, false, 1, 2, 0.5235988f, 3, 4, 5, 0},
        {{"scale", "2", "3"}, false, 1, 2, 0.5235988f, 3, 4, 5, 0},
        {{"depth"}, false, 1, 2, 0.5235988f, 3, 4, 5, 0},
        {{"halign", "middle"}, false, 1, 2, 0.5235988f, 3, 4, 5, 0},
        {{"HALIGN", "right"}, true, 1, 2, 0.5235988f, 3, 4, 5, 2},
        {{"halign", "Centre"}, true, 1, 2, 0.5235988f, 3, 4, 5, 1},
        {{"orientation", "90"}, true, 1, 2, 1.5707964f, 3, 4, 5, 0},
        // The orientation stays with a new position, the position with a new orientation.
        {{"Position", "-7", "8", "9"}, true, -7, 8, 0.5235988f, 3, 4, 5, 0},
        // Numbers: the longest leading decimal number, 0 when there is none.
        {{"position", "1.5abc", "-2e1x"}, true, 1.5f, -20, 0.5235988f, 3, 4, 5, 0},
        {{"position", ".5", "abc"}, true, 0.5f, 0, 0.5235988f, 3, 4, 5, 0},
        {{"position", "0x10", "inf"}, true, 0, 0, 0.5235988f, 3, 4, 5, 0},
        {{"depth", "2e"}, true, 1, 2, 0.5235988f, 2, 4, 5, 0},
        {{"scale", "+1", "2.", "3", "4"}, true, 1, 2, 0.5235988f, 3, 1, 2, 0},
    };
    for (const Case& c : cases)
    {
        VLGuiDialogItemDataImpl item;
        for (const auto& setUp : {line({"position", "1", "2"}), line({"orientation", "30"}), line({"depth", "3"}),
                                  line({"scale", "4", "5", "6"}), line({"halign", "left"})})
            ASSERT_TRUE(item.parseProperty(setUp));
        const std::string what = *c.tokens.begin() + std::string(" ") + std::to_string(c.tokens.size());
        EXPECT_EQ(item.parseProperty(line(c.tokens)), c.taken) << what;
        EXPECT_FLOAT_EQ(item.transform().position().x(), c.x) << what;
        EXPECT_FLOAT_EQ(item.transform().position().y(), c.y) << what;
        EXPECT_NEAR(angleOf(item), c.angle, 1e-6f) << what;
        EXPECT_FLOAT_EQ(item.depth(), c.depth) << what;
        EXPECT_FLOAT_EQ(item.scale().x(), c.scaleX) << what;
        EXPECT_FLOAT_EQ(item.scale().y(), c.scaleY) << what;
        EXPECT_EQ(item.horizontalAlignment(), c.align) << what;
        EXPECT_EQ(item.nSingleProperties() + item.nListProperties(), 0u) << what << ": never a free property";
    }
}

TEST(ItemProperties, TheDefaultsAndTheTextProperties)
{
    VLGuiDialogItemDataImpl item;
    EXPECT_FLOAT_EQ(item.scale().z(), 1.0f);
    EXPECT_EQ(item.horizontalAlignment(), 1);
    EXPECT_TRUE(item.gainFocusSound().empty());
    EXPECT_TRUE(item.parseProperty(line({"model", "button", "ignored"})));
    EXPECT_TRUE(item.parseProperty(line({"font", "gui/fonts/a.fnt"})));
    EXPECT_TRUE(item.parseProperty(line({"gain_focus_sound", "tick"})));
    EXPECT_FALSE(item.parseProperty(line({"model"})));
    EXPECT_EQ(item.model(), "button");
    EXPECT_EQ(item.font(), "gui/fonts/a.fnt");
    EXPECT_EQ(item.gainFocusSound(), "tick");
    // Built-in properties are never stored by name.
    EXPECT_FALSE(item.hasProperty("model"));
    EXPECT_TRUE(item.property("font").empty());
}

TEST(ItemProperties, FreePropertiesByName)
{
    VLGuiDialogItemDataImpl item;
    item.parseProperty(line({"flag"}));
    EXPECT_TRUE(item.hasProperty("flag"));
    EXPECT_EQ(valuesOf(item, "flag"), std::vector<std::string>{""});

    // Two values, then one: single-valued.
    item.parseProperty(line({"size", "1", "2"}));
    item.parseProperty(line({"size", "3"}));
    EXPECT_EQ(valuesOf(item, "size"), std::vector<std::string>{"3"});
    // One value, then two: both, in order, and no longer single-valued.
    item.parseProperty(line({"pair", "a"}));
    item.parseProperty(line({"pair", "b", "c"}));
    EXPECT_EQ(valuesOf(item, "pair"), (std::vector<std::string>{"b", "c"}));
    item.parseProperty(line({"three", "z", "y", "x"}));
    EXPECT_EQ(valuesOf(item, "three"), (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_EQ(item.nSingleProperties(), 2u);
    EXPECT_EQ(item.nListProperties(), 2u);

    // Asked for in any case; stored as given, so a capitalised name is never found.
    item.parseProperty(line({"text_relative_depth", "0.5"}));
    item.parseProperty(line({"Capitalised", "1"}));
    EXPECT_EQ(valuesOf(item, "Text_Relative_Depth"), std::vector<std::string>{"0.5"});
    EXPECT_FALSE(item.hasProperty("Capitalised"));
    EXPECT_FALSE(item.hasProperty("capitalised"));
    EXPECT_FALSE(item.hasProperty("absent"));
    EXPECT_TRUE(item.property("absent").empty());

    // A copy is deep: what is stored later in either stays there.
    VLGuiDialogItemDataImpl copy(item);
    copy.parseProperty(line({"size", "9"}));
    item.parseProperty(line({"only_original"}));
    EXPECT_EQ(valuesOf(item, "size"), std::vector<std::string>{"3"});
    EXPECT_EQ(valuesOf(copy, "pair"), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(copy.hasProperty("only_original"));
}
