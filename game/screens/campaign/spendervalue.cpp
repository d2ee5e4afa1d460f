/*
 * Holds the range and value of a spender and reports changes to the view it owns. Player steps go
 * through stepUp or stepDown to the virtual increase or decrease, which test the limits and then
 * store through setValue.
 */
#include "game/screens/campaign/spendervalue.hpp"

#include "game/screens/campaign/spenderlistener.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include <ostream>

VLGuiSpenderValue::VLGuiSpenderValue(std::unique_ptr<VLGuiSpenderListener> pListener) : pListener_(std::move(pListener))
{
    pListener_->setModel(this);
}

VLGuiSpenderValue::~VLGuiSpenderValue() = default;

// The view is not told here, so a new range shows only with the next setValue.
void VLGuiSpenderValue::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

// Stores the value as given, without clamping it to the range; only the single steps check the
// limits.
void VLGuiSpenderValue::setValue(int value)
{
    value_ = value;
    tellListener();
}

void VLGuiSpenderValue::tellListener()
{
    pListener_->valueChanged(minimum_, maximum_, value_);
}

bool VLGuiSpenderValue::canIncrease() const
{
    return !disabled_ && value_ < maximum_;
}

bool VLGuiSpenderValue::canDecrease() const
{
    return !disabled_ && minimum_ < value_;
}

bool VLGuiSpenderValue::increase()
{
    if (!canIncrease())
        return false;
    setValue(value_ + 1);
    return true;
}

bool VLGuiSpenderValue::decrease()
{
    if (!canDecrease())
        return false;
    setValue(value_ - 1);
    return true;
}

void VLGuiSpenderValue::stepUp()
{
    if (increase())
        tellListener();
}

void VLGuiSpenderValue::stepDown()
{
    if (decrease())
        tellListener();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSpenderValue&)
{
    vlGuiWriteBareDebug(out, "VLGuiSpenderValue");
    return out;
}
