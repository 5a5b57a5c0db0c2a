# Cross build of the Windows program with Debian's mingw-w64 (posix threads):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DZQ_WINDOWS_DEPS=build-deps/windows/prefix -DZQ_HOST_BUILD=build
# ZQ_WINDOWS_DEPS holds the static libraries scripts/deps-windows.sh builds;
# ZQ_HOST_BUILD a native build whose tools made the game's data.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZQ_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZQ_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZQ_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZQ_MINGW_HOST}-windres)

if(NOT ZQ_WINDOWS_DEPS)
  set(ZQ_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-deps/windows/prefix)
endif()
get_filename_component(ZQ_WINDOWS_DEPS ${ZQ_WINDOWS_DEPS} ABSOLUTE)
set(ZQ_WINDOWS_DEPS ${ZQ_WINDOWS_DEPS} CACHE PATH "Static Windows libraries (scripts/deps-windows.sh)")

set(CMAKE_FIND_ROOT_PATH ${ZQ_WINDOWS_DEPS} /usr/${ZQ_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the libraries built for Windows, with what static linking needs.
set(ENV{PKG_CONFIG_LIBDIR} ${ZQ_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# Tests run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
