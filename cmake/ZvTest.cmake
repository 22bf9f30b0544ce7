# zv_add_test(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable, registered as one test. On the Windows build the
# test runs under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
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
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ZV_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
