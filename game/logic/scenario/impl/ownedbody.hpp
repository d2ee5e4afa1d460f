#pragma once
// Reading the body a facade owns (a score sheet's, a cast's, a character's): the old body goes,
// the new one must come with its pointer, and a missing one fails the stream. The facade always
// has a body afterwards: an empty one when none could be read.

#include "persistence/persistence.hpp"

template <class Body>
void vlLogReadOwnedBody(PerIstream& in, Body*& pBody, const char* missingText)
{
    delete pBody;
    pBody = nullptr;
    perReadOwnedPointer(in, pBody);
    if (!in.failed() && !pBody)
        in.fail(missingText);
    if (!pBody)
        pBody = new Body(PerConstructor{});
}
