# The tests of the Windows build, run under Wine: the program itself played
# from replays and compared with the native build (ZQ_HOST_BUILD), and the
# unit tests as one program.

# The unit tests as a Windows program (zq_tests.exe), with GoogleTest built
# for Windows here from Debian's sources (the googletest package).
option(ZQ_WINDOWS_UNIT_TESTS "Build zq_tests.exe and run it under Wine" ON)
if(ZQ_WINDOWS_UNIT_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own CMake names its targets GTest::gtest and GTest::gtest_main.
  # What stays with the native build: the content tools and the tests built
  # on them or their libraries (tools/, the audio tool's test, the world tests
  # that read content/ through the tools' readers: the tools run on the build
  # machine, a Windows build has none), and the release scripts.
  file(GLOB ZQ_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  list(FILTER ZQ_TEST_SOURCES EXCLUDE REGEX "/tests/(tools|release)/|/audio/audio_tool_test.cpp$")
  list(FILTER ZQ_TEST_SOURCES EXCLUDE REGEX
       "/world/(real_story|(closing_words|fan_sources|gear|playthrough|record_playthrough)_test).cpp$")
  add_executable(zq_tests ${ZQ_TEST_SOURCES})
  target_include_directories(zq_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zq_tests PRIVATE zq_core GTest::gtest GTest::gtest_main)
  # The few POSIX calls the tests make themselves, on Windows.
  target_compile_options(zq_tests PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/windows/posix_compat.h)
  set(ZQ_EXAMPLE_DATA ${CMAKE_BINARY_DIR}/example-data)
  target_compile_definitions(zq_tests PRIVATE
    ZQ_BIN_DIR="${ZQ_BIN_DIR}"
    ZQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZQ_EXAMPLE_DATA_DIR="${ZQ_EXAMPLE_DATA}")
  add_custom_target(zq_example_data
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZQ_HOST_BUILD}/example-data ${ZQ_EXAMPLE_DATA}
    COMMENT "Copying the example world of the native build")
  add_dependencies(zq_tests zq_example_data zq_data zentoquest)
endif()

set(wine_env "WINEPREFIX=${ZQ_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=" "DISPLAY="
             "SDL_AUDIODRIVER=dummy" "SDL_VIDEODRIVER=dummy")

# The first start of Wine makes its prefix (half a minute); once, before the rest.
add_test(NAME windows.WinePrefix COMMAND env WINEPREFIX=${ZQ_WINE_PREFIX} WINEDEBUG=-all
                                          WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY= ${ZQ_WINE} wineboot -i)
set_tests_properties(windows.WinePrefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)

if(ZQ_WINDOWS_UNIT_TESTS)
  add_test(NAME windows.UnitTests COMMAND zq_tests --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(windows.UnitTests PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}" TIMEOUT 900)
endif()

# The whole game's recordings (tests/replays) played natively and by the
# .exe, compared at their checkpoints.
add_test(NAME windows.playthrough
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/replays/play_checkpoints.sh windows ${ZQ_HOST_BUILD}/bin ${ZQ_BIN_DIR}
                 ${ZQ_WINE})
set_tests_properties(windows.playthrough PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}" TIMEOUT 1800)

set(script ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_game.sh)
foreach(case program-file same-replay japanese-folder japanese-bank read-only-folder)
  add_test(NAME windows.${case}
           COMMAND bash ${script} ${case} ${ZQ_BIN_DIR} ${ZQ_HOST_BUILD}/bin ${ZQ_WINE} ${ZQ_WINE_PREFIX})
  set_tests_properties(windows.${case} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}" TIMEOUT 900)
endforeach()

# The zip scripts/windows.sh packed before it ran these tests holds both
# licences of the game, and no file in it says the terms are yet to come.
add_test(NAME windows.Licences
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/release/licence_terms.sh
                 ${PROJECT_SOURCE_DIR}/dist/zentoquest-${PROJECT_VERSION}-windows-x64.zip "the Windows zip")
