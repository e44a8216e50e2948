# The browser build of `chomp`: chomp.js and chomp.wasm, the assets packed in chomp.data,
# and the page that loads them (index.html); site.mjs makes of them the static site in
# site/ of the build folder.
set(_page "${CMAKE_SOURCE_DIR}/src/platform/web")
set(_font_dir /usr/share/fonts/truetype/dejavu)
foreach(f DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${_font_dir}/${f}")
    message(FATAL_ERROR "${_font_dir}/${f} is missing (Debian's fonts-dejavu-core)")
  endif()
endforeach()
# The page draws text with the browser's canvas: the game's own font for the scripts it is
# made for (Latin, Greek, Cyrillic, their marks, punctuation, arrows and shapes), the phone's
# fonts for the rest. So the page carries only that part of DejaVu: a third of the download.
set(_font_subset "${CMAKE_BINARY_DIR}/fonts")
file(MAKE_DIRECTORY "${_font_subset}")
foreach(f DejaVuSans DejaVuSans-Bold)
  execute_process(
    COMMAND /usr/bin/python3 -m fontTools.subset "${_font_dir}/${f}.ttf"
      "--unicodes=U+0000-024F,U+0250-02FF,U+0300-036F,U+0370-03FF,U+0400-052F,U+1E00-1FFF,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2200-22FF,U+2460-24FF,U+2500-27BF,U+FB00-FB06,U+FFFD"
      "--layout-features=*" --no-hinting "--output-file=${_font_subset}/${f}.ttf"
    RESULT_VARIABLE _subset_rc ERROR_VARIABLE _subset_err)
  if(NOT _subset_rc EQUAL 0)
    message(FATAL_ERROR "cannot cut ${f}.ttf down for the page (python3-fonttools): ${_subset_err}")
  endif()
endforeach()
# SDL's browser code calls these JavaScript helpers; a file keeps the `$` away from CMake.
file(WRITE "${CMAKE_BINARY_DIR}/library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]")

target_link_options(chomp PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json
  -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8,FS]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -lidbfs.js
  "SHELL:--pre-js ${_page}/pre.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/assets@/assets"
  "SHELL:--preload-file ${_font_subset}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${_font_subset}/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf")
# The assets as packed (pack-assets.mjs: the pictures deflated harder, the page's icons left
# out); relinks when the page's script or an asset changes, and so remakes the site.
find_program(CHOMP_NODE NAMES node nodejs REQUIRED)
file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/assets.stamp"
  COMMAND "${CHOMP_NODE}" "${_page}/pack-assets.mjs" "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}/assets"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/assets.stamp"
  DEPENDS ${_assets} "${_page}/pack-assets.mjs"
  VERBATIM)
add_custom_target(chomp_web_assets DEPENDS "${CMAKE_BINARY_DIR}/assets.stamp")
add_dependencies(chomp chomp_web_assets)
set_property(TARGET chomp APPEND PROPERTY LINK_DEPENDS "${_page}/pre.js" "${_page}/index.html"
  "${_page}/page.js" "${_page}/sw.js" "${_page}/site.mjs" "${CMAKE_BINARY_DIR}/assets.stamp")
# Debian's emscripten runs its JavaScript optimiser on Debian's node modules (acorn).
set_property(TARGET chomp PROPERTY RULE_LAUNCH_LINK
  "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
add_custom_command(TARGET chomp POST_BUILD
  COMMAND "${CHOMP_NODE}" "${_page}/site.mjs" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/site"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  VERBATIM)
