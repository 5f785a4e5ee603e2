# yoxi_scene_check's command line: the example game is clean, even with
# --strict; a warning alone fails only with --strict (exit code 1); an error
# fails with 2; --json gives the counts.
#   -DTOOL=<program> -DEXAMPLES=<dir> -DWORK=<scratch dir>
cmake_policy(VERSION 3.20)

function(expect_exit code)
  if(NOT DEFINED run_in)
    set(run_in "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  execute_process(COMMAND "${TOOL}" ${ARGN} WORKING_DIRECTORY "${run_in}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL code)
    message(FATAL_ERROR "yoxi_scene_check ${ARGN}: exit code ${rc}, expected ${code}\n${out}${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

expect_exit(0 --strict "${EXAMPLES}")
expect_exit(0 --strict "${EXAMPLES}" MainMenu IntroLogo)

# A byte-order mark is a warning only.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${EXAMPLES}/" DESTINATION "${WORK}")
file(READ "${WORK}/uiassets/scenes.tsv" registry)
string(ASCII 239 187 191 bom)
file(WRITE "${WORK}/uiassets/scenes.tsv" "${bom}${registry}")
expect_exit(0 "${WORK}")
expect_exit(1 --strict "${WORK}")
if(NOT last_output MATCHES "scenes.tsv:1: warning: the file starts with a UTF-8 byte-order mark")
  message(FATAL_ERROR "no byte-order mark warning: ${last_output}")
endif()

# A missing bundle is an error.
file(REMOVE "${WORK}/uiassets/scenes/IntroLogo.scene")
expect_exit(2 "${WORK}")
expect_exit(2 --json "${WORK}")
if(NOT last_output MATCHES "^{\"errors\":1,\"warnings\":1,")
  message(FATAL_ERROR "unexpected JSON: ${last_output}")
endif()
# Run in the game directory without arguments: the same finding, at the
# path relative to it.
set(run_in "${WORK}")
expect_exit(2)
unset(run_in)
if(NOT last_output MATCHES "\nuiassets/scenes.tsv:[0-9]+: error: bundle uiassets/scenes/IntroLogo.scene not found\n")
  message(FATAL_ERROR "unexpected findings in the game directory: ${last_output}")
endif()
expect_exit(2 "${WORK}/no-such-game")
expect_exit(2 --no-such-option)
