# Shared build helpers: warnings for our own code, and the test registration.

function(truco_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

function(truco_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  # GCC 12 reports string concatenation at -O2 and above as overlapping memcpy
  # (a known false positive in its std::string inlining).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# truco_library(name SOURCES ... [DEPS ...]): a static library of our own code,
# with the repository root on the include path (includes read "platform/...").
function(truco_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  truco_warnings(${name})
endfunction()

# truco_test(name SOURCES ... [DEPS ...]): one GoogleTest executable, one CTest entry.
function(truco_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  truco_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "TRUCO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;TRUCO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # Screen tests note the texts they showed; the translation check reads
  # them after every screen test of the run (tests/game/i18n).
  if("screen_harness" IN_LIST ARG_DEPS)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED i18n_shown_texts_clear FIXTURES_SETUP i18n_shown_texts)
  endif()
endfunction()
