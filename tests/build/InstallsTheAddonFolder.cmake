cmake_minimum_required(VERSION 3.25)
# Installs the add-on folder's component of the build under a scratch DESTDIR and expects the
# portal window program where the add-on runs it and the buildups folder beside it.
file(REMOVE_RECURSE ${DEST_DIR})
set(ENV{DESTDIR} ${DEST_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component addon_folder
                RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "the install step failed: ${errors}")
endif()
set(placed "${DEST_DIR}${ADDON_FOLDER}")
if(NOT EXISTS "${placed}/Vistapane/Contents/MacOS/Vistapane" OR IS_DIRECTORY "${placed}/Vistapane/Contents/MacOS/Vistapane")
  message(FATAL_ERROR "no portal window program at ${placed}/Vistapane/Contents/MacOS/Vistapane")
endif()
if(NOT IS_DIRECTORY "${placed}/buildups")
  message(FATAL_ERROR "no buildups folder at ${placed}/buildups")
endif()
file(REMOVE_RECURSE ${DEST_DIR})
