#pragma once
// VLGuiSpenderValue: the value model of a spender control, an integer between a minimum and a
// maximum that the player steps up and down, drawn by its view (owned). A disabled model allows
// neither direction. A step that happens redraws the view once for the value and once more for
// the step.

#include <iosfwd>
#include <memory>

class VLGuiSpenderListener;

class VLGuiSpenderValue
{
public:
    // Takes the view over and gives it a pointer back; range and value are 0 until set.
    explicit VLGuiSpenderValue(std::unique_ptr<VLGuiSpenderListener> pListener);
    virtual ~VLGuiSpenderValue();
    VLGuiSpenderValue(const VLGuiSpenderValue&) = delete;
    VLGuiSpenderValue& operator=(const VLGuiSpenderValue&) = delete;

    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    // Stores the value and redraws the view.
    void setValue(int value);

    virtual bool canIncrease() const;
    virtual bool canDecrease() const;
    // One step; false, with nothing changed, when the step is not allowed.
    virtual bool increase();
    virtual bool decrease();
    // A step as the player asks it: when it happens, the view is told once more.
    void stepUp();
    void stepDown();

    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isDisabled() const { return disabled_; }

    VLGuiSpenderListener& listener() const { return *pListener_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSpenderValue& value);

private:
    void tellListener();

    std::unique_ptr<VLGuiSpenderListener> pListener_;
    int minimum_ = 0;
    int maximum_ = 0;
    int value_ = 0;
    bool disabled_ = false;
};
