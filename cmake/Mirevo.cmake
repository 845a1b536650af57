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
  if(ARG_TOOL)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREVO_TOOLS_DIR})
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREVO_PROGRAM_DIR})
  endif()
endfunction()

# mirevo_test(NAME LABEL SOURCES... [LIBS ...]) — one GoogleTest program per subsystem, labelled
# unit, integration, ui or e2e for ctest -L.
function(mirevo_test name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirevo_options ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MIREVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MIREVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    MIREVO_PROGRAM_DIR="${MIREVO_PROGRAM_DIR}"
    MIREVO_TOOLS_DIR="${MIREVO_TOOLS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# mirevo_fuzzer(NAME SOURCES... [LIBS ...] [CORPUS DIR]) — a libFuzzer target (clang, -DMIREVO_FUZZ=ON).
# The test command runs every fuzzer in ${CMAKE_BINARY_DIR}/fuzzers for a bounded time over its corpus.
function(mirevo_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirevo_options ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(fuzzers ${name})
  if(ARG_CORPUS)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzzers/${name}.corpus "${ARG_CORPUS}")
  endif()
endfunction()
