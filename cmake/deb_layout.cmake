# Run by CPack after it installs into its staging folder: the Debian package
# keeps the game where Debian keeps games, the program in /usr/games and its
# data in /usr/share/games/zentoquest (the program looks there from
# /usr/games). `cmake --install` keeps bin/ and share/zentoquest.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${usr}/bin/zentoquest")
  message(FATAL_ERROR "deb layout: ${usr}/bin/zentoquest is missing")
endif()
file(MAKE_DIRECTORY "${usr}/games" "${usr}/share/games")
file(RENAME "${usr}/bin/zentoquest" "${usr}/games/zentoquest")
file(GLOB left "${usr}/bin/*")
if(left)
  message(FATAL_ERROR "deb layout: unexpected files in /usr/bin: ${left}")
endif()
file(REMOVE_RECURSE "${usr}/bin")
file(RENAME "${usr}/share/zentoquest" "${usr}/share/games/zentoquest")
