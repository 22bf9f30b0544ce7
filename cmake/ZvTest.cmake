# zv_add_test(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable. On the Windows build the test runs under Wine
# through CMAKE_CROSSCOMPILING_EMULATOR.
include(GoogleTest)

function(zv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zv_warnings)
  # Tests link the platform build whose calls they can make fail (platform/CMakeLists.txt).
  set_target_properties(${name} PROPERTIES ZV_FAULT_POINTS ON)
  if(TARGET GTest::gmock)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} gmock gtest_main)
  endif()
  zv_register_gtest(${name})
endfunction()

# zv_register_gtest(<name>): the ctest entries of one GoogleTest executable.
# On Linux every test case is an entry of its own (<name>.<Suite>.<Case>), so
# a failure names its case. Under Wine every start of a program costs
# seconds: the program stays one entry, and its cases' results go to
# <build>/test-results/<name>.xml, which names a failing case.
set(ZV_TEST_RESULTS ${PROJECT_BINARY_DIR}/test-results)
function(zv_register_gtest name)
  set(environment "ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZV_BINARY_DIR=${PROJECT_BINARY_DIR}")
  if(CMAKE_CROSSCOMPILING)
    file(MAKE_DIRECTORY ${ZV_TEST_RESULTS})
    # The program takes the path as Windows does: through Wine's drive Z:.
    add_test(NAME ${name}
      COMMAND ${name} --gtest_brief=1 --gtest_output=xml:Z:${ZV_TEST_RESULTS}/${name}.xml)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  gtest_discover_tests(${name} TEST_PREFIX ${name}. EXTRA_ARGS --gtest_brief=1
                       DISCOVERY_TIMEOUT 120 TEST_LIST ${name}_cases)
  # The module passes its PROPERTIES through a list, which splits a list
  # value such as ENVIRONMENT's: the cases get it once discovered instead.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${include_file}
       "if(${name}_cases)\n"
       "  set_tests_properties(\${${name}_cases} PROPERTIES ENVIRONMENT \"${environment}\")\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
