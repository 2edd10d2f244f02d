# The browser build's outputs:
#   index.html, index.js, index.wasm, index.data  the page (assets packed into index.data, loaded before main)
#   snowlane_node.js, snowlane_node.wasm           the same game for node, on the host's files, for comparing
#                                                  its headless traces with the desktop build's

set(SNOWLANE_WEB_SOUNDS "" CACHE PATH "A folder of the game's sounds to pack into the page (none: a silent page)")
set(SNOWLANE_WEB_SHELL ${PROJECT_SOURCE_DIR}/web/shell.html CACHE FILEPATH "The page around the canvas")

# SDL's audio needs two JS helpers that nothing else pulls in. Given inline, CMake doubles their '$'.
set(SNOWLANE_WEB_FUNCS ${CMAKE_BINARY_DIR}/web-library-funcs.json)
file(WRITE ${SNOWLANE_WEB_FUNCS} "[\"$autoResumeAudioContext\", \"$dynCall\"]")

set(SNOWLANE_WEB_LINK
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SNOWLANE_WEB_FUNCS}
  -sMIN_WEBGL_VERSION=1
  -lidbfs.js)

add_executable(snowlane_web app/main.cpp)
target_link_libraries(snowlane_web PRIVATE snowlane_app)
set_target_properties(snowlane_web PROPERTIES OUTPUT_NAME index SUFFIX .html)
target_link_options(snowlane_web PRIVATE ${SNOWLANE_WEB_LINK}
  # The HTML minifier of this compiler crashes on its own output at -O1 and above.
  -sMINIFY_HTML=0
  -sENVIRONMENT=web
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file *recipes.txt")
# The texts' fonts, where the desktop build finds them too.
set(SNOWLANE_WEB_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH "The folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf")
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  target_link_options(snowlane_web PRIVATE
    "SHELL:--preload-file ${SNOWLANE_WEB_FONTS}/${font}@/usr/share/fonts/truetype/dejavu/${font}")
endforeach()
if(SNOWLANE_WEB_SOUNDS)
  target_link_options(snowlane_web PRIVATE "SHELL:--preload-file ${SNOWLANE_WEB_SOUNDS}@/assets/sounds")
endif()
if(EXISTS ${SNOWLANE_WEB_SHELL})
  target_link_options(snowlane_web PRIVATE "SHELL:--shell-file ${SNOWLANE_WEB_SHELL}")
  set_property(TARGET snowlane_web APPEND PROPERTY LINK_DEPENDS ${SNOWLANE_WEB_SHELL})
endif()
file(GLOB_RECURSE SNOWLANE_WEB_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET snowlane_web APPEND PROPERTY LINK_DEPENDS ${SNOWLANE_WEB_ASSET_FILES})

# For node: the host's own file system, so that --assets, --script, --trace and --data-dir name real files, and the
# runtime exits with main's code.
add_executable(snowlane_node app/main.cpp)
target_link_libraries(snowlane_node PRIVATE snowlane_app)
target_link_options(snowlane_node PRIVATE ${SNOWLANE_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
