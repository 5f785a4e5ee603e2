# yoxi_scene_row prints, for the example game's movies, exactly the rows of
# the example registry, and refuses bad input with a non-zero exit code.
#   -DTOOL=<program> [-DEMULATOR=<runner> -DEMULATOR_ARG=<build dir>] -DEXAMPLES=<dir>
cmake_policy(VERSION 3.20)
set(runner "")
if(EMULATOR)
  set(runner "${EMULATOR}" "${EMULATOR_ARG}")
endif()

function(run_tool out_var rc_var)
  execute_process(COMMAND ${runner} "${TOOL}" ${ARGN}
    WORKING_DIRECTORY "${EXAMPLES}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "\r" "" out "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
endfunction()

file(STRINGS "${EXAMPLES}/uiassets/scenes.tsv" registry)
function(expect_row scene)
  run_tool(out rc ${ARGN} ${scene} movies/${scene}.swf)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "yoxi_scene_row failed for ${scene} (${rc}): ${out}")
  endif()
  string(REGEX REPLACE "\n$" "" out "${out}")
  set(found FALSE)
  foreach(line IN LISTS registry)
    if(line STREQUAL out)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "row for ${scene} is not in the example registry: [${out}]")
  endif()
endfunction()

expect_row(MainMenu --doc "title screen with buttons and navigation links")
expect_row(OptionsMenu --doc "list-based options menu")
expect_row(IntroLogo --width 1920 --height 1080 --fps 60 --doc "studio logo intro")

foreach(bad "--fps;0;A;movies/IntroLogo.swf" "--width;12px;A;movies/IntroLogo.swf"
            "#A;movies/IntroLogo.swf" "A;movies/missing.swf" "A" "--doc;a\tb;A;movies/IntroLogo.swf")
  run_tool(out rc ${bad})
  if(rc EQUAL 0)
    message(FATAL_ERROR "yoxi_scene_row accepted bad input: ${bad}")
  endif()
endforeach()
message(STATUS "yoxi_scene_row reproduces the example registry")
