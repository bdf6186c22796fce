# The Debian package: cpack -G DEB in the build folder (tools/package.sh sets
# up a build for it). The library dependencies are computed from the
# binaries by dpkg-shlibdeps; the sound needs one Phonon back end on top.
set(CPACK_PACKAGE_NAME chompo)
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_CONTACT "Kestrova Chompo developers <chompo@kestrova.org>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "networked maze-chase game for one, three or four players")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/debian/description)
set(CPACK_PACKAGE_HOMEPAGE_URL ${CHOMPO_HOMEPAGE})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private folder holds the plug-in, which no other package links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CHOMPO_INSTALL_FULL_PRIVATEDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "phonon4qt5-backend-vlc | phonon4qt5-backend-gstreamer")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "phonon4qt5-backend-vlc")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles "${CHOMPO_DEFAULT_FILE}\n")
# Own maintainer scripts: the plug-in lies in a private folder, so the
# ldconfig calls CPack would write are not needed.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories that other packages own are not claimed.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/chompo)
add_custom_command(OUTPUT debian/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory debian
    COMMAND gzip -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog > debian/changelog.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/chompo)

include(CPack)
