# One static library per layer; its sources are every .cpp/.h in the layer's folder tree.
function(dormivox_layer name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(NOT name STREQUAL "dormivox_dsp")
    # QML declares some of these classes as foreign types: it needs their meta-type description.
    qt_extract_metatypes(${name})
  endif()
  if(DORMIVOX_PCH AND NOT name STREQUAL "dormivox_dsp")
    target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/DormivoxPch.h")
  endif()
endfunction()

# One GoogleTest executable per test folder; every .cpp in it is part of the executable.
function(dormivox_test_suite name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources} "${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # Precompiled together with the printers every test uses for readable Qt values.
  target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/DormivoxPch.h"
    "${PROJECT_SOURCE_DIR}/tests/common/QtPrinters.h" <gtest/gtest.h>)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    DORMIVOX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    DORMIVOX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
