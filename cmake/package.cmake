# The Debian package: `cpack -G DEB` in a build folder writes
# zentoquest_<version>_<arch>.deb with what `cmake --install` installs, under
# /usr, the program and its data moved to the games folders
# (deb_layout.cmake). The library dependencies come from dpkg-shlibdeps; the
# fonts the game loads from the system are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentoquest)
set(CPACK_PACKAGE_VENDOR "The ZENTO QUEST team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The ZENTO QUEST team <team@zentoquest.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_layout.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz role-playing game in Japanese")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick one of three heroes, walk three maps, open chests, talk to the people
of the kingdoms and fight monsters by answering four-choice Japanese quiz
questions against the clock. 1000 questions, boss battles and two endings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
