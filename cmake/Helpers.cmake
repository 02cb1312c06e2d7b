# Shared build helpers.

# Warnings for the project's own code. Generated code is compiled without them.
function(nerova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Test code (test programs, the fuzz targets' replay drivers and seed writers) ships nothing. In
# RelWithDebInfo it carries line tables only (-g1): that is all a failure report or a backtrace
# needs, and the large test functions compile in about two thirds of the time that full debug
# information takes (test programs also drop optimisation, below). It links with lld when installed, twice as fast as the default linker.
# The deliverables keep the build type's flags and the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld NEROVA_HAVE_LLD)
set(NEROVA_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)
set(NEROVA_TEST_LINK_OPTIONS "")
if(NEROVA_HAVE_LLD)
  set(NEROVA_TEST_LINK_OPTIONS -fuse-ld=lld)
endif()

# nerova_test_code(<target>): the settings of test code above, for one target.
function(nerova_test_code target)
  target_compile_options(${target} PRIVATE ${NEROVA_TEST_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${NEROVA_TEST_LINK_OPTIONS})
endfunction()

# nerova_test_code_folder(): the same for every target of the calling folder and its sub-folders
# defined after the call.
function(nerova_test_code_folder)
  add_compile_options(${NEROVA_TEST_COMPILE_OPTIONS})
  add_link_options(${NEROVA_TEST_LINK_OPTIONS})
endfunction()

# The test programs' own code (test cases, fixtures, the GoogleTest and gMock templates they
# instantiate) is compiled without optimisation in every tree: it is where most of the compile
# time of a tree goes, it runs for a moment beside the libraries it drives, and -O0 compiles it in
# about two thirds of the time (half under the sanitizers). The libraries under test keep their
# tree's flags. Fuzz targets and benchmarks keep theirs: their speed is what they measure.
set(NEROVA_TEST_PROGRAM_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O0>)

# nerova_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program whose cases are registered with CTest under one label.
function(nerova_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main
                        Threads::Threads)
  nerova_warnings(${name})
  nerova_test_code(${name})
  target_compile_options(${name} PRIVATE ${NEROVA_TEST_PROGRAM_COMPILE_OPTIONS})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()

# nerova_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Benchmark programs ship nothing either: line tables only, as test code (debug information does
# not change the code), but the default linker, so that their figures stay comparable.
function(nerova_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/common)
  target_compile_options(${name} PRIVATE ${NEROVA_TEST_COMPILE_OPTIONS})
  nerova_warnings(${name})
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(nerova_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
