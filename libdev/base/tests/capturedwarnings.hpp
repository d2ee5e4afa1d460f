#pragma once
// The user-error texts written while it lives, and how many warnings were counted meanwhile.

#include "base/usererror.hpp"

#include <cstdint>
#include <sstream>
#include <string>

class CapturedWarnings
{
public:
    CapturedWarnings() : before_(BaseUserError::instance().warningCount()) { BaseUserError::instance().setStream(&text_); }
    ~CapturedWarnings() { BaseUserError::instance().setStream(nullptr); }
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    std::string text() const { return text_.str(); }
    std::uint32_t count() const { return BaseUserError::instance().warningCount() - before_; }

private:
    std::ostringstream text_;
    std::uint32_t before_;
};
