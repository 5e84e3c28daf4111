# Build rules shared by every folder: one library target per folder, tests beside the code,
# and a layer check so that no target links one above it.

include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

# Layer rank of a source folder; a target may only link targets of the same or a lower rank.
function(tw_layer_rank dir out)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
  tw_layer_rank_of_path("${rel}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(tw_compile_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    -ffp-contract=off -fno-fast-math)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 at -O3 (the release build) follows libstdc++'s std::string into a branch past
    # max_size(), which throws before it, and reports the copy there as overlapping
    # (-Wrestrict, GCC bug 105329), too long (-Wstringop-overflow) or out of bounds
    # (-Warray-bounds). The usual cause is a text in front of a string temporary,
    # `"(" + std::to_string(x)`, or a view assigned to a string: write a character, `'(' + ...`,
    # or build the string first, `name = std::string(view)`.
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(TW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

function(tw_check_layers target)
  tw_layer_rank("${CMAKE_CURRENT_SOURCE_DIR}" own)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      get_target_property(dep_rank ${dep} TW_LAYER)
      if(dep_rank AND own GREATER_EQUAL 0 AND dep_rank GREATER own)
        message(FATAL_ERROR "${target} (layer ${own}) must not link ${dep} (layer ${dep_rank})")
      endif()
    endif()
  endforeach()
endfunction()

# tw_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Headers are included as "folder/file.h" from the project root.
function(tw_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    tw_compile_options(${name})
    tw_use_pch(${name} tw_pch)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
  tw_layer_rank("${CMAKE_CURRENT_SOURCE_DIR}" rank)
  set_target_properties(${name} PROPERTIES TW_LAYER ${rank})
  tw_check_layers(${name} ${ARG_PUBLIC_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# Test code is mostly assertions: in the optimised development build it is compiled for
# debugging (-Og) with line tables only (-g1), which takes half the time of -O2 -g; the code
# under test keeps -O2 and full debug information.
function(tw_test_compile_options target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-Og;-g1>")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # At -Og GCC 12 sees msgpack-cxx's zone (the tests' oracle) free what it allocated with
    # its own operator new, which it does not.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Wno-mismatched-new-delete>)
  endif()
endfunction()

# Precompiled headers: the standard headers most sources use, and for the tests GoogleTest and
# GoogleMock too, parsed once for the whole tree instead of once per source (it saves about
# 0.7 s of gcc's time a product source, 1.1 s a test source). Each is built by a target of its
# own, with the compile options of the targets that reuse it, so that it is valid for all of
# them. TW_PCH=OFF builds without them. The fuzz build gives some libraries coverage options
# of their own, so its libraries go without.
option(TW_PCH "Precompile the headers most sources share" ON)
set(TW_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <coroutine> <cstdint> <cstring> <filesystem>
  <functional> <iomanip> <map> <memory> <mutex> <numeric> <optional> <random> <set> <span>
  <sstream> <string> <string_view> <typeindex> <unordered_map> <unordered_set> <utility>
  <variant> <vector>)
set(TW_TEST_PCH_HEADERS ${TW_PCH_HEADERS} <condition_variable> <deque> <thread> <gtest/gtest.h>
  <gmock/gmock.h>)

# tw_pch_target(NAME HEADERS ...): the target that builds a precompiled header; the options of
# its compilations are set by the caller.
function(tw_pch_target name)
  set(source "${PROJECT_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The precompiled header ${name} is built with this unit.\n")
  endif()
  add_library(${name} STATIC "${source}")
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# The precompiled headers' targets (the root calls this before the folders).
function(tw_pch_targets)
  if(NOT TW_PCH)
    return()
  endif()
  if(NOT TW_FUZZ)
    tw_pch_target(tw_pch ${TW_PCH_HEADERS})
    tw_compile_options(tw_pch)
  endif()
  if(TW_BUILD_TESTS)
    tw_pch_target(tw_test_pch ${TW_TEST_PCH_HEADERS})
    target_link_libraries(tw_test_pch PUBLIC GTest::gtest GTest::gmock)
    tw_compile_options(tw_test_pch)
    tw_test_compile_options(tw_test_pch)
  endif()
endfunction()

# Makes TARGET's sources use the precompiled header PCH (tw_pch or tw_test_pch), when built.
function(tw_use_pch target pch)
  if(TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# A target whose compile options differ from those the shared header was built with (e.g. with
# -pthread, which defines _REENTRANT: gcc and clang then refuse the header) goes without it.
function(tw_no_pch target)
  set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# tw_skip_pch(SOURCES ...): sources of this folder compiled without the precompiled header. With
# it gcc 12 reports the standard library's own code in some std::string concatenations (a
# false -Warray-bounds in char_traits.h, "forming offset ... out of the bounds"), which it keeps
# quiet when the header is parsed in the source.
function(tw_skip_pch)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tw_test_library(NAME SOURCES ... DEPS ...): helpers that several test programs share,
# compiled once into a library of their own.
function(tw_test_library name)
  if(NOT TW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock)
  tw_compile_options(${name})
  tw_test_compile_options(${name})
  tw_use_pch(${name} tw_test_pch)
  tw_mark_test_target(${name})
  tw_layer_rank("${CMAKE_CURRENT_SOURCE_DIR}" rank)
  set_target_properties(${name} PROPERTIES TW_LAYER ${rank})
  tw_check_layers(${name} ${ARG_DEPS})
endfunction()

# tw_test(NAME LABEL unit|integration|e2e SOURCES ... DEPS ... [PARTS SUFFIX=FILTER ...])
# PARTS: the program runs as one CTest test per part, NAME_SUFFIX, each running the GoogleTest
# tests that FILTER selects, so that CTest runs the parts of a long program side by side.
function(tw_test name)
  if(NOT TW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS;PARTS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  tw_compile_options(${name})
  tw_test_compile_options(${name})
  tw_use_pch(${name} tw_test_pch)
  tw_mark_test_target(${name})
  tw_check_layers(${name} ${ARG_DEPS})
  if(NOT ARG_PARTS)
    set(ARG_PARTS "=")
  endif()
  foreach(part IN LISTS ARG_PARTS)
    if(NOT part MATCHES "^([^=]*)=(.*)$")
      message(FATAL_ERROR "tw_test(${name}): a part is SUFFIX=FILTER, not \"${part}\"")
    endif()
    set(test ${name})
    set(filter "")
    if(CMAKE_MATCH_1)
      set(test ${name}_${CMAKE_MATCH_1})
      set(filter "--gtest_filter=${CMAKE_MATCH_2}")
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 ${filter})
    # TW_TEST_TIMEOUT: the program's waits for its children end within its limit
    # (tools/testing/child_process.h).
    set_tests_properties(${test} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "TW_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/testdata;TW_TEST_TIMEOUT=${ARG_TIMEOUT}")
  endforeach()
endfunction()

# tw_fuzz_seed_test(NAME SOURCES ... DEPS ... [DEFINES ...] [CONTENT targets ...])
# The plain test of fuzz bodies (their seeds and mutants, common/fuzz/seed_rounds.h), a unit
# test, with the definitions the bodies need and the content targets their seeds come from.
function(tw_fuzz_seed_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES;CONTENT" ${ARGN})
  tw_test(${name} LABEL unit SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  if(TARGET ${name})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
    if(ARG_CONTENT)
      add_dependencies(${name} ${ARG_CONTENT})
    endif()
  endif()
endfunction()

# tw_fuzzer(NAME SOURCES ... DEPS ... [DEFINES ...] [INSTRUMENT libraries ...])
# A libFuzzer target, built with clang and -DTW_FUZZ=ON only (scripts/fuzz.sh runs them), with
# AddressSanitizer and UBSan. The INSTRUMENT libraries get coverage feedback too, so that the
# fuzzer sees into the readers and not only into the entry point.
function(tw_fuzzer name)
  if(NOT TW_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES;INSTRUMENT" ${ARGN})
  foreach(library IN LISTS ARG_INSTRUMENT)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  tw_compile_options(${name})
endfunction()


# The leak checker's options for the tests that set their own (they replace the preset's):
# TW_LSAN_OPTIONS holds the host's list of Mesa's and SDL's own leaks, and a test with a list of
# its own takes TW_LSAN_COMMON_OPTIONS after it. Among those, intercept_tls_get_addr=0: the
# leak checker of this toolchain (GCC 12, LLVM before 17) takes a dynamic TLS block that malloc
# happened to place 16 bytes into a page for an old glibc one, reads a length from the bytes
# before it, and its tracer dies on that range at the process's exit ("Tracer caught signal
# 11"), whenever the heap's layout puts a block there. The blocks stay reachable through the
# thread's vector, so no leak goes unseen without it. Processes a test starts inherit the
# options.
set(TW_LSAN_COMMON_OPTIONS "print_suppressions=0:intercept_tls_get_addr=0")
set(TW_LSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/platform/host/lsan.supp:${TW_LSAN_COMMON_OPTIONS}")

# tw_headless_test(TEST ...): tests that open a GL context run headless on the offscreen driver
# (Mesa), without the display variables, with the leak checker's options above.
function(tw_headless_test)
  foreach(test IN LISTS ARGN)
    if(TARGET ${test})
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=${TW_LSAN_OPTIONS}")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")
    endif()
  endforeach()
endfunction()

# Debug information stays in .dwo files beside the objects (DWARF 4, which gold indexes), so
# that executables and the build tree stay small; gdb still finds everything.
# GCC's tracking of where optimised variables live (var-tracking-assignments) takes a sixth of
# an optimised unit's compile time; the development build goes without it (the debugger then
# shows some locals of optimised code as optimised out; the Debug build keeps them all).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options("$<$<CONFIG:RelWithDebInfo>:-fno-var-tracking-assignments>")
endif()

if(TW_SPLIT_DWARF)
  # gold's index does not know DWARF 5 skeleton units ("top level DIE is not
  # DW_TAG_compile_unit"); DWARF 4's split units it reads.
  add_compile_options("$<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf;-gdwarf-4>")
  # gold's index replaces the name tables split DWARF puts into every executable. The debug
  # sections are compressed in objects, .dwo files and executables (gdb reads them as they are).
  add_compile_options("$<$<CONFIG:Debug,RelWithDebInfo>:-gz>")
  # clang's driver hands the linker the sanitizer runtime's list of symbols to export
  # (--dynamic-list=libclang_rt.asan-*.a.syms), hidden ones among them (__asan_check_*,
  # __asan_extra_spill_area): gold warns about each of them in every link ("Cannot export
  # local symbol '__asan_...'", some 130 lines an executable), lld leaves them unexported
  # without a word and writes the same index. So the sanitizer build links with lld, where
  # there is one.
  set(TW_LINKER gold)
  if(TW_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(TW_LLD ld.lld)
    if(TW_LLD)
      set(TW_LINKER lld)
    else()
      message(STATUS "No ld.lld: the sanitizer build links with gold, which warns about the runtime's hidden symbols")
    endif()
  endif()
  add_link_options("$<$<CONFIG:Debug,RelWithDebInfo>:-fuse-ld=${TW_LINKER};-Wl,--gdb-index;-Wl,--compress-debug-sections=zlib>")
endif()

# Every executable names its build (a GNU build id), which its crash reports carry, so that the
# symbols of the very build that crashed name the frames (platform/services/crash_reporter.h).
add_link_options(-Wl,--build-id)

if(TW_SLIM)
  add_compile_options(-ffunction-sections -fdata-sections)
  # Executables are linked stripped, except those that keep their symbols in a file apart.
  add_link_options(-Wl,--gc-sections "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TW_DEBUG_FILE>>>:-s>")
endif()

# tw_keep_debug_file(TARGET): after each link TARGET's symbols go to TARGET.debug beside it
# (objcopy --only-keep-debug), and TARGET is stripped, naming the file (a GNU debug link, which
# gdb follows). The crash reports of a stripped build are named from it; a developer who has
# only a report gives its offsets to `addr2line -f -e TARGET.debug`.
function(tw_keep_debug_file target)
  set_target_properties(${target} PROPERTIES TW_DEBUG_FILE ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug"
      "$<TARGET_FILE:${target}>"
    VERBATIM)
endfunction()

# Prints the size of TARGET's file after each link (the release build reports the app's size).
function(tw_print_size target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DFILE=$<TARGET_FILE:${target}> -P "${PROJECT_SOURCE_DIR}/cmake/print_size.cmake"
    VERBATIM)
endfunction()

if(TW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/list_unused.cmake")

include("${CMAKE_CURRENT_LIST_DIR}/shaders.cmake")
