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

# Picture fixtures are written by ImageMagick and the other tools, not by the
# program, so a build of the same checkout may take another build's instead
# of making them again (the test command's sanitizer build takes the normal
# build's): VANTREL_FIXTURES_FROM names that build's folder.
set(VANTREL_FIXTURES_FROM "" CACHE PATH
    "A build of the same checkout whose picture fixtures this build takes")

# Adds the test NAME that makes the fixture folder OUT_DIR by running SCRIPT
# with OUT_DIR and ARGS, or, with VANTREL_FIXTURES_FROM, copies that build's
# folder of the same place; ALSO_MADE marks a second script into a folder
# another test makes, which then has nothing to copy. It sets up the CTest
# fixture SETUP, which the tests that read the folder require.
function(vantrel_fixture name script out_dir)
  cmake_parse_arguments(ARG "ALSO_MADE" "SETUP" "ARGS" ${ARGN})
  if(VANTREL_FIXTURES_FROM)
    file(RELATIVE_PATH place ${CMAKE_BINARY_DIR} ${out_dir})
    if(ARG_ALSO_MADE)
      add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E true)
    else()
      add_test(NAME ${name}
               COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTREL_FIXTURES_FROM}/${place}
                       ${out_dir})
    endif()
  else()
    add_test(NAME ${name} COMMAND bash ${script} ${out_dir} ${ARG_ARGS})
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${ARG_SETUP})
endfunction()
