#pragma once
// Runs a program of the machine (ffmpeg, sox) the way a test makes its media: no shell, arguments as given.

#include <string>
#include <vector>

namespace testsupport
{
// Runs argv[0] found on the PATH and waits; true when it exits with 0. Its output goes to stderr.
bool runTool(const std::vector<std::string>& argv);

// Makes a movie with ffmpeg from a lavfi filter graph, e.g. "color=red:s=320x240:r=25:d=2", with a
// lossless codec in bgr order so that colours come back exact. Sources of the graph should produce
// an RGB format ("color=red:s=33x18,format=bgr0") so that odd sizes and exact colours survive.
bool makeMovie(const std::string& path, const std::string& filterGraph);
} // namespace testsupport
