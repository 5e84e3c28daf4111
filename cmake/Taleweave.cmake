# Build rules shared by every folder: one library target per folder, tests beside the code,
# and a layer check so that no target links one above it.

# Layer rank of a source folder; a target may only link targets of the same or a lower rank.
function(tw_layer_rank dir out)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
  set(rank -1)
  foreach(pair
      "platform/=0" "common/=1" "records/=2" "assets/=3" "player/skeletal/=4"
      "player/particles/=4" "player/engine/=5" "player/scene/=6" "player/ui/=7" "app/=8"
      "apps/=9" "tools/=9" "bench/=10")
    string(REPLACE "=" ";" kv "${pair}")
    list(GET kv 0 prefix)
    list(GET kv 1 value)
    string(FIND "${rel}/" "${prefix}" at)
    if(at EQUAL 0)
      set(rank ${value})
      break()
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(tw_compile_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    -ffp-contract=off -fno-fast-math)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
  tw_layer_rank("${CMAKE_CURRENT_SOURCE_DIR}" rank)
  set_target_properties(${name} PROPERTIES TW_LAYER ${rank})
  tw_check_layers(${name} ${ARG_PUBLIC_DEPS} ${ARG_PRIVATE_DEPS})
endfunction()

# tw_test(NAME LABEL unit|integration|e2e SOURCES ... DEPS ...)
function(tw_test name)
  if(NOT TW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  tw_compile_options(${name})
  tw_check_layers(${name} ${ARG_DEPS})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "TW_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/testdata")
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

# Debug information stays in .dwo files beside the objects: executables and the build tree
# stay small, and gdb still finds everything.
if(TW_SPLIT_DWARF)
  add_compile_options("$<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gold's index does not know GCC's DWARF 5 skeleton units ("top level DIE is not
    # DW_TAG_compile_unit"); DWARF 4's split units it reads.
    add_compile_options("$<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>")
  endif()
  # gold's index replaces the name tables split DWARF puts into every executable.
  add_link_options("$<$<CONFIG:Debug,RelWithDebInfo>:-fuse-ld=gold;-Wl,--gdb-index>")
endif()

if(TW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
