# One library and one test binary per folder: sources are every *.cpp of the
# folder, tests every *_test.cpp beside them, fuzz targets every *_fuzz.cpp.

# KVN_FUZZ (clang only, a build tree of its own): the fuzz targets become
# libFuzzer programs, everything built with the address and undefined
# behaviour checks. Without it each fuzz target is a plain test over its
# corpus.
option(KVN_FUZZ "Build the libFuzzer programs (clang) instead of the corpus tests" OFF)
if(KVN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KVN_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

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
                       PROPERTIES TIMEOUT 120)
endfunction()

# kvn_fuzzers(dir lib...): each dir/NAME_fuzz.cpp defines LLVMFuzzerTestOneInput;
# its corpus is tests/fuzz/corpus/NAME.
function(kvn_fuzzers dir)
  file(GLOB targets CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    if(KVN_FUZZ)
      add_executable(fuzz_${name} ${src})
      target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
      set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      add_dependencies(fuzzers fuzz_${name})
    else()
      add_executable(fuzz_${name}_corpus ${src} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_main.cpp)
      target_link_libraries(fuzz_${name}_corpus PRIVATE ${ARGN})
      add_test(NAME FuzzCorpus.${name}
               COMMAND fuzz_${name}_corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
      set_tests_properties(FuzzCorpus.${name} PROPERTIES TIMEOUT 120)
    endif()
  endforeach()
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
