# The export list (src/core/exports.list) drives everything that names the
# exported entry points: the Windows .def file, the host symbol map, the
# header declaration check and the export-table tests.

function(yoxi_read_exports list_file out_var)
  file(STRINGS "${list_file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # The first word is the name; anything after it describes the entry.
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(yoxi_generate_export_files list_file out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  yoxi_read_exports("${list_file}" names)
  file(MAKE_DIRECTORY "${out_dir}")

  set(def "LIBRARY yoxi_shim_w64.dll\nEXPORTS\n")
  set(map "{\n  global:\n")
  set(inc "// Generated from the export list; one YOXI_EXPORT(name) per entry.\n")
  foreach(name IN LISTS names)
    string(APPEND def "  ${name}\n")
    string(APPEND map "    ${name};\n")
    string(APPEND inc "YOXI_EXPORT(${name})\n")
  endforeach()
  string(APPEND map "  local: *;\n};\n")
  file(CONFIGURE OUTPUT "${out_dir}/yoxi_shim_w64.def" CONTENT "${def}")
  file(CONFIGURE OUTPUT "${out_dir}/yoxi_shim.map" CONTENT "${map}")
  file(CONFIGURE OUTPUT "${out_dir}/export_names.inc" CONTENT "${inc}")
  file(CONFIGURE OUTPUT "${out_dir}/exports.txt" CONTENT "${names}")
endfunction()
