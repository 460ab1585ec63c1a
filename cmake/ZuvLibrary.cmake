# Helpers that keep a library, its tests and its benchmarks to a few lines.
#
#   zuv_add_library(KybIO LINKS Kyb)
#
# builds lib<target>.so from every .cpp/.h in the calling folder, exports what the
# library marks with its export macro (symbols are hidden by default), and builds
# the GoogleTest program from tests/*.cpp when that folder exists. A test folder
# with its own main.cpp links gtest without gtest_main. TEST_LINKS names what the
# tests link besides the library, e.g. support libraries of src/testing.

function(zuv_add_library target)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS;TEST_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # Header templates only, so far: nothing to build but the include path.
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
    if(ZUV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      zuv_add_tests(${target} ${ARG_TEST_LINKS})
    endif()
    return()
  endif()
  add_library(${target} SHARED ${sources} ${headers})
  zuv_moc_if_needed(${target} ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  if(ZUV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    zuv_add_tests(${target} ${ARG_TEST_LINKS})
  endif()
  if(ZUV_FUZZ AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    zuv_add_fuzzers(${target})
  endif()
endfunction()

# moc runs only over targets whose files declare Qt meta-objects; elsewhere it
# would only cost build time. Adding the first Q_OBJECT to a target needs a
# fresh cmake run.
function(zuv_moc_if_needed target)
  foreach(file ${ARGN})
    file(STRINGS ${file} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(declarations)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

#   zuv_add_test_support(KybImageTestSupport LINKS KybEllipse KybImage)
#
# builds a static support library of the tests and benchmarks (src/testing) from
# every .cpp/.h in the calling folder, with its own tests/ like a library.
function(zuv_add_test_support target)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  zuv_moc_if_needed(${target} ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  if(ZUV_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    zuv_add_tests(${target} ${ARG_TEST_LINKS})
  endif()
endfunction()

# Every fuzz/fuzz_<name>.cpp beside a library becomes a libFuzzer program fuzz_<name>.
function(zuv_add_fuzzers target)
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
  foreach(source ${fuzz_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${target})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endforeach()
endfunction()

# zuv_add_tests(<target> <test links...>)
function(zuv_add_tests target)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gui)
    zuv_add_gui_tests(${target} ${ARGN})
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT test_sources)
    return()
  endif()
  set(test_target ${target}_tests)
  add_executable(${test_target} ${test_sources})
  zuv_moc_if_needed(${test_target} ${test_sources})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
    target_link_libraries(${test_target} PRIVATE ${target} ${ARGN} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${test_target} PRIVATE ${target} ${ARGN} GTest::gtest_main GTest::gmock)
  endif()
  target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${test_target} PRIVATE
    ZUV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  set_target_properties(${test_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # KYB_CONSOLE keeps start-up from redirecting the test's output into a log file.
  gtest_discover_tests(${test_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KYB_CONSOLE=tty;QT_QPA_PLATFORM=offscreen")
endfunction()

# tests/gui/*.cpp of a library become <target>_gui_tests: a QGuiApplication
# exists while they run, and OpenGL works on the display that scripts/test
# provides (QT_QPA_PLATFORM=offscreen renders through it).
function(zuv_add_gui_tests target)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gui/*.cpp)
  set(test_target ${target}_gui_tests)
  add_executable(${test_target} ${test_sources})
  zuv_moc_if_needed(${test_target} ${test_sources})
  target_link_libraries(${test_target} PRIVATE ${target} ${ARGN} ZuvGuiTestMain GTest::gmock)
  target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set_target_properties(${test_target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${test_target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KYB_CONSOLE=tty;QT_QPA_PLATFORM=offscreen" LABELS gui)
endfunction()

# zuv_add_benchmark(<name> <sources...> LINKS <libs...>)
#
# With the tests, every benchmark program also becomes the test <name>_smoke:
# the smallest case of each benchmark, run once (see ZuvBenchSmoke.cmake), so
# that a crash in it, in the code it compares with or at exit fails the tests.
function(zuv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  if(ZUV_BUILD_TESTS)
    add_test(NAME ${name}_smoke
             COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZuvBenchSmoke.cmake)
    set_tests_properties(${name}_smoke PROPERTIES
      ENVIRONMENT "KYB_CONSOLE=tty;QT_QPA_PLATFORM=offscreen" LABELS bench_smoke)
  endif()
endfunction()
