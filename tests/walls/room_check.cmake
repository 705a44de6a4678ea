# Run as a test: cmake -DCHECK=<cmake/check_rooms.cmake> -DWORK_DIR=<a folder of its own> -P room_check.cmake
#
# The room check on a small house of its own: an include that runs back up,
# one that reaches beside, and one that goes down, as the rules allow.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})

function(write path text)
  file(WRITE ${WORK_DIR}/${path} "${text}\n")
endfunction()

function(check expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "a sound house was refused:\n${said}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "the check let a wrong include pass")
  endif()
  foreach(named ${ARGN})
    string(FIND "${said}" "${named}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the check does not name `${named}`:\n${said}")
    endif()
  endforeach()
  set(said "${said}" PARENT_SCOPE)
endfunction()

# Downward, within a room, and outside the rooms: all allowed.
write(core/state.h "#include \"kit/keys.h\"\n#include \"core/other.h\"\n#include <string>")
write(settings/panes.cpp "#include \"core/state.h\"\n#include \"gtest/gtest.h\"")
write(main/loop.cpp "#include \"settings/panes.h\"\n#include \"run/run.h\"")
check(TRUE)

# Back up, and beside.
write(settings/panes_frame.cpp "#include \"core/state.h\"\n  #  include \"main/loop.h\"")
write(ovr/keys.cpp "#include \"main/loop.h\"")
check(FALSE "settings/panes_frame.cpp" "settings/ may not use main/" "ovr/keys.cpp" "ovr/ may not use main/")
string(FIND "${said}" "core/state.h:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "an allowed include was named:\n${said}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
