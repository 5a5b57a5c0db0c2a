# The Windows program (cross-built with cmake/mingw-w64-x86_64.cmake): one
# static .exe that needs only the system's own DLLs, a GUI program with an
# icon, beside it the data a native build made (ZQ_HOST_BUILD) and the fonts.
enable_language(RC)

# mingw-w64's time.h has the reentrant localtime_r only when asked.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# libstdc++, libgcc and winpthread inside the .exe.
add_link_options(-static -static-libgcc -static-libstdc++)

set(ZQ_HOST_BUILD "" CACHE PATH "A native build of this tree whose tools made the game's data")
if(NOT ZQ_HOST_BUILD OR NOT EXISTS ${ZQ_HOST_BUILD}/CMakeCache.txt)
  message(FATAL_ERROR "ZQ_HOST_BUILD must name a native build of this tree, whose tools make the game's data; "
                      "scripts/windows.sh makes one")
endif()
get_filename_component(ZQ_HOST_BUILD ${ZQ_HOST_BUILD} ABSOLUTE)

# The fonts the game draws with; Windows has neither of them.
set(ZQ_FONT_FILES /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
                  /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf)

# Programs run under Wine: its prefix lives in the build folder, its chatter
# stays out of the output, and headless runs need no display.
find_program(ZQ_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZQ_WINE)
  set(ZQ_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${ZQ_WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
                                    ${ZQ_WINE})
endif()

function(zq_windows_targets)
  # The program has its own entry (src/platform/os/win32/win32_entry.cpp), which
  # calls the game's main; SDL2main's would want it with C linkage.
  foreach(property INTERFACE_LINK_LIBRARIES INTERFACE_LINK_OPTIONS)
    get_target_property(items PkgConfig::SDL2 ${property})
    if(items)
      list(FILTER items EXCLUDE REGEX "SDL2main")
      set_target_properties(PkgConfig::SDL2 PROPERTIES ${property} "${items}")
    endif()
  endforeach()
  set_target_properties(zentoquest PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(zentoquest PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/os/win32/win32_entry.cpp)
  set(ZQ_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/zentoquest.ico)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zentoquest.rc.in ${CMAKE_BINARY_DIR}/zentoquest.rc @ONLY)
  target_sources(zentoquest PRIVATE ${CMAKE_BINARY_DIR}/zentoquest.rc)

  # The data and fonts beside the program, as in the zip.
  set(stamp ${CMAKE_BINARY_DIR}/data.stamp)
  file(GLOB_RECURSE host_files CONFIGURE_DEPENDS ${ZQ_HOST_BUILD}/bin/SE/* ${ZQ_HOST_BUILD}/bin/pictures/*)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_HOST_BUILD}/bin/KT.DAT ${ZQ_HOST_BUILD}/bin/QZ.DAT ${ZQ_BIN_DIR}/
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZQ_HOST_BUILD}/bin/SE ${ZQ_BIN_DIR}/SE
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZQ_HOST_BUILD}/bin/pictures ${ZQ_BIN_DIR}/pictures
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_BIN_DIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_FONT_FILES} ${ZQ_BIN_DIR}/fonts/
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ZQ_HOST_BUILD}/bin/KT.DAT ${ZQ_HOST_BUILD}/bin/QZ.DAT ${host_files} ${ZQ_FONT_FILES}
    COMMENT "Copying the game's data and fonts beside zentoquest.exe"
    VERBATIM)
  add_custom_target(zq_data ALL DEPENDS ${stamp})
endfunction()
