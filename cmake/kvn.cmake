# One library and one test binary per folder: sources are every *.cpp of the
# folder, tests every *_test.cpp beside them, fuzz targets (cmake/fuzz.cmake)
# every *_fuzz.cpp.

function(kvn_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER all EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(kvn_tests target dir)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE ${ARGN} kvn_testkit GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ${KVN_TEST_PROPERTIES})
endfunction()

# kvn_folder_library(NAME lib DEPS a b ...): the folder's library and its tests.
function(kvn_folder_library)
  cmake_parse_arguments(A "" "NAME" "DEPS" ${ARGN})
  kvn_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(srcs)
    add_library(${A_NAME} STATIC ${srcs})
  else()
    add_library(${A_NAME} INTERFACE)
  endif()
  if(srcs)
    target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  else()
    target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
  endif()
  kvn_tests(${A_NAME}_test ${CMAKE_CURRENT_SOURCE_DIR} ${A_NAME})
  kvn_fuzzers(${CMAKE_CURRENT_SOURCE_DIR} ${A_NAME})
endfunction()

# kvn_dist_program(target): a program file of the distribution goes out
# stripped, the compilers' .comment notes too; its debug information stays
# in the build tree (debug/NAME.debug, named in the program's
# .gnu_debuglink). The dynamic symbol table stays, so what KVN.EXE exports
# to its overlay is still there.
set(KVN_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug)
file(MAKE_DIRECTORY ${KVN_DEBUG_DIR})
function(kvn_dist_program target)
  set(debug ${KVN_DEBUG_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
    COMMAND ${CMAKE_STRIP} --strip-unneeded --remove-section=.comment $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
