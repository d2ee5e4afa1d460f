#pragma once
// The object graphs the persistence reader is fuzzed with: the load-step timings repository and
// a graph that uses every form (strings, fundamentals, the container templates, counted and
// intrusive pointers, a class met through its base, references). The first byte of an input
// picks the graph; the rest is read as persistence items until the data end or reading fails.

#include <cstddef>
#include <cstdint>
#include <string>

// Reads one input, whatever the bytes; true when every item read without a fault.
bool perFuzzRead(const std::uint8_t* pData, std::size_t size);

// Inputs of the corpus that are written by the program: a valid file of each graph.
std::string perFuzzRepositorySeed();
std::string perFuzzGraphSeed();
