// Pooled strings in a persistence stream: the text unframed, pooled again when read.

#include "perfixture.hpp"
#include "utility/stringset.hpp"

#include <gtest/gtest.h>

// The set serves for writing and for reading, so the text finds its own entry again.
TEST(PersistencePooledString, readBackIntoTheSameSetGivesTheSameHandle)
{
    UtlStringSet set;
    const UtlPooledString name = set.insert("wolf");
    const pertest::Bytes bytes = pertest::written([&](PerOstream& out) { UtlStringSet::writePooledString(out, name); });
    // The first four bytes are the length 4, low byte first; then come the letters, with no
    // terminating zero.
    EXPECT_EQ(pertest::hex(bytes), "04 00 00 00 77 6f 6c 66");

    std::istringstream source(pertest::stringOf(bytes), std::ios::binary);
    PerIstream in(source);
    UtlPooledString read;
    set.readPooledString(in, read);
    EXPECT_FALSE(in.failed()) << in.errorText();
    EXPECT_EQ(read, name);
    EXPECT_EQ(set.size(), 1u);
}
