# Run by the build: cmake -DNM=<nm> -DOVERLAY=<KVN.OVR> -DOUT=<file> -P overlay_imports.cmake
#
# Writes the linker options that make KVN.EXE define every symbol KVN.OVR
# leaves undefined for the program to give: one --require-defined a symbol.
# Versioned symbols (name@VERSION) and weak ones come from the system's
# shared libraries and are left to them.
cmake_minimum_required(VERSION 3.22)
execute_process(COMMAND ${NM} -D --undefined-only --format=posix ${OVERLAY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${OVERLAY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(options "")
foreach(line ${lines})
  if(line MATCHES "^([^ @]+) U")
    string(APPEND options "--require-defined=${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE ${OUT} "${options}")
