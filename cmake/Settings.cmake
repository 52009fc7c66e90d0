# Build settings of the add-on and the portal window. Everything tunable lives here.

set(TEGULON_ADDON_FOLDER "/Applications/GRAPHISOFT/ARCHICAD 24/Add-Ons/Drovan Kelt"
    CACHE PATH "Add-on folder: holds the portal window program, the marker files and the buildups folder")

# The portal window receives the add-on folder in URL-path form (blanks written %20).
string(REPLACE "%" "%25" TEGULON_ADDON_FOLDER_URL "${TEGULON_ADDON_FOLDER}")
string(REPLACE " " "%20" TEGULON_ADDON_FOLDER_URL "${TEGULON_ADDON_FOLDER_URL}")

set(TEGULON_BUILDUPS_FOLDER "${TEGULON_ADDON_FOLDER}/buildups")

option(TEGULON_STAGE "Stage the portal window program into the add-on folder when that lies inside the build tree" ON)
# A build writes only inside its own tree: it stages into an add-on folder there (as run.sh
# sets it); an add-on folder elsewhere is filled by the install step (cmake --install).
cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${TEGULON_ADDON_FOLDER}" NORMALIZE TEGULON_ADDON_FOLDER_IN_BUILD_TREE)
if(TEGULON_STAGE AND TEGULON_ADDON_FOLDER_IN_BUILD_TREE)
  set(TEGULON_STAGE_IN_BUILD ON)
else()
  set(TEGULON_STAGE_IN_BUILD OFF)
endif()

# The portal link. The portal server and the manufacturer's web site get compiled-in
# defaults; the environment variables TEGULON_PORTAL_URL and TEGULON_WEBSITE_URL override
# them when the add-on runs.
set(TEGULON_PORTAL_URL_DEFAULT "https://portal.example.com"
    CACHE STRING "Portal server address (scheme and host, no trailing /)")
set(TEGULON_WEBSITE_URL_DEFAULT "http://www.example.com"
    CACHE STRING "The manufacturer's web site, opened by the website button")

# The numbers of the marker files, agreed with the portal: a download marker's number less
# the offset, divided by the download divisor, is the user id; a calculation marker's number
# divided by the calculation divisor is. 32-bit signed values; neither divisor is 0.
set(TEGULON_DOWNLOAD_OFFSET "20717" CACHE STRING "Download marker: offset subtracted from the number")
set(TEGULON_DOWNLOAD_DIVISOR "17" CACHE STRING "Download marker: divisor of the number")
set(TEGULON_CALC_DIVISOR "23" CACHE STRING "Calculation marker: divisor of the number")
# The portal requests block the host while they run. Each request gives up after this many
# seconds, and the first request that fails ends its button press: nothing more is sent, and
# the marker lines not sent wait for the next press. So a portal that answers, however
# slowly, gets every request; one that is down loses nothing; one that hangs holds the host
# for one time-out.
set(TEGULON_REQUEST_TIMEOUT "30" CACHE STRING
    "Seconds each portal request may take; the first that fails ends the press and its marker lines wait for the next")

foreach(setting TEGULON_DOWNLOAD_OFFSET TEGULON_DOWNLOAD_DIVISOR TEGULON_CALC_DIVISOR)
  if(NOT "${${setting}}" MATCHES "^-?[0-9]+$" OR "${${setting}}" LESS -2147483648 OR "${${setting}}" GREATER 2147483647)
    message(FATAL_ERROR "${setting} must be a 32-bit signed integer, not \"${${setting}}\"")
  endif()
endforeach()
if(TEGULON_DOWNLOAD_DIVISOR EQUAL 0 OR TEGULON_CALC_DIVISOR EQUAL 0)
  message(FATAL_ERROR "TEGULON_DOWNLOAD_DIVISOR and TEGULON_CALC_DIVISOR must not be 0")
endif()
if(TEGULON_DOWNLOAD_DIVISOR EQUAL TEGULON_CALC_DIVISOR)
  message(FATAL_ERROR "TEGULON_DOWNLOAD_DIVISOR and TEGULON_CALC_DIVISOR must differ")
endif()
if(NOT TEGULON_REQUEST_TIMEOUT MATCHES "^[0-9]+$" OR TEGULON_REQUEST_TIMEOUT LESS 1 OR TEGULON_REQUEST_TIMEOUT GREATER 86400)
  message(FATAL_ERROR "TEGULON_REQUEST_TIMEOUT must be a number of seconds from 1 to 86400")
endif()
