# Helpers shared by every folder's CMakeLists.

# ostrel_test(NAME SOURCES... LIBS libs... [DEMO_PORTAL] [GUI] [PRIVATE_CUPS]):
# one GoogleTest binary registered with CTest, run from the source tree's
# tests/fixtures folder, linked with the shared test helpers
# (ostrel_test_support). DEMO_PORTAL: its tests serve copies of the
# demonstration database that the test run creates once (the demo_portal
# fixture). PRIVATE_CUPS: they print on the private CUPS scheduler (the
# private_cups fixture), one test at a time. Each test carries one label:
# "print" (PRIVATE_CUPS), "gui" (GUI: widgets on the offscreen platform),
# "server" (DEMO_PORTAL, PRIVATE_POSTGRES), otherwise "unit".
function(ostrel_test name)
  cmake_parse_arguments(ARG "DEMO_PORTAL;GUI;PRIVATE_CUPS;PRIVATE_POSTGRES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ostrel_test_support GTest::gmock
    GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    OSTREL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    OSTREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  set(label unit)
  if(ARG_DEMO_PORTAL)
    # The test discovery passes a property one value long: the demonstration
    # database and the private PostgreSQL server together are one fixture.
    if(ARG_PRIVATE_POSTGRES)
      set(fixture portal_stores)
    else()
      set(fixture demo_portal)
    endif()
    list(APPEND properties
      ENVIRONMENT_MODIFICATION
        "OSTREL_DEMO_PORTAL=set:${CMAKE_BINARY_DIR}/tests/demo-portal/portal.db"
      FIXTURES_REQUIRED ${fixture})
    set(label server)
  elseif(ARG_PRIVATE_POSTGRES)
    list(APPEND properties FIXTURES_REQUIRED private_postgres)
    set(label server)
  endif()
  if(ARG_GUI)
    set(label gui)
  endif()
  if(ARG_PRIVATE_CUPS)
    list(APPEND properties
      ENVIRONMENT_MODIFICATION "CUPS_SERVER=set:${OSTREL_PRIVATE_CUPS_DIR}/cups.sock"
      FIXTURES_REQUIRED private_cups RESOURCE_LOCK private_cups)
    set(label print)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties} LABELS ${label})
endfunction()

# The private CUPS scheduler of the printing tests (tests/fixtures/cups/
# private-cups.sh): started before the first test that needs it and stopped
# after the last, in a folder under /tmp named after this build tree, so that
# two build trees never share one and the socket's path stays short.
function(ostrel_private_cups_fixture)
  string(MD5 hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${hash}" 0 12 hash)
  set(OSTREL_PRIVATE_CUPS_DIR "/tmp/ostrel-cups-${hash}" PARENT_SCOPE)
  set(script ${PROJECT_SOURCE_DIR}/tests/fixtures/cups/private-cups.sh)
  add_test(NAME private_cups_start COMMAND ${script} start /tmp/ostrel-cups-${hash})
  add_test(NAME private_cups_stop COMMAND ${script} stop /tmp/ostrel-cups-${hash})
  set_tests_properties(private_cups_start PROPERTIES FIXTURES_SETUP private_cups LABELS print)
  set_tests_properties(private_cups_stop PROPERTIES FIXTURES_CLEANUP private_cups LABELS print)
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
    set_tests_properties(${name}_corpus PROPERTIES LABELS unit)
  endif()
endfunction()
