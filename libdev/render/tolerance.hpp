#pragma once

// The renderer's one tolerance of geometric comparisons (positions, scale factors, line ends):
// 0.0001, kept once per process.

float renTolerance();
