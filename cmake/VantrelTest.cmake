# vantrel_test(NAME SOURCES... LIBS ...) builds one GoogleTest binary from the
# test sources beside the code and registers every case with CTest.
include(GoogleTest)

function(vantrel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    # On Windows the tests share the one real drive C: (see TempDrive).
    list(APPEND ARG_PROPERTIES RESOURCE_LOCK drive_c)
  endif()
  # The quick loop (ctest -L quick) runs every test that needs no files made
  # for it first.
  if(NOT "FIXTURES_REQUIRED" IN_LIST ARG_PROPERTIES)
    list(APPEND ARG_PROPERTIES LABELS quick)
  endif()
  set(discovery)
  if(CMAKE_CROSSCOMPILING)
    # Listing the cases runs the .exe under Wine; at test time it runs in the
    # test run's own Wine prefix rather than in one the build would make.
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${discovery} PROPERTIES ${ARG_PROPERTIES})
endfunction()
