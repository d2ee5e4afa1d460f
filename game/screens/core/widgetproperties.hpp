#pragma once
// What the widgets read of their dialog items' free properties: a property's first value, numbers
// read as decimal numbers (as the C library's atof reads them), and warnings that name the item
// and its dialog.

#include "containers/string.hpp"
#include "maths/transform2d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>
#include <string_view>

class VLGuiDialogItemData;

// The first value; empty when the item lacks the property.
string vlGuiFirstValue(const VLGuiDialogItemData& item, std::string_view name);
// The first value as a decimal number; false, with the number untouched, when the item lacks the
// property.
bool vlGuiFirstNumber(const VLGuiDialogItemData& item, std::string_view name, float* pValue);
// The first n values as decimal numbers into pValues; values the property lacks stay as they are.
// False when the item lacks the property or it has fewer than n values.
bool vlGuiNumbers(const VLGuiDialogItemData& item, std::string_view name, std::size_t n, float* pValues);

// The first value as a decimal number; the fallback, with a warning naming the item and the
// property, when the item lacks the property or its value is not a number.
double vlGuiNumberOr(const VLGuiDialogItemData& item, std::string_view name, double fallback);
// "The item 'tag' of the dialog 'name'", found in the dialog repository; "A dialog item" for one
// that no dialog of it holds.
void vlGuiDescribeItem(std::ostream& out, const VLGuiDialogItemData& item);
// A warning of the user error reporter that begins with the item's description; the caller ends
// the line.
std::ostream& vlGuiWarnAboutItem(const VLGuiDialogItemData& item);

// A display model's properties prefix + "Model", "Position" (x, y), "Scale" (x, y, z) and "Depth":
// the position without rotation; each one the item lacks gives a warning naming the item and
// reads 0, the scale 1 1 1.
struct VLGuiModelPlacement
{
    string model;
    MexTransform2d position;
    MexVec3 scale{1.0f, 1.0f, 1.0f};
    float depth = 0.0f;
};
VLGuiModelPlacement vlGuiModelPlacement(const VLGuiDialogItemData& item, std::string_view prefix);
