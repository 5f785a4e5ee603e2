# The host shared library exports exactly the names of the export list, and
# the public header declares exactly those entry points.
cmake_policy(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Exports.cmake")
# The tool-attach entry points (TOOL_EXPORTS) are exported like all others.
yoxi_read_exports("${EXPORT_LIST};${TOOL_EXPORTS}" expected)
list(SORT expected)

execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_]*" entries "${nm_out}")
set(actual "")
foreach(e IN LISTS entries)
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${e}")
  list(APPEND actual "${name}")
endforeach()
list(SORT actual)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "host library exports differ from the export list\n  exported: ${actual}\n  listed:   ${expected}")
endif()

# The public header declares the names of the export list, the generated
# tool header (TOOL_HEADER) those of the tool exports file.
set(decls "")
foreach(h IN ITEMS "${HEADER}" "${TOOL_HEADER}")
  if(h STREQUAL "")
    continue()
  endif()
  file(READ "${h}" header)
  # Preprocessor lines (the definition of YOXI_API itself) declare nothing;
  # the tool header may declare names of any form.
  string(REGEX REPLACE "\n#[^\n]*" "\n" header "${header}")
  string(REGEX MATCHALL "YOXI_API[^;(]*[ *][A-Za-z_][A-Za-z0-9_]*\\(" found "${header}")
  list(APPEND decls ${found})
endforeach()
set(declared "")
foreach(d IN LISTS decls)
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*\\($" name "${d}")
  string(REPLACE "(" "" name "${name}")
  list(APPEND declared "${name}")
endforeach()
list(SORT declared)
if(NOT declared STREQUAL expected)
  message(FATAL_ERROR "header declarations differ from the export list\n  declared: ${declared}\n  listed:   ${expected}")
endif()
list(LENGTH expected n)
message(STATUS "host library exports and header declarations match the ${n} listed names")
