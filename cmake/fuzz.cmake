# Fuzz targets: every NAME_fuzz.cpp beside a folder's sources defines
# LLVMFuzzerTestOneInput; its corpus is tests/fuzz/corpus/NAME.
#
# In a normal build each one is a plain test (FuzzCorpus.NAME) that feeds it
# every file of its corpus. With KVN_FUZZ=ON (clang only, a build tree of its
# own, see tests/fuzz/run.sh) they become libFuzzer programs in fuzz/, and
# everything is built with the address and undefined-behaviour checks.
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

# kvn_fuzzers(dir lib...): the fuzz targets of dir, linked with lib... and the
# headless-PC test kit, for the targets that try what a PC runs.
function(kvn_fuzzers dir)
  file(GLOB targets CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${name})
    if(KVN_FUZZ)
      add_executable(fuzz_${name} ${src})
      target_link_libraries(fuzz_${name} PRIVATE ${ARGN} kvn_testkit)
      target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
      set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      add_dependencies(fuzzers fuzz_${name})
    else()
      add_executable(fuzz_${name}_corpus ${src} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_main.cpp)
      target_link_libraries(fuzz_${name}_corpus PRIVATE ${ARGN} kvn_testkit)
      add_test(NAME FuzzCorpus.${name}
               COMMAND fuzz_${name}_corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
      set_tests_properties(FuzzCorpus.${name} PROPERTIES ${KVN_TEST_PROPERTIES})
    endif()
  endforeach()
endfunction()
