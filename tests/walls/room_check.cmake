# Run as a test: cmake -DCHECK=<cmake/check_rooms.cmake> -DWORK_DIR=<a folder of its own> -P room_check.cmake
#
# The room check on a small house of its own: an include that runs back up,
# one that reaches beside, and one that goes down, as the rules allow; inside
# pc/, a device that includes a device above it, and a program of the PC
# that includes pc/internal/.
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

# Inside the PC: a device includes the devices below it, public or private;
# a device's tests use the whole PC; the PC's programs use its public face.
file(REMOVE_RECURSE ${WORK_DIR})
write(pc/dos/files.cpp "#include \"pc/machine/memory.h\"\n#include \"pc/internal/console/streams.h\"\n#include \"pc/internal/dos/names.h\"")
write(pc/internal/bios/input.h "#include \"pc/internal/inside_pc.h\"\n#include \"pc/mouse/mouse.h\"")
write(pc/machine/memory_test.cpp "#include \"pc/boot/boot.h\"\n#include \"pc/console/headless.h\"")
write(pc/boot/boot.cpp "#include \"pc/internal/console/streams.h\"\n#include \"pc/internal/dos/start.h\"")
write(programs/command/dir.cpp "#include \"pc/dos/files.h\"\n#include \"programs/digits.h\"")
check(TRUE)

# A device that includes one above it, public or private; a folder of pc/
# that is no device; a program that includes the PC's private headers.
write(pc/video/video.cpp "#include \"pc/machine/memory.h\"\n#include \"pc/internal/console/streams.h\"")
write(pc/internal/machine/layout.h "#include \"pc/dos/errors.h\"")
write(pc/gadget/gadget.cpp "#include \"pc/machine/memory.h\"")
write(programs/archivers/dos_io.cpp "#include \"pc/dos/files.h\"\n#include \"pc/internal/machine/power.h\"")
check(FALSE "pc/video/video.cpp" "pc/video/ may not use pc/console/"
      "pc/internal/machine/layout.h" "pc/machine/ may not use pc/dos/"
      "pc/gadget/ is no device"
      "programs/archivers/dos_io.cpp" "pc/internal/ is the devices' own")
foreach(allowed "pc/machine/memory.h\" (" "pc/dos/files.h\" (" "memory_test.cpp" "pc/boot/boot.cpp" "programs/command/dir.cpp")
  string(FIND "${said}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "an allowed include was named (${allowed}):\n${said}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
