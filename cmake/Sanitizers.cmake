# Sanitizer builds: -DNEROVA_SANITIZE=address (AddressSanitizer and UndefinedBehaviorSanitizer)
# or thread (ThreadSanitizer). A fuzz build (-DNEROVA_FUZZ=ON, cmake/Fuzz.cmake) brings
# AddressSanitizer and UndefinedBehaviorSanitizer of its own. Include after cmake/Fuzz.cmake.
#
# These trees check behaviour and ship nothing. In RelWithDebInfo they build at -O1 with line
# tables only (-gline-tables-only with clang, -g1 with gcc): the reports' stack traces stay whole
# and the code quick enough to run, and a tree compiles in about half the time of -O2 with full
# debug information.
#
# Undefined behaviour stops the program, so that a test that meets it fails instead of passing
# with a message in its log.
#
# With clang, programs and shared libraries use the shared sanitizer runtime, as they do with
# gcc: the libraries linked with --no-undefined find the sanitizer's symbols in it.

if(NEROVA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NEROVA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT NEROVA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "NEROVA_SANITIZE must be address, thread or empty")
endif()

if(NOT NEROVA_SANITIZE STREQUAL "" OR NEROVA_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(nerova_line_tables "-gline-tables-only")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE nerova_sanitizer_runtime_dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    add_link_options(-shared-libsan "LINKER:-rpath,${nerova_sanitizer_runtime_dir}")
    # The libFuzzer programs link libFuzzer's archive themselves (cmake/Fuzz.cmake):
    # -fsanitize=fuzzer would put the C++ library ahead of the shared runtime in the program's
    # list of libraries, and the runtime refuses to start unless it comes first.
    set(nerova_libfuzzer
        ${nerova_sanitizer_runtime_dir}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
    if(EXISTS ${nerova_libfuzzer})
      set(NEROVA_LIBFUZZER_LINK_OPTIONS
          "LINKER:--whole-archive,${nerova_libfuzzer},--no-whole-archive")
    endif()
  else()
    set(nerova_line_tables "-g1")
  endif()
  # Nothing here ships: everything links with lld when installed (cmake/Helpers.cmake).
  add_link_options(${NEROVA_TEST_LINK_OPTIONS})
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 ${nerova_line_tables} -DNDEBUG")
  endforeach()
endif()
