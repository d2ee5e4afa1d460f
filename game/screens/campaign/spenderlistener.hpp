#pragma once
// VLGuiSpenderListener: the view of a spender value model. The model gives it a pointer back to
// itself when it is built and tells it every change of its range or value.

#include <iosfwd>

class VLGuiSpenderValue;

class VLGuiSpenderListener
{
public:
    virtual ~VLGuiSpenderListener() = default;

    virtual void valueChanged(int minimum, int maximum, int value) = 0;

    // Null until a model takes the view over.
    VLGuiSpenderValue* model() const { return pModel_; }
    void setModel(VLGuiSpenderValue* pModel) { pModel_ = pModel; }

private:
    VLGuiSpenderValue* pModel_ = nullptr;
};
