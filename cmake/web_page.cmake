# The page around the browser build: the sounds as Ogg Vorbis and the fonts cut to the glyphs the game shows (for a
# small first download; web_targets.cmake packs them from SNOWLANE_WEB_SOUNDS and SNOWLANE_WEB_FONTS, which this
# points at them), and, for snowlane_web_page(TARGET), the page's script, the web app manifest with the game's
# icons, and the offline copy: a service worker versioned by the build's files.
#
#   SNOWLANE_WEB_SOUNDS     in: the generated WAV files (the desktop build's); out: their Ogg Vorbis encodings
#   SNOWLANE_WEB_ICON_TOOL  the desktop build's icon rasteriser, which draws the page's icons from the game's SVG

find_program(SNOWLANE_OGGENC oggenc)
if(NOT SNOWLANE_OGGENC)
  message(FATAL_ERROR "the browser build encodes its sounds with oggenc: install vorbis-tools")
endif()
# Debian's own Python, where python3-fonttools puts its module, before any other on the PATH.
find_program(SNOWLANE_FONT_PYTHON python3 HINTS /usr/bin)
execute_process(COMMAND ${SNOWLANE_FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(fonttools_missing)
  message(FATAL_ERROR "the browser build cuts its fonts with fontTools: install python3-fonttools")
endif()
set(SNOWLANE_WEB_ICON_TOOL "" CACHE FILEPATH "The desktop build's snowlane_icon_png (make web sets it)")
if(NOT EXISTS "${SNOWLANE_WEB_ICON_TOOL}")
  message(FATAL_ERROR "SNOWLANE_WEB_ICON_TOOL must name the desktop build's snowlane_icon_png (make web sets it)")
endif()
set(SNOWLANE_WEB_FONT_SOURCES /usr/share/fonts/truetype/dejavu CACHE PATH "Where the DejaVu fonts to cut down are")

set(SNOWLANE_WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/web)

# The sounds: every generated WAV file, encoded again whenever the generator has run.
if(SNOWLANE_WEB_SOUNDS)
  set(ogg_dir ${CMAKE_BINARY_DIR}/web-sounds)
  set(ogg_stamp ${CMAKE_BINARY_DIR}/web-sounds.stamp)
  file(GLOB wav_files CONFIGURE_DEPENDS ${SNOWLANE_WEB_SOUNDS}/*.wav)
  add_custom_command(
    OUTPUT ${ogg_stamp}
    COMMAND ${CMAKE_COMMAND} -DWAV_DIR=${SNOWLANE_WEB_SOUNDS} -DOGG_DIR=${ogg_dir} -DOGGENC=${SNOWLANE_OGGENC}
            -P ${PROJECT_SOURCE_DIR}/cmake/web_encode_sounds.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${ogg_stamp}
    DEPENDS ${wav_files} ${PROJECT_SOURCE_DIR}/cmake/web_encode_sounds.cmake
    COMMENT "Encoding the sounds as Ogg Vorbis"
    VERBATIM)
  set(SNOWLANE_WEB_SOUNDS ${ogg_dir})
  set(SNOWLANE_WEB_SOUNDS_STAMP ${ogg_stamp})
endif()

# The fonts: the glyphs of every text the scenes and the code hold.
file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.json ${PROJECT_SOURCE_DIR}/src/*.cpp
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
set(SNOWLANE_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
add_custom_command(
  OUTPUT ${SNOWLANE_WEB_FONTS}/DejaVuSans.ttf ${SNOWLANE_WEB_FONTS}/DejaVuSans-Bold.ttf
  COMMAND ${SNOWLANE_FONT_PYTHON} ${SNOWLANE_WEB_PAGE_DIR}/subset_fonts.py ${PROJECT_SOURCE_DIR}
          ${SNOWLANE_WEB_FONT_SOURCES} ${SNOWLANE_WEB_FONTS}
  DEPENDS ${SNOWLANE_WEB_PAGE_DIR}/subset_fonts.py ${text_sources}
  COMMENT "Cutting the fonts down to the game's glyphs"
  VERBATIM)

# The icons of the manifest and the page, drawn from the game's SVG icon as the desktop's are.
set(icon_svg ${PROJECT_SOURCE_DIR}/assets/icon.svg)
set(SNOWLANE_WEB_ICONS)
foreach(size 180 192 512)
  set(png ${CMAKE_BINARY_DIR}/web-icons/icon-${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-icons
    COMMAND ${SNOWLANE_WEB_ICON_TOOL} ${icon_svg} ${png} ${size}
    DEPENDS ${SNOWLANE_WEB_ICON_TOOL} ${icon_svg}
    VERBATIM)
  list(APPEND SNOWLANE_WEB_ICONS ${png})
endforeach()

add_custom_target(snowlane_web_files
  DEPENDS ${SNOWLANE_WEB_SOUNDS_STAMP} ${SNOWLANE_WEB_FONTS}/DejaVuSans.ttf ${SNOWLANE_WEB_ICONS})

function(snowlane_web_page target)
  set(out $<TARGET_FILE_DIR:${target}>)
  set(base $<TARGET_FILE_BASE_NAME:${target}>)
  add_dependencies(${target} snowlane_web_files)
  target_link_options(${target} PRIVATE "SHELL:--pre-js ${SNOWLANE_WEB_PAGE_DIR}/page.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SNOWLANE_WEB_PAGE_DIR}/page.js
               ${SNOWLANE_WEB_SOUNDS_STAMP} ${SNOWLANE_WEB_FONTS}/DejaVuSans.ttf)

  # Beside the page: the manifest, the icons, and the service worker that lists them all with the page's own files.
  set(page_files ${base}.html ${base}.js ${base}.wasm ${base}.data manifest.webmanifest
      icons/icon-180.png icons/icon-192.png icons/icon-512.png icons/org.snowlane.snowlane.svg)
  list(JOIN page_files "|" page_list)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${SNOWLANE_WEB_PAGE_DIR}/manifest.webmanifest ${out}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy ${SNOWLANE_WEB_ICONS} ${out}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${icon_svg} ${out}/icons/org.snowlane.snowlane.svg
    COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${out} "-DFILES=${page_list}"
            -DTEMPLATE=${SNOWLANE_WEB_PAGE_DIR}/service-worker.js.in -P ${PROJECT_SOURCE_DIR}/cmake/web_offline.cmake
    COMMENT "Writing the manifest, the icons and the offline copy's service worker"
    VERBATIM)
endfunction()
