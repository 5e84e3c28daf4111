# TW_LIST_UNUSED (the asan preset): every function is compiled into a section of its own and
# every executable is linked by lld with unused sections collected, the collected ones listed
# (--print-gc-sections) with the files each link loaded (--trace). The lists go beside the
# executables, EXE.gc-sections (cmake/link_listing.sh); tools/list_unused.py reads them and
# names the functions of the tree that no executable calls. The sanitizer build is unoptimised,
# so no call is inlined away: a section kept is a function used. Under AddressSanitizer an
# object's data is kept whole (the records of its globals refer to it), its vtables among it, so
# no virtual function is collected.
option(TW_LIST_UNUSED "List the functions no executable uses (lld's collected sections beside each executable)" OFF)

# The test programs and their helpers' libraries: their code is left out of the listing.
function(tw_mark_test_target target)
  set_property(GLOBAL APPEND PROPERTY TW_TEST_TARGETS ${target})
endfunction()

function(tw_write_test_targets)
  get_property(targets GLOBAL PROPERTY TW_TEST_TARGETS)
  list(SORT targets)
  list(JOIN targets "\n" text)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/gc-sections-test-targets.txt" CONTENT "${text}\n" @ONLY)
endfunction()

if(TW_LIST_UNUSED)
  if(NOT TW_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT TW_LINKER STREQUAL "lld")
    message(FATAL_ERROR "TW_LIST_UNUSED needs the sanitizer build with clang and lld (the asan preset)")
  endif()
  add_compile_options(-ffunction-sections)
  # UBSan's check of the type of a function called through a pointer (-fsanitize=function, for
  # non-member functions) puts data before each function that refers to it across sections;
  # clang 14 cannot write that for the parts a coroutine is split into once each has a section
  # of its own ("Cannot represent a difference across sections"). This build goes without that
  # one check (the fuzz build keeps it).
  add_compile_options(-fno-sanitize=function)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--gc-sections,--print-gc-sections,--trace>")
  set(CMAKE_CXX_LINKER_LAUNCHER sh "${CMAKE_CURRENT_LIST_DIR}/link_listing.sh")
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_LINKER_LAUNCHER})
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL tw_write_test_targets)
endif()
