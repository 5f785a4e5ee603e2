# The export list (src/api/exports.list) drives everything that names the
# exported entry points: the Windows .def file, the host symbol map, the
# header declaration check, the code of the inert entry points and the export
# tests. The entry points for attaching external profiling and inspection
# tools come from a second file of the same format that a deployer may replace
# (YOXI_TOOL_EXPORTS_FILE, see docs/exports.md).
#
# A line is a name, optionally followed by white space and its kind:
#   working  the default: implemented by hand in its family's sources
#   none     inert, returns at once without a result (code generated)
#   zero     inert, returns 0 (code generated)
#   fixed    inert with a fixed answer, implemented by hand
# Blank lines and lines starting with '#' are ignored.

set(YOXI_EXPORT_KINDS working none zero fixed)

# Reads one or more list files into two parallel lists: names and kinds.
# Stops the configuration on a malformed line, an unknown kind or a name
# listed twice, since any of them would break a game's imports.
function(yoxi_read_export_entries list_files names_var kinds_var)
  set(names "")
  set(kinds "")
  foreach(list_file IN LISTS list_files)
    if(list_file STREQUAL "")
      continue()
    endif()
    file(STRINGS "${list_file}" lines)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line STREQUAL "" OR line MATCHES "^#")
        continue()
      endif()
      if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)([ \t]+([A-Za-z]+))?[ \t]*$")
        message(FATAL_ERROR "${list_file}: malformed export line '${line}'")
      endif()
      set(name "${CMAKE_MATCH_1}")
      set(kind "${CMAKE_MATCH_3}")
      if(kind STREQUAL "")
        set(kind working)
      endif()
      if(NOT kind IN_LIST YOXI_EXPORT_KINDS)
        message(FATAL_ERROR "${list_file}: ${name} has the unknown kind '${kind}' "
                            "(one of: ${YOXI_EXPORT_KINDS})")
      endif()
      if(name IN_LIST names)
        message(FATAL_ERROR "${list_file}: ${name} is listed twice")
      endif()
      list(APPEND names "${name}")
      list(APPEND kinds "${kind}")
    endforeach()
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${kinds_var} "${kinds}" PARENT_SCOPE)
endfunction()

# The names of one or more list files (the first word of each entry).
function(yoxi_read_exports list_files out_var)
  yoxi_read_export_entries("${list_files}" names kinds)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# yoxi_generate_export_files(<export list> <output dir> [<tool exports file>])
# Writes into the output dir:
#   yoxi_shim_w64.def      the DLL's exports
#   yoxi_shim.map          the host library's symbol map
#   export_names.inc       YOXI_EXPORT(name) per name
#   export_kinds.inc       YOXI_EXPORT_KIND(name, kind) per name
#   inert_exports.inc      YOXI_INERT_NONE(name) / YOXI_INERT_ZERO(name) per
#                          generated inert entry point (src/api/inert_exports.cpp)
#   yoxi_tool_exports.h    declarations of the tool entry points
#   exports.txt            the names as a CMake list
function(yoxi_generate_export_files list_file out_dir)
  set(tool_file "${ARGV2}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  set(files "${list_file}")
  if(tool_file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tool_file}")
    yoxi_read_export_entries("${tool_file}" tool_names tool_kinds)
    foreach(name kind IN ZIP_LISTS tool_names tool_kinds)
      if(NOT kind MATCHES "^(none|zero)$")
        message(FATAL_ERROR "${tool_file}: ${name} has the kind '${kind}'; "
                            "tool entry points are none or zero")
      endif()
    endforeach()
    list(APPEND files "${tool_file}")
  else()
    set(tool_names "")
    set(tool_kinds "")
  endif()
  # Reading both files at once also rejects a tool name that the export list has.
  yoxi_read_export_entries("${files}" names kinds)
  file(MAKE_DIRECTORY "${out_dir}")

  set(def "LIBRARY yoxi_shim_w64.dll\nEXPORTS\n")
  set(map "{\n  global:\n")
  set(inc "// Generated from the export lists; one YOXI_EXPORT(name) per entry.\n")
  set(kinds_inc "// Generated from the export lists; one YOXI_EXPORT_KIND(name, kind) per entry.\n")
  set(inert "// Generated from the export lists: the inert entry points whose code is\n"
            "// one of the shared bodies of src/api/inert_exports.cpp.\n")
  foreach(name kind IN ZIP_LISTS names kinds)
    string(APPEND def "  ${name}\n")
    string(APPEND map "    ${name};\n")
    string(APPEND inc "YOXI_EXPORT(${name})\n")
    string(APPEND kinds_inc "YOXI_EXPORT_KIND(${name}, ${kind})\n")
    if(kind STREQUAL "none")
      string(APPEND inert "YOXI_INERT_NONE(${name})\n")
    elseif(kind STREQUAL "zero")
      string(APPEND inert "YOXI_INERT_ZERO(${name})\n")
    endif()
  endforeach()
  string(APPEND map "  local: *;\n};\n")

  set(tools_h [=[
/*
 * yoxi_tool_exports.h - generated from the tool exports file; do not edit.
 *
 * The entry points by which a game attaches external profiling and inspection
 * tools. The library exports them so that the game's imports resolve; they are
 * inert and ignore whatever arguments the game passes, so they are declared
 * without parameters. Those of kind "zero" return 0, which the caller may read
 * as a null pointer or as the integer 0.
 */
#ifndef YOXI_TOOL_EXPORTS_H
#define YOXI_TOOL_EXPORTS_H

#include "yoxi_shim.h"

#ifdef __cplusplus
extern "C" {
#endif

]=])
  foreach(name kind IN ZIP_LISTS tool_names tool_kinds)
    if(kind STREQUAL "none")
      string(APPEND tools_h "YOXI_API void ${name}(void);\n")
    else()
      string(APPEND tools_h "YOXI_API void* ${name}(void);\n")
    endif()
  endforeach()
  string(APPEND tools_h [=[

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* YOXI_TOOL_EXPORTS_H */
]=])

  file(CONFIGURE OUTPUT "${out_dir}/yoxi_shim_w64.def" CONTENT "${def}")
  file(CONFIGURE OUTPUT "${out_dir}/yoxi_shim.map" CONTENT "${map}")
  file(CONFIGURE OUTPUT "${out_dir}/export_names.inc" CONTENT "${inc}")
  file(CONFIGURE OUTPUT "${out_dir}/export_kinds.inc" CONTENT "${kinds_inc}")
  file(CONFIGURE OUTPUT "${out_dir}/inert_exports.inc" CONTENT "${inert}")
  file(CONFIGURE OUTPUT "${out_dir}/yoxi_tool_exports.h" CONTENT "${tools_h}")
  file(CONFIGURE OUTPUT "${out_dir}/exports.txt" CONTENT "${names}")

  list(LENGTH names count)
  list(LENGTH tool_names tool_count)
  message(STATUS "Exports: ${count} names, ${tool_count} of them from ${tool_file}")
endfunction()
