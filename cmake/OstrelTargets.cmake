# Helpers shared by every folder's CMakeLists.

# ostrel_test(NAME SOURCES... LIBS libs...): one GoogleTest binary registered
# with CTest, run from the source tree's tests/fixtures folder.
function(ostrel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    OSTREL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    OSTREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# ostrel_fuzz_target(NAME SOURCE LIBS libs... CORPUS dir): with OSTREL_FUZZ a
# libFuzzer program; otherwise a plain program that replays the corpus, which
# CTest runs.
function(ostrel_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(OSTREL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
  endif()
endfunction()
