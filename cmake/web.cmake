# The browser build's libraries: the SDL2 stack built by scripts/web-deps.sh into SNOWLANE_WEB_PREFIX, imported
# by path under the names the desktop build finds them by. A bare -lSDL2_mixer would mean the compiler's own
# downloadable port, which this build never uses.

set(SNOWLANE_WEB_PREFIX "" CACHE PATH "The prefix scripts/web-deps.sh built the browser's libraries into")
set(SNOWLANE_HOST_INCLUDE /usr/include CACHE PATH "Where the header-only JSON and command-line libraries are")
if(NOT SNOWLANE_WEB_PREFIX OR NOT EXISTS ${SNOWLANE_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "SNOWLANE_WEB_PREFIX must name the prefix of scripts/web-deps.sh (make web sets it)")
endif()

function(snowlane_web_import name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${SNOWLANE_WEB_PREFIX}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${SNOWLANE_WEB_PREFIX}/include;${SNOWLANE_WEB_PREFIX}/include/SDL2")
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
snowlane_web_import(ZLIB::ZLIB libz.a)
snowlane_web_import(snowlane_web_png libpng16.a ZLIB::ZLIB)
snowlane_web_import(snowlane_web_freetype libfreetype.a)
snowlane_web_import(SDL2::SDL2 libSDL2.a)
snowlane_web_import(SDL2_image::SDL2_image libSDL2_image.a "SDL2::SDL2;snowlane_web_png")
snowlane_web_import(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "SDL2::SDL2;snowlane_web_freetype")
snowlane_web_import(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)

# The header-only libraries come from the host's packages; only their own folders, never the host's C headers.
set(SNOWLANE_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-include)
foreach(dir nlohmann CLI)
  if(NOT EXISTS ${SNOWLANE_HOST_INCLUDE}/${dir})
    message(FATAL_ERROR "${SNOWLANE_HOST_INCLUDE}/${dir} is missing (scripts/install-deps.sh installs it)")
  endif()
  file(COPY ${SNOWLANE_HOST_INCLUDE}/${dir} DESTINATION ${SNOWLANE_WEB_HEADERS})
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SNOWLANE_WEB_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SNOWLANE_WEB_HEADERS})

# The game throws and catches (the scene files' parser, file errors), so catching stays on. The page has one
# thread: no pthreads, so any static web host serves it without special headers.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
