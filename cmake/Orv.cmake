# Helpers shared by every module's CMakeLists.txt.

set(ORV_TEST_UNITY_BATCH 8 CACHE STRING "Test sources compiled as one translation unit (1: each alone)")

# orv_add_module_dirs([EXCLUDE_FROM_ALL] <roots>...)
# Adds each folder below the given roots that holds a CMakeLists.txt. With EXCLUDE_FROM_ALL their
# targets are only built when something else needs them.
function(orv_add_module_dirs)
  cmake_parse_arguments(A "EXCLUDE_FROM_ALL" "" "" ${ARGN})
  set(exclude)
  if(A_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  foreach(root ${A_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
    list(SORT lists)
    foreach(l ${lists})
      get_filename_component(d ${l} DIRECTORY)
      add_subdirectory(${d} ${exclude})
    endforeach()
  endforeach()
endfunction()

# orv_module_sources(<out var> <patterns>...)
# The files of the current folder matching the patterns (relative to it), less those of subfolders
# that hold a CMakeLists.txt of their own (other modules).
function(orv_module_sources out)
  set(globs)
  foreach(p ${ARGN})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${p})
  endforeach()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${globs})
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(l ${sublists})
    get_filename_component(d ${l} DIRECTORY)
    set(kept)
    foreach(f ${srcs})
      string(FIND "${f}" "${d}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${f})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# orv_source_pch()
# Every library and program of platform/, src/, tools/ and fuzz/ (not the test programs, which have
# their own set) uses one precompiled set of the standard headers the sources include most, built once
# in `orv_source_pch`: parsing those is about a third of a library source's compile, loading them a
# tenth of a second. Run at the end of the top level's configure, once every target is defined.
# The set is visible in every such source: include what you use.
function(orv_source_pch)
  set(src ${CMAKE_BINARY_DIR}/orv_source_pch.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Only there to build the sources' precompiled headers.\n")
  add_library(orv_source_pch OBJECT ${src})
  target_link_libraries(orv_source_pch PRIVATE Threads::Threads)
  # Without the header's time in it, clang's precompiled header from the compiler cache is valid in
  # another clone.
  target_compile_options(orv_source_pch PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Xclang -fno-pch-timestamp>)
  target_precompile_headers(orv_source_pch PRIVATE
    <algorithm> <atomic> <cfloat> <chrono> <climits> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <functional> <initializer_list> <limits> <map> <memory> <mutex> <new> <string>
    <thread> <unordered_map> <utility> <vector>)
  set(dirs)
  orv_added_dirs(dirs ${CMAKE_SOURCE_DIR})
  list(FILTER dirs INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/(platform|src|tools|fuzz)/")
  foreach(d ${dirs})
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      get_target_property(own ${t} PRECOMPILE_HEADERS)
      get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
      if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND NOT own AND NOT reuse)
        target_precompile_headers(${t} REUSE_FROM orv_source_pch)
      endif()
    endforeach()
  endforeach()
endfunction()

# orv_added_dirs(<list var> <dir>): appends every folder added below that one (add_subdirectory).
function(orv_added_dirs var dir)
  set(out ${${var}})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subs})
    list(APPEND out ${d})
    orv_added_dirs(out ${d})
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# orv_library(<target> [DEPS <targets>...] [PRIVATE <targets>...] [EXCLUDE <regex>])
# DEPS are used in the library's headers, so its callers see them too; PRIVATE only in its sources.
# A static library of every .cpp below the current folder but those of subfolders that are libraries of
# their own. With no sources yet it is an interface library, so callers can already link it.
function(orv_library target)
  cmake_parse_arguments(A "" "EXCLUDE" "DEPS;PRIVATE" ${ARGN})
  orv_module_sources(srcs *.cpp *.c)
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads)
    if(A_PRIVATE)
      target_link_libraries(${target} PRIVATE ${A_PRIVATE})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(${target} INTERFACE ${A_DEPS} ${A_PRIVATE} Threads::Threads)
  endif()
endfunction()

# orv_test_paths(<target> <NAME> <path> [<NAME> <path>...])
# Gives the test program's sources each NAME as a `const char*` holding the path (generator
# expressions allowed). The paths are defined in one generated source per NAME instead of on every
# compile command, so a clone in another folder still hits the compiler cache for the rest. The
# names are declared in one header of the precompiled test headers (every NAME of every program;
# a program using a NAME it was not given fails to link), and nothing is included before those:
# GCC drops a precompiled header that comes after any other code.
function(orv_test_paths target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  while(ARGN)
    list(POP_FRONT ARGN name value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    file(GENERATE OUTPUT ${dir}/${name}.cpp CONTENT
         "extern \"C\" const char orv_path_${name}[] = \"${value}\";\n")
    target_sources(${target} PRIVATE ${dir}/${name}.cpp)
    set_source_files_properties(${dir}/${name}.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set_property(GLOBAL APPEND PROPERTY ORV_TEST_PATH_NAMES ${name})
  endwhile()
endfunction()

# Writes the declarations of every test path name (see orv_test_paths), at the end of the top
# level's configure, once all names are known; the file changes only when the names do.
function(orv_write_test_path_header)
  get_property(names GLOBAL PROPERTY ORV_TEST_PATH_NAMES)
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(text "// Test program paths (generated; each program defines those it was given).\n#pragma once\n")
  foreach(name ${names})
    string(APPEND text "extern \"C\" const char orv_path_${name}[];\n#define ${name} orv_path_${name}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/orv_test_include/orv_test_paths.h CONTENT "${text}")
  # The header's digest on the compile line of the precompiled headers and of every test source,
  # so neither the build nor the compiler cache can pair a precompiled header with another text.
  string(MD5 digest "${text}")
  set_property(TARGET orv_test_paths_digest PROPERTY
               INTERFACE_COMPILE_DEFINITIONS ORV_TEST_PATHS_DIGEST=${digest})
endfunction()

# orv_test_flags(<target>)
# Test sources build for speed of building: -O0 with line tables only in the optimised build types
# (the libraries under test keep the project's optimisation; a third less compile time than -O1, and
# the test programs spend their time in the libraries). The precompiled headers take the same flags,
# or the compiler would not use them.
# A type of a source's anonymous namespace under a test class is no fault in a batch of sources
# compiled as one (see orv_test_unity_sources), though GCC warns of it there.
function(orv_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0 -g1>)
  if(ORV_TEST_UNITY_BATCH GREATER 1)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# orv_test_pch(<target>)
# The test program uses the precompiled GoogleTest and standard headers, built once for all of them.
function(orv_test_pch target)
  orv_test_flags(${target})
  if(NOT TARGET orv_test_pch)
    set(src ${CMAKE_BINARY_DIR}/orv_test_pch.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// Only there to build the test programs' precompiled headers.\n")
    add_library(orv_test_pch OBJECT ${src})
    orv_test_flags(orv_test_pch)
    add_library(orv_test_paths_digest INTERFACE)
    target_link_libraries(orv_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads
                          orv_test_paths_digest)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orv_write_test_path_header)
    # Through the include path, so that the precompiled header holds no absolute path.
    target_include_directories(orv_test_pch PRIVATE ${CMAKE_BINARY_DIR}/orv_test_include)
    target_precompile_headers(orv_test_pch PRIVATE
      <orv_test_paths.h> <gtest/gtest.h>
      <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
      <map> <memory> <mutex> <string> <thread> <vector>)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/orv_test_include)
  target_link_libraries(${target} PRIVATE orv_test_paths_digest)
  target_precompile_headers(${target} REUSE_FROM orv_test_pch)
endfunction()

# orv_test_unity_sources(<target> <sources var>)
# Test sources compiled ORV_TEST_UNITY_BATCH at a time: each batch is one generated source that
# includes them (by a path relative to it, so the compiler cache still matches in another clone),
# and the list in <sources var> becomes those generated sources. A batch that does not compile as
# one (two sources' helpers of the same name) is compiled source by source by the compiler
# launcher, which joins the objects (cmake/unity-compile.sh): a clash costs time, never the build.
function(orv_test_unity_sources target var)
  set(srcs ${${var}})
  list(LENGTH srcs n)
  if(ORV_TEST_UNITY_BATCH LESS 2 OR n LESS 2 OR NOT ORV_CCACHE)
    return()
  endif()
  list(SORT srcs)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(out)
  set(text)
  set(k 0)
  set(i 0)
  foreach(src ${srcs})
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR i "${i} + 1")
    if(i EQUAL ORV_TEST_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${dir}/unity_${k}.cpp CONTENT "${text}")
      list(APPEND out ${dir}/unity_${k}.cpp)
      math(EXPR k "${k} + 1")
      set(i 0)
      set(text)
    endif()
  endforeach()
  if(text)
    file(CONFIGURE OUTPUT ${dir}/unity_${k}.cpp CONTENT "${text}")
    list(APPEND out ${dir}/unity_${k}.cpp)
  endif()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# orv_tests(<target> [DEPS <targets>...] [EXCLUDE <regex>] [ONLY <regex>])
# One GoogleTest executable of every .cpp below the current folder, less the subfolders with a
# CMakeLists.txt of their own (test programs of their own).
function(orv_tests target)
  cmake_parse_arguments(A "" "EXCLUDE;ONLY" "DEPS" ${ARGN})
  orv_module_sources(srcs *.cpp)
  # A folder's tests in two programs: EXCLUDE leaves out the sources whose path matches, ONLY keeps
  # those alone.
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(A_ONLY)
    list(FILTER srcs INCLUDE REGEX "${A_ONLY}")
  endif()
  if(NOT srcs)
    return()
  endif()
  orv_test_unity_sources(${target} srcs)
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform
                             ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock Threads::Threads)
  orv_test_paths(${target} ORV_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  orv_test_pch(${target})
  orv_gtest_entries(${target})
  orv_shuffle_repeat_test(${target})
endfunction()

# orv_gtest_entries(<target>)
# The CTest entries of a GoogleTest program: one per test (labelled per_test, named as the test, so
# "ctest -R Suite.Name" runs one), and the whole program in one process, named as the program, in
# the Whole configuration (labelled whole_program): "ctest -C Whole -LE per_test" runs every test
# once with a process per program rather than per test, as ./orv.sh test does; a failing program
# prints its failing tests' output and names ("[  FAILED  ] Suite.Name").
function(orv_gtest_entries target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 120 LABELS per_test)
  # Each program keeps its save files (the Steam stand-in's remote storage) in a folder of its own,
  # emptied before the run, never in the user's home or beside another program's.
  set(remote ${CMAKE_CURRENT_BINARY_DIR}/${target}_remote)
  add_test(NAME ${target} CONFIGURATIONS Whole
           COMMAND sh -c "rm -rf '${remote}' && exec \"$0\" --gtest_brief=1" $<TARGET_FILE:${target}>
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${target} PROPERTIES LABELS whole_program TIMEOUT 1800 ENVIRONMENT "ORV_STEAM_REMOTE_DIR=${remote}")
endfunction()

# orv_time_bounds_test(<name> <target> <gtest filter>)
# The tests of the filter with their bounds on the machine's wall or processor time checked
# (ORV_TIME_BOUNDS=1, tests/TimeBounds.h): those figures are the machine's, not the code's, so the
# entry is in the Nightly configuration (labelled timing), which ./orv.sh test leaves out; the
# suite's own run of the same tests decides from what the code did.
function(orv_time_bounds_test name target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${name} CONFIGURATIONS Nightly COMMAND ${target} --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES LABELS timing TIMEOUT 600 RUN_SERIAL TRUE ENVIRONMENT "ORV_TIME_BOUNDS=1")
endfunction()

# orv_shuffle_repeat_test(<target>)
# The whole test program run three times in one process, in a shuffled order each time, so that
# a test that leaves state behind for another one fails. The runs of all programs take a few
# minutes, so they are in the Nightly configuration (labelled shuffle_repeat): a plain ctest
# leaves them out, "ctest -C Nightly -L shuffle_repeat" runs them (./orv.sh test after the suite,
# and ./orv.sh shuffle alone).
function(orv_shuffle_repeat_test target)
  set(remote ${CMAKE_CURRENT_BINARY_DIR}/${target}_remote_shuffled)
  add_test(NAME ${target}_shuffle_repeat CONFIGURATIONS Nightly
           COMMAND sh -c "rm -rf '${remote}' && exec \"$0\" --gtest_repeat=3 --gtest_shuffle" $<TARGET_FILE:${target}>
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${target}_shuffle_repeat PROPERTIES LABELS shuffle_repeat TIMEOUT 1800
                       ENVIRONMENT "ORV_STEAM_REMOTE_DIR=${remote}")
endfunction()

# orv_fuzzer(<target> SOURCES <files>... [DEPS <targets>...]) - a libFuzzer target (ORV_FUZZ builds).
function(orv_fuzzer target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE ${A_DEPS} Threads::Threads)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address)
endfunction()

# orv_below_game_components(<target>...)
# Targets below the game library whose code reaches the object components the game library
# defines (flight, script control, player effect): their type information lives above, so the
# undefined-behaviour sanitizer's vptr checks, which read it, are left out of these targets.
function(orv_below_game_components)
  if(ORV_SANITIZE)
    foreach(t ${ARGN})
      if(TARGET ${t})
        target_compile_options(${t} PRIVATE -fno-sanitize=vptr)
      endif()
    endforeach()
  endif()
endfunction()
