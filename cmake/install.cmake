# Installing the game the way a desktop expects: the program in bin/, its data
# in share/zentoquest (the program looks there when nothing lies beside it),
# a desktop entry, an icon and a manual page.
include(GNUInstallDirs)

set(ZQ_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/zentoquest)
install(TARGETS zentoquest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZQ_BIN_DIR}/KT.DAT ${ZQ_BIN_DIR}/QZ.DAT DESTINATION ${ZQ_INSTALL_DATA})
install(DIRECTORY ${ZQ_BIN_DIR}/SE ${ZQ_BIN_DIR}/pictures DESTINATION ${ZQ_INSTALL_DATA})
install(FILES ${PROJECT_SOURCE_DIR}/data/zentoquest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/zentoquest.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/zentoquest.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Installs into a temporary prefix and plays there as a player whose program
# folder is read-only: save, quit, start again, continue.
if(ZQ_BUILD_TESTS AND TARGET zq_data)
  add_test(NAME desktop.InstalledGameSavesInTheUserDataDirectory
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/desktop/installed_game.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop.InstalledGameSavesInTheUserDataDirectory PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 300)
endif()
