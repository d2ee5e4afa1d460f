// Holds a precompiled header that other targets reuse (cmake/vl2.cmake, vl2_precompiled_headers).
