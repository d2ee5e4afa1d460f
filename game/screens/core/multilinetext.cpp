/*
 * Breaks a dialog text into lines that fit the item's width and cuts it off at the item's line
 * limit. The constructors read both limits once. After that setText sends the text through wrapped
 * in wrap mode and passes the result to the base class, while wrap gives a caller's string the
 * same treatment. wrapped works on a copy and asks widthOf to measure each candidate line, so
 * wrapping changes no member.
 */
#include "game/screens/core/multilinetext.hpp"

#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "gui/w4dtext.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace
{
// A space gives way to the line feed, while the other three stay on their line; wrapped tells them
// apart by comparing with ' '.
bool isBreak(char c)
{
    return c == ' ' || c == '.' || c == '-' || c == ',';
}

// A text cut inside a plain part gets its end mark, so that markup after it is read again.
void closePlainPart(string* pText)
{
    // The last mark decides: begin, end, begin leaves the part open, begin, end does not.
    bool open = false;
    for (const char c : pText->view())
        if (c == GuiW4dText::PLAIN_BEGIN)
            open = true;
        else if (c == GuiW4dText::PLAIN_END)
            open = false;
    if (open)
        pText->push_back(GuiW4dText::PLAIN_END);
}
} // namespace

VLGuiMultiLineText::VLGuiMultiLineText(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root,
                                       int wrapMode)
    : VLGuiDialogText(item, root, ""), wrapMode_(wrapMode)
{
    readLimits(item);
}

VLGuiMultiLineText::VLGuiMultiLineText(const VLGuiDialogItemData& item, W4dEntity* pParent,
                                       const MexTransform3d& transform, int wrapMode)
    : VLGuiDialogText(item, pParent, transform, ""), wrapMode_(wrapMode)
{
    readLimits(item);
}

VLGuiMultiLineText::~VLGuiMultiLineText() = default;

// Runs in the constructor bodies, when the member defaults 0 and 1 are in place, so a missing
// property simply leaves its default.
void VLGuiMultiLineText::readLimits(const VLGuiDialogItemData& item)
{
    if (item.hasProperty("Width"))
        widthLimit_ = static_cast<std::uint32_t>(utlLeadingInteger(vlGuiFirstValue(item, "Width").view()));
    else
        vlGuiWarnAboutItem(item) << " gives no Width for its wrapped text: it reads 0" << std::endl;
    if (item.hasProperty("MaxLines"))
        lineLimit_ = static_cast<std::uint32_t>(utlLeadingInteger(vlGuiFirstValue(item, "MaxLines").view()));
    else
        vlGuiWarnAboutItem(item) << " gives no MaxLines for its wrapped text: it reads 1" << std::endl;
    // Each line break needs a line to follow it.
    if (lineLimit_ == 0)
    {
        vlGuiWarnAboutItem(item) << " gives MaxLines 0 for its wrapped text: it reads 1" << std::endl;
        lineLimit_ = 1;
    }
}

void VLGuiMultiLineText::setText(std::string_view text)
{
    if (wrapMode_ == WRAP)
        VLGuiDialogText::setText(wrapped(text).view());
    else
        VLGuiDialogText::setText(text);
}

std::uint32_t VLGuiMultiLineText::wrap(string* pText) const
{
    *pText = wrapped(pText->view());
    // Line feeds that were already in the text count too; an empty text gives 1.
    std::uint32_t lines = 1;
    for (const char c : pText->view())
        if (c == '\n')
            ++lines;
    return lines;
}

float VLGuiMultiLineText::widthOf(const string& buffer, std::size_t begin, std::size_t end) const
{
    // A line that starts inside a plain part is measured as plain from its start.
    bool insidePlainPart = false;
    for (std::size_t i = 0; i < begin; ++i)
        if (buffer[i] == GuiW4dText::PLAIN_BEGIN)
            insidePlainPart = true;
        else if (buffer[i] == GuiW4dText::PLAIN_END)
            insidePlainPart = false;
    string line;
    if (insidePlainPart)
        line.push_back(GuiW4dText::PLAIN_BEGIN);
    line.append(buffer.view().substr(begin, end - begin));
    float width = 0.0f, height = 0.0f;
    measure(line.view(), &width, &height);
    return width;
}

// Tries ever longer pieces of a line and goes back to the last break that fitted. If each
// character were 10 wide, the width 50 and the line limit 4, "ab cd-efg" would first overflow at
// "ab cd-" (60), so the space at 2 becomes a line feed; then "cd-efg" overflows, and a line feed
// is inserted at 6, before "efg".
string VLGuiMultiLineText::wrapped(std::string_view text) const
{
    string buffer(text);
    const double limit = widthLimit_;
    std::uint32_t lines = 1;
    std::size_t start = 0;
    while (start < buffer.size())
    {
        std::size_t p = start;
        bool hasBreak = false;
        std::size_t lineBreak = 0;
        for (;;)
        {
            while (p < buffer.size() && !isBreak(buffer[p]))
                ++p;
            // Punctuation stays on its line.
            if (p < buffer.size() && buffer[p] != ' ')
                ++p;
            if (widthOf(buffer, start, p) > limit)
            {
                if (hasBreak && buffer[lineBreak] == ' ')
                    buffer[lineBreak] = '\n';
                else if (hasBreak)
                    buffer.insert(lineBreak, 1, '\n');
                else
                {
                    // The first word alone is too wide: cut after the character that makes it so.
                    // A cut at the word's end needs no line feed of its own: at the text's end none
                    // (no empty last line), at a space the space (no empty line after it).
                    std::size_t cut = start + 1;
                    // Starting at one character guarantees progress even when the width is 0:
                    // given enough lines, "abc" then becomes one character a line.
                    while (cut < p && widthOf(buffer, start, cut) <= limit)
                        ++cut;
                    if (cut == buffer.size())
                        return buffer;
                    if (buffer[cut] == ' ')
                        buffer[cut] = '\n';
                    else
                        buffer.insert(cut, 1, '\n');
                    lineBreak = cut;
                }
                // Only breaks made here are counted. With a limit of 3, the second break brings
                // lines to 3 and the text ends there, after two lines.
                if (++lines >= lineLimit_)
                {
                    buffer.erase(lineBreak);
                    closePlainPart(&buffer);
                    return buffer;
                }
                start = lineBreak + 1;
                break;
            }
            if (p >= buffer.size())
                return buffer;
            hasBreak = true;
            // After punctuation this is the character behind it. In "a, b" that is the space,
            // which is then replaced instead of starting the next line.
            lineBreak = p++;
        }
    }
    // Reached for an empty text, or when a space at the very end has become a line feed.
    return buffer;
}

void VLGuiMultiLineText::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiMultiLineText", this);
    out << "wrap mode " << wrapMode_ << " width limit " << widthLimit_ << " line limit " << lineLimit_ << std::endl;
    VLGuiDialogText::debugPrint(out);
    baseWriteDebugEnd(out, "VLGuiMultiLineText", this);
}
