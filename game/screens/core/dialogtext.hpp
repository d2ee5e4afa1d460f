#pragma once
// VLGuiDialogText: one line of text at a dialog item, in the item's font and alignment: left text
// starts at the item's position, right text ends there, centred text is centred on it. The text
// runs along the dialog's x and its lines downwards. It can be picked by the pointer unless the
// item has the property "not_solid" (with any value or none).
//
// Setting the text it shows already changes nothing; width and height measure the shown text
// again only after it changed.

#include "world/entity.hpp"

#include "containers/string.hpp"

#include <memory>
#include <string_view>

class GuiW4dText;
class MexTransform3d;
class SysPathName;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class W4dScene;

class VLGuiDialogText : public W4dEntity
{
public:
    // Under the root entity at the item's placement and depth.
    VLGuiDialogText(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root, std::string_view text);
    // Under an explicit parent at an explicit transform.
    VLGuiDialogText(const VLGuiDialogItemData& item, W4dEntity* pParent, const MexTransform3d& transform,
                    std::string_view text);
    ~VLGuiDialogText() override;

    void setText(std::string_view text);
    const string& text() const;
    // Lays the text out again at once in the font of that file.
    void setFont(const SysPathName& path);
    // One font pixel covers pixelSize pixels of the scene's camera.
    void setPixelScale(const W4dScene& scene, double pixelSize);

    // The extent of any text in this text's font and scale, without showing it.
    void measure(std::string_view text, float* pWidth, float* pHeight) const;
    // Of the shown text.
    double width();
    double height();
    // The text, or as much of it as fits with the suffix appended, within maxWidth: the whole
    // text without the suffix when it fits, else the longest beginning of it whose width with the
    // suffix's is within maxWidth (the suffix alone when not even one character fits). Returns the
    // result's width; the shown text does not change.
    float setTextTruncated(std::string_view text, string* pResult, double maxWidth, std::string_view suffix) const;

    GuiW4dText& w4dText() const { return *pText_; }

    void debugPrint(std::ostream& out) const override;

private:
    void initialise(const VLGuiDialogItemData& item, std::string_view text);
    void measureIfChanged();

    std::unique_ptr<GuiW4dText> pText_;
    bool changed_ = true;
    double width_ = 0.0;
    double height_ = 0.0;
};
