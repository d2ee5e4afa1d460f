/*
 * Checks the table that maps icon names to places in a shared texture, and the reader of its text
 * form. The layout turns a pixel position into a UV offset and finds entries by name without
 * regard to case. The parser tests write a small text file, run the reader on it with the error
 * stream captured, and compare both the layout and the messages. A layout that cannot be read
 * comes back as null. The last test sends a layout through the binary archive by pointer.
 */
#include "render/txwlayout.hpp"
#include "render/txwlayoutparser.hpp"

#include "persistence/persistence.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// Runs the reader on a file of the given text and collects what it reported.
struct ParseResult
{
    // Null when the text was refused; the reason, if one was given, is in messages.
    std::unique_ptr<RenTXWLayout> pLayout;
    std::string messages;
};

// Points std::cerr at a local buffer while the parser runs. The old buffer has to be put back
// before the function returns, since captured ends there and std::cerr would be left writing to a
// dead object.
ParseResult parseText(const std::string& text)
{
    testsupport::writeFile("layout.txw", text);
    std::ostringstream captured;
    std::streambuf* pOld = std::cerr.rdbuf(captured.rdbuf());
    RenTXWLayoutParser parser(SysPathName("layout.txw"));
    ParseResult result{parser.parse(), {}};
    std::cerr.rdbuf(pOld);
    result.messages = captured.str();
    return result;
}

// Fills in a complete, well-formed file around the parts under test. Each line in allocated and
// freeSpace must end with its own newline, because the closing brace follows directly and has to
// stand on a line by itself.
std::string layoutText(const std::string& size, const std::string& allocated, const std::string& freeSpace = "")
{
    return "TextureWelder\n{\nTexture icons.tga\nSize " + size + "\nAllocated\n{\n" + allocated + "}\nFreeSpace\n{\n" +
           freeSpace + "}\n}\n";
}
} // namespace

TEST(RenTXWLayout, OffsetsAndFind)
{
    RenTXWLayout layout("icons.tga", 256, 256);
    layout.add("origin", 0, 0);
    layout.add("middle", 128, 64);
    // Differs from entry 0 only in case. Both are kept, and the search below returns the first of
    // them, index 0.
    layout.add("Origin", 8, 8);
    // The offset points a tenth of a pixel into the entry: 0.1 / 256 = 0.000390625 at position 0,
    // and 128.1 / 256 = 0.500390625 at position 128.
    EXPECT_FLOAT_EQ(layout.uvOffset(0).x(), 0.000390625f);
    EXPECT_FLOAT_EQ(layout.uvOffset(0).y(), 0.000390625f);
    EXPECT_FLOAT_EQ(layout.uvOffset(1).x(), 0.500390625f);
    EXPECT_FLOAT_EQ(layout.uvOffset(1).y(), 0.250390625f);

    std::size_t index = 99;
    EXPECT_TRUE(layout.find("MIDDLE", index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(layout.find("origin", index));
    EXPECT_EQ(index, 0u);
    index = 99;
    EXPECT_FALSE(layout.find("absent", index));
    // A failed search leaves the caller's index as it was, so the result has to be tested before
    // the index is used.
    EXPECT_EQ(index, 99u);
}

TEST(RenTXWLayout, LayoutFileName)
{
    EXPECT_EQ(RenTXWLayout::layoutFileName("Textures/Rock_ba1.TGA"), "textures/rock.txw");
    // The name is put in lower case and its extension replaced, but only some endings are cut off:
    // _ba1 and _a go, while _b and _t stay part of the name.
    EXPECT_EQ(RenTXWLayout::layoutFileName("textures/rock_b.tga"), "textures/rock_b.txw");
    EXPECT_EQ(RenTXWLayout::layoutFileName("Gui/Icons_A.bmp"), "gui/icons.txw");
    EXPECT_EQ(RenTXWLayout::layoutFileName("gui/icons.tga"), "gui/icons.txw");
    EXPECT_EQ(RenTXWLayout::layoutFileName("wall_t.tga"), "wall_t.txw");
}

TEST(RenTXWLayoutParser, ReadsTheDemoAtlas)
{
    const std::string dir = (testsupport::demoDir() / "models" / "textures").string();
    const SysPathName path(std::string(RenTXWLayout::layoutFileName(dir + "/Icons_A.tga")));
    ASSERT_TRUE(path.existsAsFile());
    std::unique_ptr<RenTXWLayout> pLayout = RenTXWLayoutParser(path).parse();
    ASSERT_TRUE(pLayout);
    EXPECT_EQ(pLayout->count(), 4u);
    std::size_t index = 0;
    ASSERT_TRUE(pLayout->find("Potion", index));
    // The entry sits at (0, 32) in a texture 64 pixels wide and high, with the same tenth of a
    // pixel added.
    EXPECT_FLOAT_EQ(pLayout->uvOffset(index).x(), 0.1f / 64);
    EXPECT_FLOAT_EQ(pLayout->uvOffset(index).y(), 32.1f / 64);
}

TEST(RenTXWLayoutParser, Errors)
{
    struct Case
    {
        std::string text;
        const char* message; // null: no message at all
    };
    // Each text breaks the format at one place, so the expected message shows which check stopped
    // the reader.
    const Case cases[] = {
        {"Welder\n{\n}\n", nullptr},
        {layoutText("256 wide", ""), "Width and/or height parameters are not valid numbers."},
        {layoutText("0 256", ""), "Width and/or height parameters are not valid numbers."},
        {layoutText("256 256", "a 1 2 3 4\n"), "Invalid line in Allocated section.  Expected 'Id'  x  y  w  h  bpp"},
        {layoutText("256 256", "a 1 2 3 4 x\n"), "Syntax error - one (or more) of the numbers is invalid."},
        {layoutText("256 256", "", "1 2 3\n"), "Invalid line in FreeSpace section.  Expected  x  y  w  h"},
        {"TextureWelder\n{\nTexture a b\n", "Expected to find the 'Texture  textureName' keyword"},
        {"TextureWelder\nTexture a\n", "Error - expected opening brace line {"},
        {"TextureWelder\n{\nTexture a\nSize 4 4\nAllocated\n{\na 0 0 1 1 32\n", "Premature EOF whilst parsing Allocated section"},
        {"TextureWelder\n{\nTexture a\nSize 4 4\nAllocated\n{\n}\nFree\n", "Expected to find the 'Freespace' keyword"},
        {"TextureWelder\n{\nTexture a\nSize 4 4\nAllocated\n{\n}\nFreeSpace\n{\n}\n", "Failed to parse closing brace for TextureWelder structure"},
    };
    for (const Case& c : cases)
    {
        const ParseResult result = parseText(c.text);
        EXPECT_FALSE(result.pLayout) << c.text;
        // A file that opens with another keyword is turned down silently; the other cases must
        // report their reason.
        if (c.message)
            EXPECT_NE(result.messages.find(c.message), std::string::npos) << c.text << "\n" << result.messages;
        else
            EXPECT_EQ(result.messages, "");
    }

    // Sizes may be written in hexadecimal or octal: 0x100 and 0400 are both 256. Empty sections
    // are valid and give a layout without entries.
    const ParseResult empty = parseText(layoutText("0x100 0400", ""));
    ASSERT_TRUE(empty.pLayout);
    EXPECT_EQ(empty.pLayout->count(), 0u);
    EXPECT_EQ(empty.pLayout->width(), 256u);
    EXPECT_EQ(empty.pLayout->height(), 256u);
}

TEST(RenTXWLayout, PersistenceRoundTrip)
{
    // Width and height differ, so exchanging them in the archive would show in the sizes and in
    // the offsets.
    RenTXWLayout layout("icons.tga", 256, 128);
    layout.add("a", 128, 64);
    layout.add("b", 3, 5);
    const RenTXWLayout* pWritten = &layout;

    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << pWritten;
    }
    RenTXWLayout* pRead = nullptr;
    {
        PerIstream in(buffer);
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_NE(pRead, nullptr);
    // Reading through a pointer creates a new object, which the caller has to delete.
    std::unique_ptr<RenTXWLayout> owner(pRead);
    EXPECT_EQ(pRead->width(), 256u);
    EXPECT_EQ(pRead->height(), 128u);
    ASSERT_EQ(pRead->count(), 2u);
    EXPECT_EQ(pRead->name(1), "b");
    // The offsets are compared with those of the original, for example 5.1 / 128 for the y of
    // entry 1, so positions and size must both have survived.
    EXPECT_EQ(pRead->uvOffset(0).x(), layout.uvOffset(0).x());
    EXPECT_EQ(pRead->uvOffset(1).y(), layout.uvOffset(1).y());
}
