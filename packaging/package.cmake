# `make package`: a Debian package of the installed tree, built by CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taravelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dorvane Quillemet")
set(CPACK_PACKAGE_CONTACT "Dorvane Quillemet <dorvane@dorvane-quillemet.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cube with six coloured faces turning in 3-D")
set(CPACK_PACKAGE_DESCRIPTION
    "Taravelle shows a cube whose six faces each have their own solid colour,\n"
    "turning about three axes at speeds tied to elapsed time, drawn with\n"
    "OpenGL. At start it asks whether to run full screen (640x480) or in a\n"
    "350x350 window. Key 1 switches antialiasing, key 2 wireframe drawing,\n"
    "and Escape quits.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # taravelle_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics) # a graphics demo; "games" wants /usr/games
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's documentation files, compressed as policy asks.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/taravelle COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};taravelle;ALL;/"
                                 "${CMAKE_BINARY_DIR};taravelle;debian;/")
set(CPACK_TARAVELLE_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-docs.cmake)

include(CPack)
