/*
 * Runs result codes through a checker and looks at what it answers, which code it remembers and
 * which codes stay in its handler table once the default handler is replaced. The last test covers
 * the text made for a code. The codes are passed in directly, so no device is created.
 */
#include "render/d3dchecker.hpp"

#include <gtest/gtest.h>

namespace err = platform::gfx::err;

TEST(RenD3DCheckerTest, SuccessCodesPassWithoutTouchingTheLastCode)
{
    RenD3DChecker checker(renD3DChecker());
    EXPECT_FALSE(REN_CHECK_WITH(checker, err::invalidCall));
    // okFalse counts as a success, and neither passing check may overwrite the invalidCall stored
    // by the failed one.
    EXPECT_TRUE(REN_CHECK_WITH(checker, platform::gfx::okFalse));
    EXPECT_TRUE(REN_CHECK_WITH(checker, platform::gfx::ok));
    EXPECT_EQ(checker.lastCode(), err::invalidCall);
    EXPECT_FALSE(REN_CHECK_WITH(checker, err::deviceLost));
    EXPECT_EQ(checker.lastCode(), err::deviceLost);
    // A copy starts without a last code.
    EXPECT_EQ(RenD3DChecker(checker).lastCode(), 0);
}

TEST(RenD3DCheckerTest, HandlersDecideAndSetDefaultDropsCodesOfTheOldDefault)
{
    RenD3DChecker checker;
    EXPECT_TRUE(checker.handles(err::deviceNotReset));
    checker.resetHandlers([](RenD3DChecker&, RenD3DChecker::Code) { return 0; });
    EXPECT_EQ(checker.handledCodeCount(), 0u);
    EXPECT_TRUE(checker.checkResult(err::invalidCall, "x")); // accepted by its handler
    checker.addCode(err::outOfVideoMemory);
    EXPECT_TRUE(checker.handles(err::outOfVideoMemory));

    // A code added while the added-code handler equals the default handler goes with it.
    RenD3DChecker::Handler one = [](RenD3DChecker&, RenD3DChecker::Code) { return 1; };
    RenD3DChecker other;
    other.setAddedCodeHandler(one);
    other.setDefaultHandler(one);
    // Replacing the default drops deviceLost, and as the new handler returns 3 rather than 0, the
    // check below fails.
    other.setDefaultHandler([](RenD3DChecker&, RenD3DChecker::Code) { return 3; });
    EXPECT_FALSE(other.handles(err::deviceLost));
    EXPECT_FALSE(other.checkResult(err::deviceLost, "x"));
}

TEST(RenD3DCheckerTest, ErrorNames)
{
    EXPECT_EQ(errorName(err::invalidCall), "D3DERR_INVALIDCALL");
    EXPECT_EQ(errorName(err::deviceNotReset), "D3DERR_DEVICENOTRESET");
    EXPECT_EQ(errorName(err::outOfVideoMemory), "D3DERR_OUTOFVIDEOMEMORY");
    EXPECT_EQ(errorName(err::conflictingTexturePalette), "D3DERR_CONFLICTINGTEXTUREPALETTE");
    // A code without a name of its own is given as a decimal number.
    EXPECT_EQ(errorName(err::fail), "unknown code=16389");
}
