# Build settings of the add-on and the portal window. Everything tunable lives here.

set(TEGULON_ADDON_FOLDER "/Applications/GRAPHISOFT/ARCHICAD 24/Add-Ons/Drovan Kelt"
    CACHE PATH "Add-on folder: holds the portal window program, the marker files and the buildups folder")

# The portal window receives the add-on folder in URL-path form (blanks written %20).
string(REPLACE "%" "%25" TEGULON_ADDON_FOLDER_URL "${TEGULON_ADDON_FOLDER}")
string(REPLACE " " "%20" TEGULON_ADDON_FOLDER_URL "${TEGULON_ADDON_FOLDER_URL}")

set(TEGULON_BUILDUPS_FOLDER "${TEGULON_ADDON_FOLDER}/buildups")

option(TEGULON_STAGE "Create the add-on folder and stage the portal window program into it" ON)
