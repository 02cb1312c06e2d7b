# libFuzzer targets and the replay of their regression inputs.
#
# Every build (gcc included) replays what a target keeps: the inputs under
# fuzz/<area>/regressions/<name>/ and the seeds of its seed writer, through the target's
# LLVMFuzzerTestOneInput and a small driver main, as CTest tests labelled <area>. With
# -DNEROVA_FUZZ=ON (clang only) the whole build is instrumented for coverage and built with
# AddressSanitizer and UndefinedBehaviorSanitizer, each target also becomes a libFuzzer
# program in <build>/fuzz/bin/, and its seeds are written to <build>/fuzz/seeds/<name>/ at
# build time. `cmake --build <build> --target nerova_fuzzers` builds all of that;
# scripts/fuzz runs it.

option(NEROVA_FUZZ "Build the libFuzzer programs under fuzz/ (clang only)" OFF)

if(NEROVA_FUZZ)
  if(NOT CMAKE_C_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NEROVA_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(NOT NEROVA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "NEROVA_FUZZ brings its own sanitizers: leave NEROVA_SANITIZE empty")
  endif()
  # Libraries get the coverage instrumentation without libFuzzer's main; only the fuzz
  # programs link libFuzzer itself. Undefined behaviour stops the program, so that libFuzzer
  # sees it as a crash.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(NOT TARGET nerova_fuzzers)
    add_custom_target(nerova_fuzzers)
  endif()
endif()

set(NEROVA_FUZZ_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../fuzz/common)

# nerova_add_fuzzer(<name> SOURCES <files...> LINK <libs...> [SEEDS_FROM <executable-target>])
#
# <name>: the parser's name; SOURCES hold LLVMFuzzerTestOneInput (and, optionally,
# LLVMFuzzerInitialize). LINK lists what they need: targets, or link flags starting with "-".
# A LINK target that this build does not have (its folder is not among NEROVA_PARTS) leaves
# the fuzzer out. SEEDS_FROM names an executable that, run as `<exe> <output-dir>`, writes
# seed inputs made by the project's own code. The CTest label is the name of the folder under
# fuzz/ that calls this.
function(nerova_add_fuzzer name)
  cmake_parse_arguments(F "" "SEEDS_FROM" "SOURCES;LINK" ${ARGN})
  if(NOT F_SOURCES)
    message(FATAL_ERROR "nerova_add_fuzzer(${name}): SOURCES is required")
  endif()
  foreach(lib IN LISTS F_LINK)
    if(NOT lib MATCHES "^-" AND NOT TARGET ${lib})
      message(STATUS "fuzzer ${name} left out: ${lib} is not built")
      return()
    endif()
  endforeach()
  if(F_SEEDS_FROM AND NOT TARGET ${F_SEEDS_FROM})
    message(FATAL_ERROR "nerova_add_fuzzer(${name}): no target ${F_SEEDS_FROM}")
  endif()
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)

  # The target's own code, compiled once for the replay driver and the libFuzzer program. Both
  # link LINK themselves: the objects of an object library reach only what links it directly.
  add_library(${name}_fuzz_target OBJECT ${F_SOURCES})
  target_include_directories(${name}_fuzz_target PRIVATE ${NEROVA_FUZZ_SUPPORT_DIR})
  target_link_libraries(${name}_fuzz_target PRIVATE ${F_LINK})
  nerova_warnings(${name}_fuzz_target)

  # The replay driver: every build. Its main is compiled once and shared by every target.
  if(NOT TARGET nerova_fuzz_replay_main)
    add_library(nerova_fuzz_replay_main OBJECT ${NEROVA_FUZZ_SUPPORT_DIR}/replay_main.cc)
    nerova_warnings(nerova_fuzz_replay_main)
  endif()
  add_executable(${name}_replay)
  target_link_libraries(${name}_replay PRIVATE ${name}_fuzz_target ${F_LINK} nerova_fuzz_replay_main)

  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions/${name})
  # A folder added later makes the next build configure again and register its test; files
  # added to a registered folder are found when the test runs.
  file(GLOB kept_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/regressions/*)
  if(IS_DIRECTORY ${regressions})
    add_test(NAME fuzz_${name}_regressions COMMAND ${name}_replay ${regressions})
    set_tests_properties(fuzz_${name}_regressions PROPERTIES LABELS ${area})
  endif()
  if(F_SEEDS_FROM)
    add_test(NAME fuzz_${name}_seeds
      COMMAND sh -c "d=$(mktemp -d) && \"$1\" \"$d\" && \"$2\" \"$d\"; rc=$?; rm -rf \"$d\"; exit $rc"
              sh $<TARGET_FILE:${F_SEEDS_FROM}> $<TARGET_FILE:${name}_replay>)
    set_tests_properties(fuzz_${name}_seeds PROPERTIES LABELS ${area})
  endif()

  if(NOT NEROVA_FUZZ)
    return()
  endif()

  # The libFuzzer program and its seeds: fuzz builds only.
  add_executable(${name}_fuzzer)
  target_link_libraries(${name}_fuzzer PRIVATE ${name}_fuzz_target ${F_LINK})
  if(NEROVA_LIBFUZZER_LINK_OPTIONS)  # with the shared sanitizer runtime (cmake/Sanitizers.cmake)
    target_link_options(${name}_fuzzer PRIVATE ${NEROVA_LIBFUZZER_LINK_OPTIONS})
  else()
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  endif()
  set_target_properties(${name}_fuzzer PROPERTIES
    OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
  add_dependencies(nerova_fuzzers ${name}_fuzzer)
  # Where the fuzzer's found inputs are to be kept, for scripts/fuzz to name.
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/regression-folders/${name} "${regressions}\n")

  if(F_SEEDS_FROM)
    set(seeds ${CMAKE_BINARY_DIR}/fuzz/seeds/${name})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
      COMMAND ${F_SEEDS_FROM} ${seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${F_SEEDS_FROM}
      COMMENT "Writing the seeds of ${name}")
    add_custom_target(${name}_seed_corpus DEPENDS ${stamp})
    add_dependencies(nerova_fuzzers ${name}_seed_corpus)
  endif()
endfunction()
