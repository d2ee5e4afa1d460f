/*
 * Reads texts and numbers from an item's properties. The plain readers report missing values only
 * through their result, while vlGuiNumberOr and vlGuiModelPlacement also write a warning and carry
 * on with defaults. A warning names its item by searching the dialogs of the repository for it.
 */
#include "game/screens/core/widgetproperties.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"

#include "base/usererror.hpp"
#include "utility/textutilities.hpp"

#include <ostream>
#include <string>

string vlGuiFirstValue(const VLGuiDialogItemData& item, std::string_view name)
{
    const ctl_vector<string> values = item.property(name);
    return values.empty() ? string() : values.front();
}

bool vlGuiFirstNumber(const VLGuiDialogItemData& item, std::string_view name, float* pValue)
{
    return vlGuiNumbers(item, name, 1, pValue);
}

bool vlGuiNumbers(const VLGuiDialogItemData& item, std::string_view name, std::size_t n, float* pValues)
{
    if (!item.hasProperty(name))
        return false;
    const ctl_vector<string> values = item.property(name);
    // Writes as many values as there are and leaves the rest of the array alone, so callers fill
    // in defaults first. One value of 2 over the defaults 1, 1, 1 gives 2, 1, 1 and the result
    // false.
    for (std::size_t i = 0; i < n && i < values.size(); ++i)
        pValues[i] = float(utlLeadingDecimal(values[i].view()));
    return values.size() >= n;
}

void vlGuiDescribeItem(std::ostream& out, const VLGuiDialogItemData& item)
{
    // Items are compared by address, so a copy of a repository item gets only the general wording
    // at the end.
    const VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
    for (const string& name : dialogs.dialogNames())
    {
        const VLGuiDialogData& dialog = dialogs.dialogData(name);
        for (const string& tag : dialog.itemTags())
            if (&dialog.itemData(tag) == &item)
            {
                out << "The item '" << tag << "' of the dialog '" << dialog.name() << "'";
                return;
            }
    }
    out << "A dialog item";
}

double vlGuiNumberOr(const VLGuiDialogItemData& item, std::string_view name, double fallback)
{
    const string value = vlGuiFirstValue(item, name);
    double number = 0.0;
    if (!value.empty() && utlStringToDouble(value.view(), &number))
        return number;
    // A property that is present but empty or unreadable is told apart from one that is absent.
    vlGuiWarnAboutItem(item) << (item.hasProperty(name) ? " gives no number for '" : " lacks '") << name
                             << "': " << fallback << " is used" << std::endl;
    return fallback;
}

std::ostream& vlGuiWarnAboutItem(const VLGuiDialogItemData& item)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    vlGuiDescribeItem(errors.stream(), item);
    // The warning is still open here: the caller adds the rest of the sentence and ends the line.
    return errors.stream();
}

VLGuiModelPlacement vlGuiModelPlacement(const VLGuiDialogItemData& item, std::string_view prefix)
{
    VLGuiModelPlacement placement;
    const auto name = [prefix](std::string_view suffix) { return std::string(prefix) + std::string(suffix); };
    const auto required = [&item](const std::string& property, bool present) {
        if (!present)
            vlGuiWarnAboutItem(item) << " lacks the property " << property << " or some of its values" << std::endl;
    };
    // Nothing here stops at a missing property: each one gets its own warning and reading goes on.
    required(name("Model"), item.hasProperty(name("Model")));
    placement.model = vlGuiFirstValue(item, name("Model"));
    float xy[2] = {0.0f, 0.0f};
    required(name("Position"), vlGuiNumbers(item, name("Position"), 2, xy));
    placement.position = MexTransform2d(MexPoint2d(xy[0], xy[1]));
    // Ones, so that a missing scale leaves the model's size as it is.
    float xyz[3] = {1.0f, 1.0f, 1.0f};
    required(name("Scale"), vlGuiNumbers(item, name("Scale"), 3, xyz));
    placement.scale = MexVec3(xyz[0], xyz[1], xyz[2]);
    required(name("Depth"), vlGuiFirstNumber(item, name("Depth"), &placement.depth));
    return placement;
}
