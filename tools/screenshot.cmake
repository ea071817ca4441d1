# Build-time helper: the screenshot of the menu, the program's own snapshot taken on the
# stream host at the menu's prompt.
# Usage: cmake -DPROGRAM=EXECUTABLE -DOUTPUT=FILE.png -P screenshot.cmake
# A program that hangs is stopped after a minute, and the build fails instead of waiting.
get_filename_component(work ${OUTPUT} DIRECTORY)
set(snapshots ${work}/snapshots)
file(REMOVE_RECURSE ${snapshots})
file(MAKE_DIRECTORY ${snapshots})
file(WRITE ${work}/keys "5\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZOVAVERE_HOST=stream ZOVAVERE_SNAPSHOTS=${snapshots} ${PROGRAM}
  INPUT_FILE ${work}/keys
  OUTPUT_QUIET
  TIMEOUT 60
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program ended with ${status} while taking the screenshot")
endif()

# The first snapshot whose prompt row begins "Enter number?" is the menu.
file(GLOB views ${snapshots}/*.txt)
list(SORT views)
foreach(view ${views})
  file(READ ${view} text)
  string(FIND "${text}" "\nEnter number?" at)
  if(at GREATER -1)
    string(REGEX REPLACE "\\.txt$" ".png" picture ${view})
    file(COPY_FILE ${picture} ${OUTPUT})
    file(REMOVE_RECURSE ${snapshots} ${work}/keys)
    return()
  endif()
endforeach()
message(FATAL_ERROR "no snapshot of the menu among ${views}")
