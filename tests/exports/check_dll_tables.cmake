# The DLL's export table lists exactly the names of the export list,
# undecorated, and its import table names only Windows system DLLs: the C++
# runtime, libgcc and winpthread are linked in. D3DCOMPILER_47.dll must be
# among them: the quad pipeline compiles its shaders at run time.
cmake_policy(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Exports.cmake")
# The tool-attach entry points (TOOL_EXPORTS) are exported like all others.
yoxi_read_exports("${EXPORT_LIST};${TOOL_EXPORTS}" expected)
list(SORT expected)

# The runtime's own interface is fixed: 92 working entry points and 108 inert
# ones (93 without effect, 10 returning zero, 5 fixed answers). Only the
# tool-attach names of the deployer's file may vary.
yoxi_read_export_entries("${EXPORT_LIST}" interface_names interface_kinds)
set(kind_counts "")
foreach(kind working none zero fixed)
  set(n 0)
  foreach(k IN LISTS interface_kinds)
    if(k STREQUAL kind)
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  list(APPEND kind_counts "${kind}=${n}")
endforeach()
if(NOT kind_counts STREQUAL "working=92;none=93;zero=10;fixed=5")
  message(FATAL_ERROR "the export list does not hold the runtime's interface: ${kind_counts}")
endif()

execute_process(COMMAND ${OBJDUMP} -p "${DLL}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

# Export table: the lines after "[Ordinal/Name Pointer] Table" look like
# "	[   0] YoxiInit".
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at EQUAL -1)
  message(FATAL_ERROR "no export name table in ${DLL}")
endif()
string(SUBSTRING "${dump}" ${at} -1 tail)
# The table ends at the first empty line.
string(FIND "${tail}" "\n\n" end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${tail}" 0 ${end} tail)
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${tail}")
set(exported "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
  string(STRIP "${name}" name)
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "DLL exports differ from the export list\n  exported: ${exported}\n  listed:   ${expected}")
endif()

# Import table.
string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${dump}")
set(allowed kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll d3dcompiler_47.dll)
set(imports "")
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  list(APPEND imports "${dll}")
  if(NOT lower IN_LIST allowed AND NOT lower MATCHES "^api-ms-win-")
    message(FATAL_ERROR "the DLL imports ${dll}, which is not a Windows system DLL")
  endif()
endforeach()
# The quad pipeline's shader compiler is a load-time import.
string(TOLOWER "${imports}" imports_lower)
if(NOT "d3dcompiler_47.dll" IN_LIST imports_lower)
  message(FATAL_ERROR "the DLL does not import d3dcompiler_47.dll (D3DCompile)")
endif()
list(LENGTH exported n)
message(STATUS "exports: ${n} names match the list; imports: ${imports}")
