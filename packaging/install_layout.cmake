# Run at install time (install(SCRIPT)), when the prefix is known: `cmake --install
# --prefix X` gives X, cpack the package's /usr, each under $DESTDIR when staged.
# Writes the layout file into the program folder and makes the state folder and the
# folder of the settings file. Takes QRVN_INSTALL_PROGRAM_DIR and QRVN_INSTALL_DATA_DIR,
# relative to the prefix.

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(state_dir /var/lib/quorvane)
  set(settings_dir /etc/quorvane)
else()
  set(state_dir "${prefix}/var/lib/quorvane")
  set(settings_dir "${prefix}/etc/quorvane")
endif()
set(program_dir "${prefix}/${QRVN_INSTALL_PROGRAM_DIR}")

# A place under the prefix is written relative to the program folder, so that the tree
# may be moved as a whole; a place outside it (/var, /etc) as it is.
function(layout_path place result)
  string(FIND "${place}/" "${prefix}/" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH place "${program_dir}" "${place}")
  endif()
  set(${result} "${place}" PARENT_SCOPE)
endfunction()
layout_path("${state_dir}" state)
layout_path("${prefix}/${QRVN_INSTALL_DATA_DIR}" data)
layout_path("${settings_dir}/quorvane.conf" settings)

set(layout_file "$ENV{DESTDIR}${program_dir}/quorvane.layout")
message(STATUS "Installing: ${layout_file}")
file(WRITE "${layout_file}" "# Where this installation of Quorvane keeps its files (written at install time).
# Paths are absolute, or relative to this folder.
state=${state}
data=${data}
settings=${settings}
")
file(CHMOD "${layout_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${layout_file}")

# A folder that is there already keeps the owner and mode its administrator gave it.
foreach(folder "${state_dir}" "${settings_dir}")
  if(EXISTS "$ENV{DESTDIR}${folder}")
    continue()
  endif()
  message(STATUS "Installing: $ENV{DESTDIR}${folder}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
  file(CHMOD "$ENV{DESTDIR}${folder}" PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
