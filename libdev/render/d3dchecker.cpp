/*
 * Routes failed graphics results through a table from result code to handler, and turns codes into
 * names. A failing result passes from checkResult to check, which stores it and calls the code's
 * own handler or, when the table has none, the default one; a handler's 0 lets the call count as a
 * success. The table is filled through addCode, and both setters also rewrite its entries. Only
 * the last code is atomic, so handlers may be changed only while no other thread checks.
 */
#include "render/d3dchecker.hpp"

#include "platform/gfx/types.hpp"

#include <cstdio>

namespace err = platform::gfx::err;

namespace
{
int failure(RenD3DChecker&, RenD3DChecker::Code) { return 1; }
int severeFailure(RenD3DChecker&, RenD3DChecker::Code) { return 2; }

RenD3DChecker makeGlobalChecker()
{
    RenD3DChecker checker;
    checker.setAddedCodeHandler(severeFailure);
    checker.setDefaultHandler(failure);
    return checker;
}
} // namespace

RenD3DChecker::RenD3DChecker() : defaultHandler_(failure), addedCodeHandler_(severeFailure)
{
    addCode(err::notAvailable);
    addCode(err::deviceNotReset);
    addCode(err::deviceLost);
}

RenD3DChecker::RenD3DChecker(const RenD3DChecker& other)
    : handlers_(other.handlers_), defaultHandler_(other.defaultHandler_), addedCodeHandler_(other.addedCodeHandler_)
{
}

bool RenD3DChecker::check(Code code, const char*)
{
    lastCode_.store(code);
    const auto it = handlers_.find(code);
    // The handler is copied out of the map before the call, so it may change the checker's table
    // while it runs; it can already read the code through lastCode.
    const Handler handler = it != handlers_.end() ? it->second : defaultHandler_;
    return handler(*this, code) == 0;
}

void RenD3DChecker::addCode(Code code)
{
    handlers_[code] = addedCodeHandler_;
}

void RenD3DChecker::setAddedCodeHandler(Handler handler)
{
    // Codes added earlier move to the new handler too. The comparison needs the old handler, so
    // addedCodeHandler_ is replaced last.
    for (auto& entry : handlers_)
        if (entry.second == addedCodeHandler_)
            entry.second = handler;
    addedCodeHandler_ = handler;
}

void RenD3DChecker::setDefaultHandler(Handler handler)
{
    // Entries that hold the old default are dropped, so that their codes follow the new one. If
    // setAddedCodeHandler had given the three starting codes the default handler, the table would
    // shrink here from 3 entries to 0.
    for (auto it = handlers_.begin(); it != handlers_.end();)
        it = it->second == defaultHandler_ ? handlers_.erase(it) : std::next(it);
    defaultHandler_ = handler;
}

void RenD3DChecker::resetHandlers(Handler handler)
{
    // The added-code handler survives, so a later addCode still uses it and not the handler given
    // here.
    handlers_.clear();
    defaultHandler_ = handler;
}

std::ostream& operator<<(std::ostream& out, const RenD3DChecker& checker)
{
    return out << "RenD3DChecker: " << checker.handlers_.size() << " codes handled, last code "
               << errorName(checker.lastCode());
}

RenD3DChecker& renD3DChecker()
{
    // Copy construction from the configured prototype keeps the global one never replaced.
    static RenD3DChecker checker(makeGlobalChecker());
    return checker;
}

namespace
{
// Made at program start, as the checker is a static object of the renderer.
[[maybe_unused]] RenD3DChecker& globalAtStart = renD3DChecker();
} // namespace

string errorName(RenD3DChecker::Code code)
{
    switch (code)
    {
    case err::outOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case err::wrongTextureFormat: return "D3DERR_WRONGTEXTUREFORMAT";
    case err::unsupportedColourOperation: return "D3DERR_UNSUPPORTEDCOLOROPERATION";
    case err::unsupportedColourArg: return "D3DERR_UNSUPPORTEDCOLORARG";
    case err::unsupportedAlphaOperation: return "D3DERR_UNSUPPORTEDALPHAOPERATION";
    case err::unsupportedAlphaArg: return "D3DERR_UNSUPPORTEDALPHAARG";
    case err::tooManyOperations: return "D3DERR_TOOMANYOPERATIONS";
    case err::conflictingTextureFilter: return "D3DERR_CONFLICTINGTEXTUREFILTER";
    case err::unsupportedFactorValue: return "D3DERR_UNSUPPORTEDFACTORVALUE";
    case err::conflictingRenderState: return "D3DERR_CONFLICTINGRENDERSTATE";
    case err::unsupportedTextureFilter: return "D3DERR_UNSUPPORTEDTEXTUREFILTER";
    case err::conflictingTexturePalette: return "D3DERR_CONFLICTINGTEXTUREPALETTE";
    case err::driverInternalError: return "D3DERR_DRIVERINTERNALERROR";
    case err::notFound: return "D3DERR_NOTFOUND";
    case err::moreData: return "D3DERR_MOREDATA";
    case err::deviceLost: return "D3DERR_DEVICELOST";
    case err::deviceNotReset: return "D3DERR_DEVICENOTRESET";
    case err::notAvailable: return "D3DERR_NOTAVAILABLE";
    case err::invalidDevice: return "D3DERR_INVALIDDEVICE";
    case err::invalidCall: return "D3DERR_INVALIDCALL";
    default: break;
    }
    // The mask leaves at most 65535, so the longest text is 18 characters and the terminator. A
    // code of -1 gives "unknown code=65535", and unnamed codes with equal low 16 bits read alike.
    char text[40];
    // The code's low 16 bits, as the 32-bit long the text was made for.
    std::snprintf(text, sizeof text, "unknown code=%ld", long(std::uint32_t(code) & 0xFFFFu));
    return text;
}
