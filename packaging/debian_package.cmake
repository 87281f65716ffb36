# The Debian package (cpack -G DEB in the build folder): the installed tree under /usr
# with the state folder /var/lib/quorvane and the settings folder /etc/quorvane, the
# libraries it links (found by dpkg-shlibdeps), the CUPS client recommended for the
# printed report, and maintainer scripts that set up the group quorvane, build the
# database when the package is installed, bring the new version's rows into it on an
# upgrade (postinst.in) and remove it when it is purged.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@users.noreply.c-seed-04d8481e.example>")
# cpack puts the summary on the first line of the description, the text below after it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "table of US zip codes: look up, browse, correct and print")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvane keeps the table of United States zip codes, with the state, city and
telephone area code of each, in one database shared by every user of the
machine. qrvn is the full-screen window with menus, qrvs a one-shot search
from the command line (qrvs Saint Joseph, MI), and qrvngen builds the database
from the shipped import files. Everyone may search; members of the group
quorvane may add, correct and delete rows.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# groupadd for the maintainer scripts; the libraries come from dpkg-shlibdeps, but for
# libpq, which the programs load only when given a database server (store/CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "passwd, libpq5")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)

# The maintainer scripts take these places (as install_layout.cmake lays them out for
# the prefix /usr).
set(QRVN_PACKAGE_PROGRAM_DIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${QRVN_INSTALL_PROGRAM_DIR})
set(QRVN_PACKAGE_STATE_DIR /var/lib/quorvane)
set(QRVN_PACKAGE_SETTINGS_DIR /etc/quorvane)
set(maintainer_scripts)
foreach(script postinst postrm)
  configure_file(${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND maintainer_scripts ${CMAKE_CURRENT_BINARY_DIR}/debian/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
