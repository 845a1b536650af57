# Shared build rules: warnings, sanitizers, the program folder and test registration.
include(GoogleTest)

set(MIREVO_PROGRAM_DIR ${CMAKE_BINARY_DIR}/MirevoQRNB)
set(MIREVO_TOOLS_DIR ${CMAKE_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${MIREVO_PROGRAM_DIR}/Save ${MIREVO_PROGRAM_DIR}/Download ${MIREVO_PROGRAM_DIR}/HALVIK/IMAGE ${MIREVO_TOOLS_DIR})

add_library(mirevo_options INTERFACE)
target_include_directories(mirevo_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(mirevo_options INTERFACE -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports -Wrestrict on inlined std::string code that does not overlap (GCC bug 105329).
  target_compile_options(mirevo_options INTERFACE -Wno-restrict)
endif()
target_compile_definitions(mirevo_options INTERFACE MIREVO_PRIVATE_BUILD=${MIREVO_PRIVATE_BUILD})
target_link_libraries(mirevo_options INTERFACE Threads::Threads)
if(MIREVO_SANITIZE)
  target_compile_options(mirevo_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mirevo_options INTERFACE -fsanitize=address,undefined)
endif()
if(MIREVO_TSAN)
  target_compile_options(mirevo_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mirevo_options INTERFACE -fsanitize=thread)
endif()
if(MIREVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIREVO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library of the fuzz tree records coverage: a fuzzer is guided by the code its input
  # reaches, not only by its own file.
  target_compile_options(mirevo_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# mirevo_library(NAME SOURCES... [LIBS ...]) — one static library per subsystem folder.
function(mirevo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC mirevo_options ${ARG_LIBS})
endfunction()

# mirevo_program(NAME SOURCES... [LIBS ...] [TOOL]) — programs land in the program folder, tools in bin/.
function(mirevo_program name)
  cmake_parse_arguments(ARG "TOOL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirevo_options ${ARG_LIBS})
  # For "--version" (platform/VersionLine.h); the libraries do not need it.
  target_compile_definitions(${name} PRIVATE MIREVO_VERSION="${PROJECT_VERSION}")
  if(ARG_TOOL)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREVO_TOOLS_DIR})
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREVO_PROGRAM_DIR})
  endif()
endfunction()

# mirevo_test(NAME LABEL SOURCES... [LIBS ...] [PROPERTIES ...]) — one GoogleTest program per
# subsystem, labelled unit, integration, ui, e2e, package or deploy for ctest -L; PROPERTIES are
# further ctest properties of its tests.
function(mirevo_test name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirevo_options ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MIREVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MIREVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    MIREVO_PROGRAM_DIR="${MIREVO_PROGRAM_DIR}"
    MIREVO_TOOLS_DIR="${MIREVO_TOOLS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ${ARG_PROPERTIES} LABELS ${label} ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# mirevo_fuzz_run(TARGET SEEDS...) — registers a libFuzzer target with the `fuzzers` build target
# and as a ctest test (label fuzz) that runs for FUZZ_SECONDS from the seed folders. New inputs go
# to a work folder in the build tree; a crashing input is written beside it and belongs in the
# target's regressions folder, which is one of its seed folders.
set(FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs under ctest")
function(mirevo_fuzz_run target)
  add_dependencies(fuzzers ${target})
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${target})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${target}
    COMMAND ${target} -max_total_time=${FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -max_len=65536
            -artifact_prefix=${work}- ${work} ${ARGN})
  set_tests_properties(${target} PROPERTIES LABELS fuzz)
endfunction()

# mirevo_fuzz_target(NAME SOURCES... [LIBS ...] [SEEDS folders...]) — a libFuzzer program over the
# (instrumented) libraries it names, run by mirevo_fuzz_run from its committed seed folders.
function(mirevo_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirevo_options ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  mirevo_fuzz_run(${name} ${ARG_SEEDS})
endfunction()
