# Helpers shared by every module of the tree.

# Warnings for our own code; -Werror when VL2_WERROR is on (CI).
function(vl2_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VL2_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VL2_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis gives false alarms on the standard library under the sanitizers.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# vl2_library(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# One static library per module; include paths start at libdev/ and at the tree root.
function(vl2_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
    vl2_warnings(${name})
    set_property(GLOBAL APPEND PROPERTY VL2_PRECOMPILED_LIBRARIES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  endif()
endfunction()

# Every executable of ours ends its operator new and delete in the program allocator
# (when the allocator target exists) and exports its symbols for run-time loaded libraries.
function(vl2_link_program target)
  target_link_libraries(${target} PRIVATE $<TARGET_NAME_IF_EXISTS:vl2_allocator>)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  vl2_warnings(${target})
endfunction()

# vl2_executable(<name> SOURCES ... [DEPS ...])
function(vl2_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vl2_link_program(${name})
  # The libraries' precompiled header (the tools and fuzz replay programs parse little else).
  set_property(GLOBAL APPEND PROPERTY VL2_PRECOMPILED_LIBRARIES ${name})
endfunction()

# Precompiled headers (gcc's product build): the standard headers our libraries share, and for the
# test programs GoogleTest with them, each parsed once for the whole build. vl2_libpch and
# vl2_testpch hold them; the targets reuse theirs, so their compile options must stay alike. The
# sanitizer and clang builds parse every header in full, and keep GCC's warnings inside the
# standard headers, which a precompiled header loses (below).
set(VL2_LIBRARY_PRECOMPILED_HEADERS
    <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <iosfwd> <iterator> <limits> <map> <memory> <numbers> <optional> <ostream> <set>
    <sstream> <string> <string_view> <thread> <utility> <vector>)
set(VL2_TEST_PRECOMPILED_HEADERS <gtest/gtest.h> <gmock/gmock.h> ${VL2_LIBRARY_PRECOMPILED_HEADERS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT VL2_SANITIZE)
  set(VL2_PRECOMPILE ON)
  # SDL's flags define _REENTRANT, which a precompiled header must agree on; it changes nothing in
  # C++ (g++ defines _GNU_SOURCE), so every target defines it.
  add_compile_definitions(_REENTRANT)
else()
  set(VL2_PRECOMPILE OFF)
endif()

# vl2_precompiled_headers(<target> <holder>): <target> reuses <holder>'s header (the holder itself,
# vl2_libpch or vl2_testpch, makes it).
function(vl2_precompiled_headers target holder)
  if(NOT VL2_PRECOMPILE)
    return()
  endif()
  if(target STREQUAL holder)
    if(holder STREQUAL "vl2_testpch")
      target_precompile_headers(${target} PRIVATE ${VL2_TEST_PRECOMPILED_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${VL2_LIBRARY_PRECOMPILED_HEADERS})
    endif()
  else()
    target_precompile_headers(${target} REUSE_FROM ${holder})
    # The header is built without a program's export macro; nothing reads it.
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  endif()
  # GCC 12 loses the system-header status of headers read from a precompiled header, so its known
  # false alarms inside std::string's inlined copies (char_traits.h) reach our code.
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
endfunction()

# Libraries and programs take the shared header once every folder is read (a position-independent
# library, whose header would differ, parses its own).
function(vl2_library_precompiled_headers)
  get_property(libraries GLOBAL PROPERTY VL2_PRECOMPILED_LIBRARIES)
  foreach(library ${libraries})
    get_target_property(pic ${library} POSITION_INDEPENDENT_CODE)
    if(NOT pic)
      vl2_precompiled_headers(${library} vl2_libpch)
    endif()
  endforeach()
endfunction()
if(VL2_PRECOMPILE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vl2_library_precompiled_headers)
endif()

# Test code (the test programs, their fixtures and the header they precompile) is compiled with -Og
# in the optimised builds: it runs little next to the libraries it drives, which keep their flags,
# and compiles in half the time.
function(vl2_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
endfunction()

# A test program's *_test.cpp sources are compiled VL2_TEST_BATCH at a time: the headers they share
# are parsed once per batch. Each source sits in a namespace of its own inside its batch, so helpers
# of the same name in two sources stay apart (cmake/testbatch.cmake writes the batches).
set(VL2_TEST_BATCH 16 CACHE STRING "Test sources compiled together in one unit (1: each alone)")
function(vl2_batch_test_sources name sources_var)
  set(tests "")
  set(others "")
  foreach(source ${${sources_var}})
    get_filename_component(path ${source} ABSOLUTE)
    # A source with flags of its own is compiled by itself, as is one marked
    # SKIP_UNITY_BUILD_INCLUSION (whose functions' symbols must keep their names, say).
    get_source_file_property(definitions ${path} COMPILE_DEFINITIONS)
    get_source_file_property(options ${path} COMPILE_OPTIONS)
    get_source_file_property(alone ${path} SKIP_UNITY_BUILD_INCLUSION)
    if(path MATCHES "_test\\.cpp$" AND NOT definitions AND NOT options AND NOT alone)
      list(APPEND tests ${path})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()
  list(LENGTH tests count)
  if(VL2_TEST_BATCH LESS 2 OR count LESS 2)
    return()
  endif()
  # As many batches as VL2_TEST_BATCH needs, the sources shared out evenly among them.
  math(EXPR batches "(${count} + ${VL2_TEST_BATCH} - 1) / ${VL2_TEST_BATCH}")
  set(units "")
  set(first 0)
  foreach(batch RANGE 1 ${batches})
    math(EXPR end "${count} * ${batch} / ${batches}")
    math(EXPR length "${end} - ${first}")
    list(SUBLIST tests ${first} ${length} members)
    set(first ${end})
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch${batch}.cpp)
    string(REPLACE ";" "|" member_list "${members}")
    add_custom_command(OUTPUT ${unit}
      COMMAND ${CMAKE_COMMAND} -DUNIT=${unit} -DROOT=${CMAKE_SOURCE_DIR} -DSOURCES=${member_list}
              -P ${VL2_TEST_BATCH_SCRIPT}
      DEPENDS ${members} ${VL2_TEST_BATCH_SCRIPT}
      COMMENT "Batching ${length} test sources of ${name}"
      VERBATIM)
    list(APPEND units ${unit})
  endforeach()
  # The sources stay in the program's list for editors, compiled through their batch only.
  set_source_files_properties(${tests} PROPERTIES HEADER_FILE_ONLY ON)
  set(${sources_var} ${others} ${units} ${tests} PARENT_SCOPE)
endfunction()
set(VL2_TEST_BATCH_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/testbatch.cmake)

# ctest's resource "cores", which tools/test.sh gives one slot for each core it may use: a test that
# computes holds one while it runs. A test whose run mostly waits (on sockets, on other processes,
# on real-time clocks) holds none and runs beside the others, in the places above the cores that
# tools/test.sh's -j leaves it. Without a resource file (a plain ctest -j) the property is ignored.
set(VL2_HOLDS_A_CORE RESOURCE_GROUPS cores:1)

# vl2_test(<module> SOURCES ... [DEPS ...] [WAITS] [PROPERTIES <name> <value> ...])
# WAITS: the program's tests mostly wait, and hold no core (above).
# One test program per module, <module>_tests. Its main (testsupport) gives every test process a
# fresh temporary working folder with VELMORA2_CONFIG_DIR and VELMORA2_RUNTIME_DIR inside it, and
# the headless defaults (SDL offscreen video, OpenAL Soft's null output) unless the caller set them,
# and VELMORA2_NET_LOOPBACK with VELMORA2_NET_PORT_BASE, which keep the session layer on 127.0.0.1
# and on a port range of the program's own. A suite whose name ends in "Child" holds the bodies of
# child processes that other tests of the program start: CTest does not list them as tests.
# (The ENVIRONMENT property takes one variable here: gtest_discover_tests splits lists.)
function(vl2_test module)
  cmake_parse_arguments(ARG "WAITS" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  if(NOT VL2_TESTS)
    return()
  endif()
  if(NOT ARG_WAITS)
    list(APPEND ARG_PROPERTIES ${VL2_HOLDS_A_CORE})
  endif()
  set(name ${module}_tests)
  vl2_batch_test_sources(${name} ARG_SOURCES)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vl2_testmain GTest::gtest GTest::gmock)
  vl2_link_program(${name})
  vl2_test_code(${name})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its sources, whose fixtures in anonymous namespaces GCC would take for a
    # header's.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  vl2_precompiled_headers(${name} vl2_testpch)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "-*Child.*"
    PROPERTIES
      LABELS ${module}
      ENVIRONMENT "ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=1"
      ${ARG_PROPERTIES})
endfunction()

# vl2_test_library(<name> SOURCES ... [DEPS ...]): fixtures that several test programs share,
# compiled once into a library of their own that the programs list among their DEPS.
function(vl2_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VL2_TESTS)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} vl2_testmain GTest::gtest GTest::gmock)
  vl2_warnings(${name})
  vl2_test_code(${name})
  vl2_precompiled_headers(${name} vl2_testpch)
endfunction()

# vl2_benchmark(<name> SOURCES ... [DEPS ...] [ANCHOR] [ALONE] [GAMEROOT]) under bench/, built only
# with -DVL2_BENCH=ON.
# ANCHOR: the program of a library we compare against, built as its users build theirs: without
# the program allocator (so it may link none of our libraries).
# ALONE: the program runs threads of its own or draws frames (the GL rasteriser's threads), so
# tools/bench.sh runs it with no other program beside it; the names go to bench/alone.txt.
# GAMEROOT: the program runs in a copy of the build's game root (VL2_BUILD_DIR names the build),
# which it depends on.
function(vl2_benchmark name)
  cmake_parse_arguments(ARG "ANCHOR;ALONE;GAMEROOT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/libdev ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(ARG_ANCHOR)
    vl2_warnings(${name})
  else()
    vl2_link_program(${name})
  endif()
  if(ARG_ALONE)
    set_property(GLOBAL APPEND PROPERTY VL2_BENCHMARKS_ALONE ${name})
  endif()
  if(ARG_GAMEROOT)
    add_dependencies(${name} demo_archive)
    target_compile_definitions(${name} PRIVATE VL2_BUILD_DIR="${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# Adds every subfolder that holds a CMakeLists.txt, in name order. Modules may link
# targets of folders added later: CMake resolves target names at generation time.
function(vl2_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vl2_fuzz(<name> SOURCES ... [DEPS ...] [COVERED ...] [CORPUS <folder>...] [OPTIONS <libFuzzer option>...]
#          [LABEL <label>])
# A reader's fuzz harness: SOURCES define LLVMFuzzerTestOneInput (and may use testsupport/fuzzsupport.hpp).
# Every build with the tests makes <name>_fuzz_replay, which feeds each file of the CORPUS folders to the
# harness once and runs as a test under the labels "fuzz" and LABEL. With VL2_FUZZ on (clang), also the
# libFuzzer program <name>_fuzz; COVERED targets get coverage instrumentation.
function(vl2_fuzz name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;COVERED;CORPUS;OPTIONS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  if(VL2_TESTS)
    vl2_executable(${name}_fuzz_replay SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} vl2_fuzzsupport vl2_fuzzreplay)
    if(ARG_CORPUS)
      add_test(NAME ${name}_fuzz_replay COMMAND ${name}_fuzz_replay ${ARG_CORPUS})
      set_tests_properties(${name}_fuzz_replay PROPERTIES
        LABELS "${ARG_LABEL};fuzz"
        TIMEOUT 600
        ENVIRONMENT "ASAN_OPTIONS=allow_user_segv_handler=1:detect_leaks=1"
        ${VL2_HOLDS_A_CORE})
    endif()
  endif()
  if(VL2_FUZZ)
    vl2_executable(${name}_fuzz SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} vl2_fuzzsupport)
    target_compile_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    # Once every folder is read: a covered target may be defined in a folder added later.
    get_property(deferred GLOBAL PROPERTY VL2_FUZZ_DEFERRED)
    if(NOT deferred)
      set_property(GLOBAL PROPERTY VL2_FUZZ_DEFERRED ON)
      cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vl2_fuzz_instrument)
    endif()
    set_property(GLOBAL APPEND PROPERTY VL2_FUZZ_COVERED ${ARG_COVERED})
    # For tools/fuzz.sh: the program on the first line, then its corpus folders, then the
    # libFuzzer options of its runs (OPTIONS, each beginning with "-").
    list(JOIN ARG_CORPUS "\n" corpus_lines)
    list(JOIN ARG_OPTIONS "\n" option_lines)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz/${name}.harness
         CONTENT "$<TARGET_FILE:${name}_fuzz>\n${corpus_lines}\n${option_lines}\n")
  endif()
endfunction()

# Coverage instrumentation of every target a harness covers (each once).
function(vl2_fuzz_instrument)
  get_property(covered GLOBAL PROPERTY VL2_FUZZ_COVERED)
  list(REMOVE_DUPLICATES covered)
  foreach(target ${covered})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endfunction()
