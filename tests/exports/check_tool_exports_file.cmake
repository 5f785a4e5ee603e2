# A deployer's own tool exports file changes everything that names the tool
# entry points: the .def file, the host map, the generated header and the
# generated inert code; malformed files stop the configuration.
#   cmake -DEXPORT_LIST=... -DWORK_DIR=... -P check_tool_exports_file.cmake
cmake_policy(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Exports.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(expect_contains file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks '${text}'")
  endif()
endfunction()

function(expect_lacks file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} still has '${text}'")
  endif()
endfunction()

# A replacement file: other names, one more of each kind, a space as separator.
set(tools "${WORK_DIR}/my_tools.list")
file(WRITE "${tools}" "# the studio's tools\n\nAcmeTraceBegin\tnone\nAcmeTraceEnd none\nAcmeTraceHandle\tzero\n")
set(out "${WORK_DIR}/generated")
yoxi_generate_export_files("${EXPORT_LIST}" "${out}" "${tools}")

yoxi_read_exports("${EXPORT_LIST}" listed)
list(LENGTH listed listed_count)
file(STRINGS "${out}/yoxi_shim_w64.def" def_lines REGEX "^  [A-Za-z_]")
list(LENGTH def_lines def_count)
math(EXPR expected "${listed_count} + 3")
if(NOT def_count EQUAL expected)
  message(FATAL_ERROR ".def has ${def_count} names, expected ${expected}")
endif()
foreach(name AcmeTraceBegin AcmeTraceEnd AcmeTraceHandle)
  expect_contains("${out}/yoxi_shim_w64.def" "  ${name}\n")
  expect_contains("${out}/yoxi_shim.map" "    ${name};\n")
  expect_contains("${out}/export_names.inc" "YOXI_EXPORT(${name})\n")
endforeach()
expect_contains("${out}/yoxi_tool_exports.h" "YOXI_API void AcmeTraceBegin(void);")
expect_contains("${out}/yoxi_tool_exports.h" "YOXI_API void AcmeTraceEnd(void);")
expect_contains("${out}/yoxi_tool_exports.h" "YOXI_API void* AcmeTraceHandle(void);")
expect_contains("${out}/inert_exports.inc" "YOXI_INERT_NONE(AcmeTraceBegin)\n")
expect_contains("${out}/inert_exports.inc" "YOXI_INERT_NONE(AcmeTraceEnd)\n")
expect_contains("${out}/inert_exports.inc" "YOXI_INERT_ZERO(AcmeTraceHandle)\n")
expect_contains("${out}/export_kinds.inc" "YOXI_EXPORT_KIND(AcmeTraceHandle, zero)\n")
# The default names are gone.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../../src/api/tool_exports.list" default_lines
     REGEX "^[A-Za-z_]")
foreach(line IN LISTS default_lines)
  string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${line}")
  expect_lacks("${out}/yoxi_shim_w64.def" "  ${name}\n")
  expect_lacks("${out}/yoxi_tool_exports.h" " ${name}(")
endforeach()

# Files the generator must refuse: each runs in a cmake process of its own,
# which must fail with the given message.
set(cases
  "fixed kind|AcmeTool\tfixed\n|tool entry points are none or zero"
  "unknown kind|AcmeTool\tsometimes\n|unknown kind"
  "name of the export list|YoxiShutdown\tnone\n|listed twice"
  "name twice|AcmeTool\tnone\nAcmeTool\tzero\n|listed twice"
  "not a name|Acme-Tool\tnone\n|malformed export line")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts 1 content)
  list(GET parts 2 message)
  math(EXPR n "${n} + 1")
  set(bad "${WORK_DIR}/bad${n}.list")
  string(REPLACE "\\t" "\t" content "${content}")
  string(REPLACE "\\n" "\n" content "${content}")
  file(WRITE "${bad}" "${content}")
  file(WRITE "${WORK_DIR}/run${n}.cmake"
    "cmake_policy(VERSION 3.20)\n"
    "include(\"${CMAKE_CURRENT_LIST_DIR}/../../cmake/Exports.cmake\")\n"
    "yoxi_generate_export_files(\"${EXPORT_LIST}\" \"${WORK_DIR}/bad_out${n}\" \"${bad}\")\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -P "${WORK_DIR}/run${n}.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(rc EQUAL 0)
    message(FATAL_ERROR "a tool exports file with a ${what} was accepted")
  endif()
  # CMake wraps long messages: compare with the white space collapsed.
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  string(FIND "${output}" "${message}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a tool exports file with a ${what} failed without '${message}':\n${output}")
  endif()
endforeach()
message(STATUS "a deployer's tool exports file reaches every generated file; ${n} malformed files refused")
