#pragma once
// The checker every graphics call's result passes through, with the text of the call (source
// path, ":", line, " ", the expression). Handlers decide per result code whether a failure still
// counts as success (0) or not (anything else); nothing is printed. The error name of a code is
// worked out only when a caller asks (errorName).

#include "containers/string.hpp"
#include "platform/gfx/types.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <ostream>

class RenD3DChecker
{
public:
    using Code = platform::gfx::Result;
    using Handler = int (*)(RenD3DChecker& checker, Code code);

    // Default handler 1, added-code handler 2; not-available, device-not-reset and device-lost added.
    RenD3DChecker();
    // Table and handlers copied; the last code starts at 0.
    RenD3DChecker(const RenD3DChecker& other);
    RenD3DChecker& operator=(const RenD3DChecker&) = delete;
    virtual ~RenD3DChecker() = default;

    // Success codes (not negative) pass without touching the last code.
    bool checkResult(Code code, const char* text)
    {
        return code >= 0 || check(code, text);
    }
    // Stores the code as the last code and asks its handler.
    virtual bool check(Code code, const char* text);

    Code lastCode() const { return lastCode_.load(); }

    void addCode(Code code);
    void setAddedCodeHandler(Handler handler);
    void setDefaultHandler(Handler handler);
    void resetHandlers(Handler handler);

    std::size_t handledCodeCount() const { return handlers_.size(); }
    bool handles(Code code) const { return handlers_.count(code) != 0; }

    friend std::ostream& operator<<(std::ostream& out, const RenD3DChecker& checker);

private:
    std::map<Code, Handler> handlers_;
    Handler defaultHandler_;
    Handler addedCodeHandler_;
    // The hardware cursor thread checks through the global checker too.
    std::atomic<Code> lastCode_{0};
};

// The global checker, built at program start.
RenD3DChecker& renD3DChecker();

// The name of a graphics error code, else "unknown code=%ld" with its low 16 bits.
string errorName(RenD3DChecker::Code code);

// The call text of a checked call: "file:line expression".
#define REN_CALL_TEXT_(file, line, expr) file ":" #line " " expr
#define REN_CALL_TEXT(file, line, expr) REN_CALL_TEXT_(file, line, expr)
// Checks a call's result through the given checker with the call's text.
#define REN_CHECK_WITH(checker, call) (checker).checkResult((call), REN_CALL_TEXT(__FILE__, __LINE__, #call))
// Checks a call's result through the global checker.
#define REN_TRY(call) REN_CHECK_WITH(renD3DChecker(), call)
