# Helpers shared by every folder's CMakeLists.txt.

# Adds every directory below ROOT that has a CMakeLists.txt, in sorted order.
function(bv_add_tree root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*CMakeLists.txt)
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(name ${list_file} NAME)
    if(NOT name STREQUAL "CMakeLists.txt")
      continue()
    endif()
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# bv_library(NAME DEPS dep... [SOURCES extra...])
# A static library of every .cpp in the calling folder (not below it).
function(bv_library name)
  cmake_parse_arguments(L "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs AND NOT L_SOURCES)
    # A folder that has only headers so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${L_SOURCES})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# bv_test(NAME LIBS lib... [SOURCES ...])
# One GoogleTest executable of every .cpp in the calling folder; each test case is a CTest test.
function(bv_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${srcs} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} bv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "BV_SOURCE_DIR=${PROJECT_SOURCE_DIR};BV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# bv_bench(NAME LIBS lib... [SOURCES ...])
function(bv_bench name)
  cmake_parse_arguments(B "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT B_SOURCES)
    return()
  endif()
  add_executable(${name} ${srcs} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
