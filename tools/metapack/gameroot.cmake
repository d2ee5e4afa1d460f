# Copies the demo game root's top-level folders and files (hidden ones left out) from SOURCE into
# ROOT, replacing earlier copies of them; whatever else the game wrote into ROOT stays.
#   cmake -DSOURCE=<demo folder> -DROOT=<game root> -P gameroot.cmake
if(NOT SOURCE OR NOT ROOT)
  message(FATAL_ERROR "gameroot.cmake needs -DSOURCE=<demo folder> -DROOT=<game root>")
endif()
file(MAKE_DIRECTORY ${ROOT})

# The entries of the last copy, so that one removed from the demo goes from the game root too.
set(list_file ${ROOT}/.demo-entries)
if(EXISTS ${list_file})
  file(STRINGS ${list_file} previous)
  foreach(name ${previous})
    file(REMOVE_RECURSE ${ROOT}/${name})
  endforeach()
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
list(FILTER entries EXCLUDE REGEX "^\\.")
list(FILTER entries EXCLUDE REGEX "^VL2\\.met$")
list(SORT entries)
foreach(name ${entries})
  # Writable copies, whatever the checkout's own permissions.
  file(COPY ${SOURCE}/${name} DESTINATION ${ROOT} NO_SOURCE_PERMISSIONS
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                             WORLD_READ WORLD_EXECUTE)
endforeach()
string(REPLACE ";" "\n" text "${entries}")
file(WRITE ${list_file} "${text}\n")
