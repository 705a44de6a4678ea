# Run as a test: cmake -DSOURCE_DIR=<top> -P check_rooms.cmake
cmake_minimum_required(VERSION 3.22)
# Every room may include the headers of the rooms below it, never of those
# above: a file that does fails the test with its name and the line. This
# keeps the link order the dependency order.

# clang-format off
# room      rooms it may not include
set(above_pc       kit common core settings run main ovr install tools)
set(above_kit          common core settings run main ovr install tools)
set(above_common              core settings run main ovr install tools)
set(above_core                     settings run main ovr install tools)
set(above_settings                          run main ovr install tools)
set(above_run                                   main ovr install tools)
set(above_ovr                                   main     install tools)
set(above_main                                       ovr install tools)
set(above_install       core settings run main ovr         tools)
# clang-format on

set(faults "")
foreach(room pc kit common core settings run main ovr install)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${room}/*.cpp ${SOURCE_DIR}/${room}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" used "${line}")
      if(used IN_LIST above_${room})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(APPEND faults "${name}: ${line} (${room}/ may not use ${used}/)\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "A room includes a room above it:\n${faults}")
endif()
