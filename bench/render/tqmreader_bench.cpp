// Reading a generated 1 MB mesh description file from memory; bytes per second are the file's
// size per read.

#include "render/tqmreader.hpp"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace
{
// One mesh of many vertices, facets and one face group, grown to at least 1 MB.
const std::string& meshText()
{
    // Built at the first call and kept until the program ends; readMeshFile makes that call before
    // its loop, so the generation is not timed.
    static const std::string text = [] {
        std::ostringstream out;
        out << ".tqm 1.0\nheader { copyright (\"c\"), author (\"a\"), axis set { forward (-y), up (+z), "
               "<right_handed> } }\n";
        const int perMesh = 1000;
        // The size is checked between meshes, so the text ends with a whole mesh and runs past
        // 1,048,576 bytes by less than one mesh.
        for (int mesh = 0; out.tellp() < 1024 * 1024; ++mesh)
        {
            out << "mesh \"m" << mesh << "\" {\n transform { translation (0,0,0), rotation (0.0, (0,0,1)), "
                   "scale (1,1,1) }\n materials { 1 \"m\", ambient (1,1,1), diffuse (1,0,0), specular (0,0,0), "
                   "illum (0), opacity (1), fog (1), <single_sided>, <coplanar_not>, <sort_depth>; }\n"
                   " normals { 1 (0,0,1); }\n vertices {\n";
            for (int v = 1; v <= perMesh; ++v)
                out << "  " << v << " (" << v << ".25," << v % 7 << ".5,-1.125), #1, uv (0.5,0.25), diffuse "
                    << "(1,1,1), specular (0,0,0), illum (0), opacity (1); // vertex\n";
            out << " }\n facets {\n";
            // Facet f joins vertices f, f + 1 and f + 2. With 1,000 vertices numbered from 1, the
            // last facet is 998, on 998, 999 and 1000; one more would name a vertex that does not
            // exist.
            for (int f = 1; f <= perMesh - 2; ++f)
                out << "  " << f << " #" << f << ", #" << f + 1 << ", #" << f + 2 << ";\n";
            out << " }\n face groups { 1 #1, {";
            for (int f = 1; f <= perMesh - 2; ++f)
                out << " #" << f << ";";
            out << " }; }\n}\n";
        }
        return out.str();
    }();
    return text;
}

void readMeshFile(benchmark::State& state)
{
    const std::string& text = meshText();
    for (auto _ : state)
    {
        // A pass needs a fresh stream, as reading consumes it; copying the text into it is part of
        // the measured time.
        std::istringstream in(text);
        TqmReadResult result = tqmRead(in);
        if (result.status() != TqmReadResult::READ)
            state.SkipWithError("the generated file did not read");
        benchmark::DoNotOptimize(result.file());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(readMeshFile)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
