/*
 * Turns progress within nested pieces of work into one position from 0 to 1. Ranges form a list
 * from the outermost to the innermost; pushing, changing or popping acts on the inner end and
 * recomputes the cached limits, by which report() scales its units before calling the subclass's
 * doReport(). Two process-wide pointers give access to the current progress reporter and the error
 * reporter without owning them.
 */
#include "base/progressreporter.hpp"

#include "base/debugprint.hpp"

#include <cassert>
#include <iostream>

class BaseProgressReporterImpl
{
public:
    struct Range
    {
        float start;
        float end;
        Range* pNext; // the next inner range
    };

    ~BaseProgressReporterImpl()
    {
        while (pOutermost_)
        {
            Range* pNext = pOutermost_->pNext;
            delete pOutermost_;
            pOutermost_ = pNext;
        }
    }

    Range* innermost() const
    {
        Range* pRange = pOutermost_;
        while (pRange && pRange->pNext)
            pRange = pRange->pNext;
        return pRange;
    }

    // Walks inward, narrowing the limits by each range. With 0.5 to 1 outside and 0 to 0.5 inside,
    // the limits go from 0..1 to 0.5..1 and then to 0.5..0.75. With no range pushed they are 0 and
    // 1.
    void recompute()
    {
        lower_ = 0.0f;
        upper_ = 1.0f;
        for (const Range* pRange = pOutermost_; pRange; pRange = pRange->pNext)
        {
            const float width = upper_ - lower_;
            lower_ = lower_ + width * pRange->start;
            // lower_ is already the new limit here, so only the range's own length is added.
            upper_ = lower_ + width * (pRange->end - pRange->start);
        }
    }

    Range* pOutermost_ = nullptr;
    float lower_ = 0.0f;
    float upper_ = 1.0f;
};

BaseProgressReporter::BaseProgressReporter() : pImpl_(new BaseProgressReporterImpl) {}

BaseProgressReporter::~BaseProgressReporter()
{
    delete pImpl_;
}

void BaseProgressReporter::information(const char* pText, int)
{
    std::cout << "BaseProgressReporter::information " << (pText ? pText : "") << std::endl;
}

float BaseProgressReporter::report(float done, float total)
{
    // Work of no units is complete: this also keeps 0 / 0 out of the position.
    if (!(total > 0.0f))
    {
        doReport(pImpl_->upper_);
        return 0.0f;
    }
    if (done < 0.0f)
        done = 0.0f;
    else if (done > total)
        done = total;
    const float width = pImpl_->upper_ - pImpl_->lower_;
    const float step = doReport(pImpl_->lower_ + width * done / total);
    // Turns the fraction of the whole back into units: in limits 0.5 to 0.75 with a total of 100,
    // a step of 0.01 gives 100 / 0.25 * 0.01 = 4 units. A range of no width has no such scale, so
    // the rest of the work is returned.
    if (width > 0.0f)
        return total / width * step;
    return total - done;
}

void BaseProgressReporter::refresh()
{
    doRefresh();
}

void BaseProgressReporter::pushLimits(float start, float end)
{
    auto* pRange = new BaseProgressReporterImpl::Range{start, end, nullptr};
    if (BaseProgressReporterImpl::Range* pInner = pImpl_->innermost())
        pInner->pNext = pRange;
    else
        pImpl_->pOutermost_ = pRange;
    pImpl_->recompute();
}

void BaseProgressReporter::changeLimits(float start, float end)
{
    BaseProgressReporterImpl::Range* pInner = pImpl_->innermost();
    assert(pInner);
    if (!pInner)
        return;
    pInner->start = start;
    pInner->end = end;
    pImpl_->recompute();
}

void BaseProgressReporter::popLimits()
{
    assert(pImpl_->pOutermost_);
    BaseProgressReporterImpl::Range** ppLink = &pImpl_->pOutermost_;
    if (!*ppLink)
        return;
    // Ends at the link that holds the innermost range, be it pOutermost_ or a pNext, so clearing
    // it needs no special case.
    while ((*ppLink)->pNext)
        ppLink = &(*ppLink)->pNext;
    delete *ppLink;
    *ppLink = nullptr;
    pImpl_->recompute();
}

float BaseProgressReporter::lowerLimit() const
{
    return pImpl_->lower_;
}

float BaseProgressReporter::upperLimit() const
{
    return pImpl_->upper_;
}

std::ostream& operator<<(std::ostream& out, const BaseProgressReporter& reporter)
{
    baseWriteDebugStart(out, "BaseProgressReporter", &reporter);
    out << "pImpl_ ";
    baseWriteAddress(out, reporter.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "BaseProgressReporter", &reporter);
    return out;
}

std::ostream& operator<<(std::ostream& out, const BaseProgressReporterImpl& impl)
{
    baseWriteDebugStart(out, "BaseProgressReporterImpl", &impl);
    baseWriteDebugEnd(out, "BaseProgressReporterImpl", &impl);
    return out;
}

namespace
{
BaseProgressReporter* gpCurrentReporter = nullptr;
BaseProgressReporter* gpErrorReporter = nullptr;
} // namespace

// The slot keeps only the pointer: clear it before the reporter is destroyed.
void setCurrentProgressReporter(BaseProgressReporter* pReporter)
{
    gpCurrentReporter = pReporter;
}

bool hasCurrentProgressReporter()
{
    return gpCurrentReporter != nullptr;
}

void clearCurrentProgressReporter()
{
    gpCurrentReporter = nullptr;
}

// Needs a set slot; ask hasCurrentProgressReporter() first, since the assert is gone in builds
// with NDEBUG.
BaseProgressReporter& currentProgressReporter()
{
    assert(gpCurrentReporter);
    return *gpCurrentReporter;
}

void setErrorReporter(BaseProgressReporter* pReporter)
{
    gpErrorReporter = pReporter;
}

bool hasErrorReporter()
{
    return gpErrorReporter != nullptr;
}

void clearErrorReporter()
{
    gpErrorReporter = nullptr;
}

BaseProgressReporter& errorReporter()
{
    assert(gpErrorReporter);
    return *gpErrorReporter;
}
