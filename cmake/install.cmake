# Installing the game the way a desktop expects: the program in bin/, its data
# in share/zentoquest (the program looks there when nothing lies beside it),
# a desktop entry, an icon, a manual page and, in share/doc/zentoquest, the
# copyright and the changelog.
include(GNUInstallDirs)

set(ZQ_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/zentoquest)
install(TARGETS zentoquest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZQ_BIN_DIR}/KT.DAT ${ZQ_BIN_DIR}/QZ.DAT DESTINATION ${ZQ_INSTALL_DATA})
install(DIRECTORY ${ZQ_BIN_DIR}/SE ${ZQ_BIN_DIR}/pictures DESTINATION ${ZQ_INSTALL_DATA})
install(FILES ${PROJECT_SOURCE_DIR}/data/zentoquest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/zentoquest.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

# The manual page and the Debian-style changelog carry the version; both are
# installed compressed (gzip -n: no name or time inside, the same bytes every
# build).
set(ZQ_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/data/zentoquest.6.in ${ZQ_DOC_BUILD}/zentoquest.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${ZQ_DOC_BUILD}/changelog @ONLY)
find_program(ZQ_GZIP gzip REQUIRED)
foreach(doc zentoquest.6 changelog)
  add_custom_command(OUTPUT ${ZQ_DOC_BUILD}/${doc}.gz
                     COMMAND ${ZQ_GZIP} -9nc ${ZQ_DOC_BUILD}/${doc} > ${ZQ_DOC_BUILD}/${doc}.gz
                     DEPENDS ${ZQ_DOC_BUILD}/${doc} VERBATIM)
endforeach()
add_custom_target(zq_docs ALL DEPENDS ${ZQ_DOC_BUILD}/zentoquest.6.gz ${ZQ_DOC_BUILD}/changelog.gz)
install(FILES ${ZQ_DOC_BUILD}/zentoquest.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The copyright file in Debian's machine-readable form, with the two licence
# texts taken from LICENSE and content/LICENSE (the legal code only, without
# the folder's own header), so that the package always says what the source
# says.
function(zq_copyright_text file start out)
  file(READ ${file} text)
  # The text starts at the first line that begins with START.
  string(FIND "${text}" "\n${start}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${file} has no line that begins with '${start}'")
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${text}" ${at} -1 text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  # One space before every line; an empty line becomes " .".
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
zq_copyright_text(${PROJECT_SOURCE_DIR}/LICENSE "Permission is hereby granted" ZQ_COPYRIGHT_MIT)
zq_copyright_text(${PROJECT_SOURCE_DIR}/content/LICENSE "Attribution 4.0 International" ZQ_COPYRIGHT_CC_BY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                               ${PROJECT_SOURCE_DIR}/content/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${ZQ_DOC_BUILD}/copyright @ONLY)
install(FILES ${ZQ_DOC_BUILD}/copyright ${ZQ_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The question-bank template and the five-question example, for a player's
# own questions.
install(FILES ${PROJECT_SOURCE_DIR}/banks/テンプレート.csv ${PROJECT_SOURCE_DIR}/banks/例題.csv
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)

# Installs into a temporary prefix and plays there as a player whose program
# folder is read-only: save, quit, start again, continue.
if(ZQ_BUILD_TESTS AND TARGET zq_data)
  add_test(NAME desktop.InstalledGameSavesInTheUserDataDirectory
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/desktop/installed_game.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop.InstalledGameSavesInTheUserDataDirectory PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 300)
  # Builds the Debian package from this build and checks it: metadata, file
  # list, a start from the unpacked tree, lintian.
  add_test(NAME release.DebianPackage
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/deb_package.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(release.DebianPackage PROPERTIES
                       ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 600)
  # The source archive of the commit holds both licences, and nothing in it
  # says the terms are yet to come.
  add_test(NAME release.SourceArchiveLicences
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/source_archive.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(release.SourceArchiveLicences PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
