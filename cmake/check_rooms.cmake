# Run at every build: cmake -DSOURCE_DIR=<top> -P check_rooms.cmake
#
# Every file of a room may include the headers of the rooms it uses (see
# cmake/rooms.cmake), never those of a room above it or beside it: a file
# that does fails the build with its name, its line and the rule.
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/rooms.cmake)

set(faults "")
foreach(room ${kvn_rooms})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${room}/*.cpp ${SOURCE_DIR}/${room}/*.h ${SOURCE_DIR}/${room}/*.def)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" used "${line}")
      if(used IN_LIST kvn_rooms AND NOT used STREQUAL room AND NOT used IN_LIST kvn_room_uses_${room})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(APPEND faults "  ${name}: ${line} (${room}/ may not use ${used}/)\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "A room includes a room above it or beside it:\n${faults}")
endif()
