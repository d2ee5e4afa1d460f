#pragma once
// VLGuiSliderImpl: a slider's values, its line and its parts.

#include "game/screens/core/notifyingwidgethelper.hpp"

#include "containers/string.hpp"
#include "maths/line2d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class VLGuiCompoundPartTarget;
class VLGuiDialogArt;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

// The first value of a property that the widget needs, as a number; 0, with a warning naming the
// item, when the item lacks it.
float vlGuiRequiredNumber(const VLGuiDialogItemData& item, std::string_view name, std::string_view widget);
// A placement at the position whose x axis runs along the line (the dialog's x for a line of
// length 0).
MexTransform2d vlGuiLinePlacement(const MexLine2d& line, const MexPoint2d& position);

class VLGuiSliderImpl
{
public:
    // Reads the line and the trough hit action of the item.
    VLGuiSliderImpl(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    ~VLGuiSliderImpl();
    VLGuiSliderImpl(const VLGuiSliderImpl&) = delete;
    VLGuiSliderImpl& operator=(const VLGuiSliderImpl&) = delete;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSliderImpl& impl);

    VLGuiNotifyingWidgetHelper listeners_;
    const VLGuiScaffoldRootBase* pRoot_;
    int troughHitAction_;
    string moveSound_;
    string beginDragSound_;
    string endDragSound_;
    bool dragging_ = false;
    MexLine2d line_;
    double value_ = 0.0;
    double nudgeStep_ = 0.01;
    double pageStep_ = 0.1;
    std::unique_ptr<VLGuiDialogArt> pTrough_;
    std::unique_ptr<VLGuiDialogArt> pThumb_;
    // Child key handlers of the slider, deleted by it before its models.
    VLGuiCompoundPartTarget* pThumbTarget_ = nullptr;
    VLGuiCompoundPartTarget* pTroughTarget_ = nullptr;
    // Where the pointer was when the drag last followed it (window pixels).
    MexPoint2d dragPointer_;
};
