# The rooms of the house and the rooms each may use: its headers may include
# theirs and its library and tests may link theirs, never the other way
# round. From the ground up; main/ and ovr/ stand side by side and neither
# uses the other (KVN.OVR is loaded by the program, not linked into it).
# programs/ holds the PC's own programs (COMMAND.COM, the archivers), which
# run on the PC as KVN.EXE does; the program and its overlay use them.
#
# Read by cmake/check_rooms.cmake (the includes, at every build) and by
# kvn_check_room_links() (the links, when the build is configured).

# clang-format off
set(kvn_rooms pc programs kit common core settings run main ovr install)
set(kvn_room_uses_pc)
set(kvn_room_uses_programs  pc)
set(kvn_room_uses_kit       pc)
set(kvn_room_uses_common    pc kit)
set(kvn_room_uses_core      pc kit common)
set(kvn_room_uses_settings  pc kit common core)
set(kvn_room_uses_run       pc kit common core settings)
set(kvn_room_uses_main      pc programs kit common core settings run)
set(kvn_room_uses_ovr       pc programs kit common core settings run)
set(kvn_room_uses_install   pc kit common)

# The devices of the PC, from the ground up, and the devices each may use:
# the files of pc/DEVICE/ and of pc/internal/DEVICE/ include the headers of
# these devices alone. pc/boot/ brings them all up and down. A device's tests
# (*_test, *_testing.h, *_fuzz) run on the whole booted PC and may use every
# device; pc/internal/ is the devices' own, which no other room includes.
set(kvn_pc_devices machine printer video ems mouse bios keyboard console dos program overlay boot)
set(kvn_pc_device_uses_machine)
set(kvn_pc_device_uses_printer  machine)
set(kvn_pc_device_uses_video    machine)
set(kvn_pc_device_uses_ems      machine)
set(kvn_pc_device_uses_mouse    machine video)
set(kvn_pc_device_uses_bios     machine video mouse)
set(kvn_pc_device_uses_keyboard machine video mouse bios)
set(kvn_pc_device_uses_console  machine video mouse bios keyboard)
set(kvn_pc_device_uses_dos      machine printer video ems mouse bios keyboard console)
set(kvn_pc_device_uses_program  machine printer video ems mouse bios keyboard console dos)
set(kvn_pc_device_uses_overlay  machine printer video ems mouse bios keyboard console dos program)
set(kvn_pc_device_uses_boot     machine printer video ems mouse bios keyboard console dos program overlay)
# clang-format on

# The room a target belongs to: the first folder of where it is defined, or
# nothing for targets outside the rooms (tests/, bench/, the packages).
function(kvn_target_room target out)
  set(room "")
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    string(REGEX REPLACE "/.*" "" first "${rel}")
    if(first IN_LIST kvn_rooms)
      set(room ${first})
    endif()
  endif()
  set(${out} "${room}" PARENT_SCOPE)
endfunction()

function(kvn_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kvn_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every library and binary of a room links only the rooms it may use (and
# the test kit, GoogleTest and the system's libraries).
function(kvn_check_room_links)
  set(faults "")
  kvn_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    kvn_target_room(${target} room)
    if(NOT room)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(used ${links})
      if(NOT TARGET ${used})
        continue()
      endif()
      kvn_target_room(${used} used_room)
      if(used_room AND NOT used_room STREQUAL room AND NOT used_room IN_LIST kvn_room_uses_${room})
        string(APPEND faults "  ${target} links ${used} (${room}/ may not use ${used_room}/)\n")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "A room links a room above it or beside it:\n${faults}")
  endif()
endfunction()
