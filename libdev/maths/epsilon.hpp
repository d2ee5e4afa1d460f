#pragma once
// The one tolerance of the program: every tolerant geometric comparison uses it.

class MexEpsilon
{
public:
    static constexpr float instance() { return 0.0001f; }
};
