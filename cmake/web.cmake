# The web build's libraries, built from Debian's sources by
# scripts/deps-web.sh into ZQ_WEB_DEPS. Linked by their paths: the names
# -lSDL2 and -lSDL2_mixer would pick Emscripten's own ports.
if(NOT ZQ_WEB_DEPS OR NOT EXISTS ${ZQ_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "ZQ_WEB_DEPS must name the prefix scripts/deps-web.sh printed")
endif()
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${ZQ_WEB_DEPS}/include/SDL2 ${ZQ_WEB_DEPS}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${ZQ_WEB_DEPS}/lib/libSDL2_mixer.a ${ZQ_WEB_DEPS}/lib/libSDL2_ttf.a
  ${ZQ_WEB_DEPS}/lib/libfreetype.a ${ZQ_WEB_DEPS}/lib/libftgzip.a ${ZQ_WEB_DEPS}/lib/libSDL2.a)
target_link_options(PkgConfig::SDL2 INTERFACE -sUSE_SDL=0)
add_library(PNG::PNG INTERFACE IMPORTED)
target_include_directories(PNG::PNG INTERFACE ${ZQ_WEB_DEPS}/include)
target_link_libraries(PNG::PNG INTERFACE ${ZQ_WEB_DEPS}/lib/libpng16.a ${ZQ_WEB_DEPS}/lib/libz.a)
# Compiling through em++ starts Python for every file; the flags it hands to
# clang are asked for once and clang is called directly (linking still goes
# through em++).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --cflags OUTPUT_VARIABLE ZQ_EM_CFLAGS
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ZQ_EM_CFLAGS_RESULT)
find_program(ZQ_CLANGXX NAMES clang++-14 clang++)
if(ZQ_EM_CFLAGS_RESULT EQUAL 0 AND ZQ_CLANGXX)
  set(CMAKE_CXX_COMPILE_OBJECT "${ZQ_CLANGXX} ${ZQ_EM_CFLAGS} <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
endif()
# Bulk memory: the game's copies and fills of pictures become single
# memory.copy / memory.fill instructions instead of loops and calls out to
# JavaScript for every row.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
