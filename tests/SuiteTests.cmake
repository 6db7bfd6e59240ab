# oxbrow_add_suite_tests(<target> [PREFIX <text>] [ENVIRONMENT <list>])
#
# Registers one CTest test per GoogleTest suite of <target>, run as
# "<target> --gtest_filter=<suite>.*". The suites are listed when ctest starts (the program must
# be built by then), so new suites need no configure step. A failing case is named in the test's
# output, and the summary at its end lists every failing case by name.
function(oxbrow_add_suite_tests target)
  cmake_parse_arguments(arg "" "PREFIX" "ENVIRONMENT" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "\
set(binary [==[$<TARGET_FILE:${target}>]==])
set(prefix [==[${arg_PREFIX}]==])
set(environment [==[${arg_ENVIRONMENT}]==])
if(NOT EXISTS \"\${binary}\")
  add_test(\"\${prefix}${target}_NOT_BUILT\" \"\${prefix}${target}_NOT_BUILT\")
  return()
endif()
execute_process(COMMAND \"\${binary}\" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR \"Listing the tests of \${binary} failed (\${status}):\\n\${listing}\")
endif()
string(REPLACE \";\" \"\" listing \"\${listing}\")
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
  if(line MATCHES \"^([^ #][^ ]*)\\\\.( .*)?$\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_test(\"\${prefix}\${suite}\" \"\${binary}\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${prefix}\${suite}\" PROPERTIES ENVIRONMENT \"\${environment}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
