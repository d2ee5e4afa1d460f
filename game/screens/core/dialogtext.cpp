/*
 * Wraps a GuiW4dText in a scene entity placed by a dialog item and keeps a cached extent of the
 * shown text. Both constructors end in initialise, which makes the text object that the other
 * methods work on. A change of text or font raises changed_ instead of measuring; the next width()
 * or height() then measures once and stores both values. measure and setTextTruncated work on a
 * text passed in and leave the shown text and the cache alone.
 */
#include "game/screens/core/dialogtext.hpp"

#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "base/debugprint.hpp"
#include "gui/fontmanager.hpp"
#include "gui/w4dtext.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "system/pathname.hpp"

#include <ostream>

VLGuiDialogText::VLGuiDialogText(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root,
                                 std::string_view text)
    : W4dEntity(root.rootEntity(), root.itemTransform(item.position(), item.depth()))
{
    initialise(item, text);
}

VLGuiDialogText::VLGuiDialogText(const VLGuiDialogItemData& item, W4dEntity* pParent, const MexTransform3d& transform,
                                 std::string_view text)
    : W4dEntity(pParent, transform)
{
    initialise(item, text);
}

// The text's entities are children of this one: they go with the text, before the entity itself.
VLGuiDialogText::~VLGuiDialogText() = default;

void VLGuiDialogText::initialise(const VLGuiDialogItemData& item, std::string_view text)
{
    GuiFont* pFont = GuiFontManager::instance().font(SysPathName(item.font()));
    pText_ = std::make_unique<GuiW4dText>(pFont, this, MexPoint3d(0, 0, 0), MexVec3(0, -1, 0), MexVec3(0, 0, -1));
    pText_->setSolid(!item.hasProperty("not_solid"));
    switch (item.horizontalAlignment())
    {
    case VLGuiDialogItemData::LEFT:
        pText_->setAlignment(GuiW4dText::LEFT);
        break;
    case VLGuiDialogItemData::CENTRE:
        pText_->setAlignment(GuiW4dText::CENTRED);
        break;
    case VLGuiDialogItemData::RIGHT:
        pText_->setAlignment(GuiW4dText::RIGHT);
        break;
    // Any other alignment value leaves the text with the alignment it was constructed with.
    default:
        break;
    }
    // changed_ starts true, so the first width() or height() measures even if setText returns
    // early here because the new text object already holds the same text.
    setText(text);
}

void VLGuiDialogText::setText(std::string_view text)
{
    // An equal text returns before changed_ is raised, so the cached extent stays valid and is not
    // measured again.
    if (std::string_view(pText_->text()) == text)
        return;
    pText_->setText(text);
    changed_ = true;
}

const string& VLGuiDialogText::text() const
{
    return pText_->text();
}

void VLGuiDialogText::setFont(const SysPathName& path)
{
    pText_->setFont(GuiFontManager::instance().font(path));
    pText_->buildMeshes();
    changed_ = true;
}

void VLGuiDialogText::setPixelScale(const W4dScene& scene, double pixelSize)
{
    pText_->setPixelScale(scene, pixelSize);
}

void VLGuiDialogText::measure(std::string_view text, float* pWidth, float* pHeight) const
{
    double width = 0.0, height = 0.0;
    pText_->measure(text, &width, &height);
    *pWidth = float(width);
    *pHeight = float(height);
}

void VLGuiDialogText::measureIfChanged()
{
    // One measurement fills width_ and height_ together, so asking for the height straight after
    // the width costs nothing more.
    if (!changed_)
        return;
    pText_->measure(pText_->text().view(), &width_, &height_);
    changed_ = false;
}

double VLGuiDialogText::width()
{
    measureIfChanged();
    return width_;
}

double VLGuiDialogText::height()
{
    measureIfChanged();
    return height_;
}

float VLGuiDialogText::setTextTruncated(std::string_view text, string* pResult, double maxWidth,
                                        std::string_view suffix) const
{
    string copy(text);
    float width = 0.0f, height = 0.0f;
    measure(copy.view(), &width, &height);
    if (width <= maxWidth)
    {
        *pResult = copy;
        return width;
    }
    float suffixWidth = 0.0f;
    measure(suffix, &suffixWidth, &height);
    // Each pass drops one character from the end and measures the whole remainder again. With
    // maxWidth 100, a suffix 30 wide and 13 characters of width 10, the limit is 70: six
    // characters go, and the result is 70 + 30 = 100 wide. The check for empty ends the loop when
    // the suffix alone is wider than maxWidth.
    while (width > maxWidth - suffixWidth && !copy.empty())
    {
        copy.erase(copy.size() - 1, 1);
        measure(copy.view(), &width, &height);
    }
    copy += string(suffix);
    *pResult = copy;
    return width + suffixWidth;
}

void VLGuiDialogText::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiDialogText", this);
    // The width and height printed are the cached ones; while changed is 1 they may belong to an
    // earlier text, as this const method does not measure.
    out << "text \"" << pText_->text() << "\" changed " << changed_ << " width " << width_ << " height " << height_
        << std::endl;
    baseWriteDebugEnd(out, "VLGuiDialogText", this);
}
