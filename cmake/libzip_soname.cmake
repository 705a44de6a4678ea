# KVN_LIBZIP_SONAME: the soname of the ZIP library the build links against,
# which KVN.EXE loads the first time it reads an archive
# (main/libzip_on_demand.cpp) and the tests stand in for.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KVN_LIBZIP REQUIRED libzip)
find_library(KVN_LIBZIP_FILE NAMES zip HINTS ${KVN_LIBZIP_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${KVN_LIBZIP_FILE} OUTPUT_VARIABLE zip_headers RESULT_VARIABLE zip_rc)
if(NOT zip_rc EQUAL 0 OR NOT zip_headers MATCHES "SONAME +([^ \n]+)")
  message(FATAL_ERROR "no soname read from ${KVN_LIBZIP_FILE}")
endif()
set(KVN_LIBZIP_SONAME ${CMAKE_MATCH_1})
