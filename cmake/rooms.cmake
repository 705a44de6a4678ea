# The rooms of the house and the rooms each may use: its headers may include
# theirs and its library and tests may link theirs, never the other way
# round. From the ground up; main/ and ovr/ stand side by side and neither
# uses the other (KVN.OVR is loaded by the program, not linked into it).
#
# Read by cmake/check_rooms.cmake (the includes, at every build) and by
# kvn_check_room_links() (the links, when the build is configured).

# clang-format off
set(kvn_rooms pc kit common core settings run main ovr install)
set(kvn_room_uses_pc)
set(kvn_room_uses_kit       pc)
set(kvn_room_uses_common    pc kit)
set(kvn_room_uses_core      pc kit common)
set(kvn_room_uses_settings  pc kit common core)
set(kvn_room_uses_run       pc kit common core settings)
set(kvn_room_uses_main      pc kit common core settings run)
set(kvn_room_uses_ovr       pc kit common core settings run)
set(kvn_room_uses_install   pc kit common)
# clang-format on

# Every library and test binary of a room links only the rooms it may use
# (and the test kit, GoogleTest and the system's libraries).
function(kvn_check_room_links)
  set(faults "")
  foreach(room ${kvn_rooms})
    foreach(target ${room} ${room}_test)
      if(NOT TARGET ${target})
        continue()
      endif()
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      if(NOT links)
        continue()
      endif()
      foreach(used ${links})
        if(used IN_LIST kvn_rooms AND NOT used STREQUAL room AND NOT used IN_LIST kvn_room_uses_${room})
          string(APPEND faults "  ${target} links ${used} (${room}/ may not use ${used}/)\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "A room links a room above it or beside it:\n${faults}")
  endif()
endfunction()
