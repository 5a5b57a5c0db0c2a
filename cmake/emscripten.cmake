# Toolchain of the web build: Debian's Emscripten, and the libraries that
# scripts/deps-web.sh built into ZQ_WEB_DEPS. Used by scripts/web.sh:
#   emcmake cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DZQ_WEB_DEPS=<prefix> ...
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ZQ_PLATFORM web CACHE STRING "The platform backend: native or web" FORCE)
set(ZQ_WEB_DEPS "" CACHE PATH "Prefix of the web build's libraries (scripts/deps-web.sh)")
list(APPEND CMAKE_FIND_ROOT_PATH ${ZQ_WEB_DEPS})
