#pragma once
// The information texts reported while it lives (the error reporter's slot, where
// utlReportInformation writes; playGuiSound reports the name of each sound there while no sound
// manager exists, as in the screen tests).

#include "base/progressreporter.hpp"

#include <string>
#include <vector>

namespace ingametest
{
class InformationCollector : public BaseProgressReporter
{
public:
    InformationCollector() : pOld_(hasErrorReporter() ? &errorReporter() : nullptr) { setErrorReporter(this); }
    ~InformationCollector() override
    {
        if (pOld_)
            setErrorReporter(pOld_);
        else
            clearErrorReporter();
    }
    void information(const char* pText, int) override { texts.emplace_back(pText); }
    // Some text holds the part.
    bool saw(const std::string& part) const
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> texts;

protected:
    float doReport(float) override { return 0; }
    void doRefresh() override {}

private:
    BaseProgressReporter* pOld_;
};
} // namespace ingametest
