# The page around the browser build of TARGET: the HTML shell and its script, the web app manifest with the game's
# icons, the offline copy (a service worker versioned by the build's files), and a small first download: the
# sounds as Ogg Vorbis and the fonts cut to the glyphs the game shows. The build-time tools (the sound generator,
# the icon rasteriser) are built for this machine, beside the browser build.
#
#   snowlane_web_shell(TARGET ASSETS_AT <folder of the game's assets in the page's file system>)
include(ExternalProject)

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
set(SNOWLANE_FONT_SOURCE_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "where the DejaVu fonts to cut down are")

function(snowlane_web_shell target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ASSETS_AT" "")
  set(web ${PROJECT_SOURCE_DIR}/web)
  set(out $<TARGET_FILE_DIR:${target}>)
  set(base $<TARGET_FILE_BASE_NAME:${target}>)

  # Tools for this machine: a build of their own, with this machine's compiler.
  set(host ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(snowlane_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/host-tools
    BINARY_DIR ${host}/build
    INSTALL_DIR ${host}
    CMAKE_ARGS -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR> -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host}/bin/sfxgen ${host}/bin/snowlane_icon_png
    USES_TERMINAL_BUILD ON)

  # The sounds: generated as on the desktop, then encoded.
  set(recipes ${PROJECT_SOURCE_DIR}/assets/sounds/recipes.txt)
  set(wav_dir ${CMAKE_BINARY_DIR}/web-sounds/wav)
  set(ogg_dir ${CMAKE_BINARY_DIR}/web-sounds/ogg)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/web-sounds/sounds.stamp
    COMMAND ${host}/bin/sfxgen ${recipes} ${wav_dir}
    COMMAND ${CMAKE_COMMAND} -DWAV_DIR=${wav_dir} -DOGG_DIR=${ogg_dir} -DOGGENC=${SNOWLANE_OGGENC}
            -P ${PROJECT_SOURCE_DIR}/cmake/encode-sounds.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-sounds/sounds.stamp
    DEPENDS snowlane_host_tools ${host}/bin/sfxgen ${recipes} ${PROJECT_SOURCE_DIR}/cmake/encode-sounds.cmake
    COMMENT "Generating the sounds and encoding them as Ogg Vorbis"
    VERBATIM)

  # The fonts: the glyphs of every text the scenes and the code hold.
  file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.json ${PROJECT_SOURCE_DIR}/src/*.cpp
       ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h)
  set(font_dir ${CMAKE_BINARY_DIR}/web-fonts)
  add_custom_command(
    OUTPUT ${font_dir}/DejaVuSans.ttf ${font_dir}/DejaVuSans-Bold.ttf
    COMMAND ${SNOWLANE_FONT_PYTHON} ${web}/subset_fonts.py ${PROJECT_SOURCE_DIR} ${SNOWLANE_FONT_SOURCE_DIR} ${font_dir}
    DEPENDS ${web}/subset_fonts.py ${text_sources}
    COMMENT "Cutting the fonts down to the game's glyphs"
    VERBATIM)

  # The icons of the manifest and the page, drawn from the game's SVG icon as the desktop's are.
  set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/org.snowlane.snowlane.svg)
  set(icon_dir ${CMAKE_BINARY_DIR}/web-icons)
  set(icons)
  foreach(size 180 192 512)
    add_custom_command(
      OUTPUT ${icon_dir}/icon-${size}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
      COMMAND ${host}/bin/snowlane_icon_png ${icon_svg} ${icon_dir}/icon-${size}.png ${size}
      DEPENDS snowlane_host_tools ${host}/bin/snowlane_icon_png ${icon_svg}
      VERBATIM)
    list(APPEND icons ${icon_dir}/icon-${size}.png)
  endforeach()

  add_custom_target(snowlane_web_files DEPENDS ${CMAKE_BINARY_DIR}/web-sounds/sounds.stamp ${font_dir}/DejaVuSans.ttf ${icons})
  add_dependencies(${target} snowlane_web_files)

  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${web}/shell.html"
    "SHELL:--pre-js ${web}/page.js"
    "SHELL:--preload-file ${ogg_dir}@${arg_ASSETS_AT}/sounds"
    "SHELL:--preload-file ${font_dir}@/usr/share/fonts/truetype/dejavu"
    -lidbfs.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/page.js
               ${CMAKE_BINARY_DIR}/web-sounds/sounds.stamp ${font_dir}/DejaVuSans.ttf ${font_dir}/DejaVuSans-Bold.ttf)

  # Beside the page: the manifest, the icons, and the service worker that lists them all with the page's own files.
  set(page_files ${base}.html ${base}.js ${base}.wasm ${base}.data manifest.webmanifest
      icons/icon-180.png icons/icon-192.png icons/icon-512.png icons/org.snowlane.snowlane.svg)
  list(JOIN page_files "|" page_list)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icons
    COMMAND ${CMAKE_COMMAND} -E copy ${web}/manifest.webmanifest ${out}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -E copy ${icons} ${icon_svg} ${out}/icons
    COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${out} "-DFILES=${page_list}" -DTEMPLATE=${web}/service-worker.js.in
            -P ${PROJECT_SOURCE_DIR}/cmake/web-offline.cmake
    COMMENT "Writing the manifest, the icons and the offline copy's service worker"
    VERBATIM)
endfunction()
