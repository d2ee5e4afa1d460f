#pragma once
// The generated fragment programs: the texture stage cascade, specular and fog in one
// program per stage state; pre-transformed vertices get a vertex program of their own.

#include "platform/gfx/impl/deviceimpl.hpp"

#include <string>

namespace platform::gfx
{

// The program's sources (for tests and messages).
std::string fragmentSource(const ProgramKey& key);
std::string pretransformedVertexSource(const ProgramKey& key);

// Compiles and links; on failure program 0 and a message.
GlProgram buildProgram(const ProgramKey& key, std::string* pError);
// The program that shows the frame in the window through the gamma ramp.
unsigned buildPresentProgram(std::string* pError);

} // namespace platform::gfx
