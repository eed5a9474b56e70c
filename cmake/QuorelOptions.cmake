# Interface targets carrying the project's compile policy; every target links them
# instead of relying on global flags.
add_library(quorel_warnings INTERFACE)
target_compile_options(quorel_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)

add_library(quorel_sanitizers INTERFACE)
# g++ 12 reports libstdc++'s own std::regex/std::function internals as maybe-uninitialized once the
# sanitizers' instrumentation changes inlining; the warning stays on in the normal build.
if(QUOREL_SANITIZE OR QUOREL_TSAN)
  target_compile_options(quorel_sanitizers INTERFACE -Wno-maybe-uninitialized)
endif()
if(QUOREL_SANITIZE)
  target_compile_options(quorel_sanitizers INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                     -fno-sanitize-recover=undefined)
  target_link_options(quorel_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QUOREL_TSAN)
  target_compile_options(quorel_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quorel_sanitizers INTERFACE -fsanitize=thread)
endif()

if(QUOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUOREL_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  if(QUOREL_FUZZ_SANITIZERS)
    target_compile_options(quorel_sanitizers INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                       -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quorel_sanitizers INTERFACE -fsanitize=address,undefined)
  else()
    target_compile_options(quorel_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
  endif()
endif()

# The distribution's hardening (FORTIFY, stack protector, full RELRO with BIND_NOW), as dpkg-buildflags gives
# it, so the packages carry it; the build type keeps its own -O and -g, and no path is mapped, so every
# worktree shares the compiler cache. Sanitizer and fuzz builds instrument instead.
add_library(quorel_hardening INTERFACE)
find_program(QUOREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(QUOREL_DPKG_BUILDFLAGS AND NOT (QUOREL_SANITIZE OR QUOREL_TSAN OR QUOREL_FUZZ))
  foreach(variavel CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${QUOREL_DPKG_BUILDFLAGS} --get ${variavel}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
    if(variavel STREQUAL LDFLAGS)
      target_link_options(quorel_hardening INTERFACE ${flags})
    else()
      target_compile_options(quorel_hardening INTERFACE ${flags})
    endif()
  endforeach()
endif()

add_library(quorel_policy INTERFACE)
target_link_libraries(quorel_policy INTERFACE quorel_warnings quorel_sanitizers quorel_hardening)

# quorel_add_library(name SOURCES ... DEPS ...): a layer library with the project policy.
function(quorel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE quorel_policy ${ARG_PRIVATE_DEPS})
  target_link_libraries(${name} INTERFACE quorel_sanitizers)
endfunction()

# quorel_add_test(name SOURCES ... DEPS ... [LABELS ...]): a GoogleTest executable, one ctest entry per case.
function(quorel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main quorel_policy)
  target_compile_definitions(${name} PRIVATE QUOREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             QUOREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
endfunction()
