# The browser build of `chomp`: chomp.js and chomp.wasm, the assets packed in chomp.data,
# and the page that loads them (index.html), all in the build folder.
set(_page "${CMAKE_SOURCE_DIR}/src/platform/web")
set(_font_dir /usr/share/fonts/truetype/dejavu)
foreach(f DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${_font_dir}/${f}")
    message(FATAL_ERROR "${_font_dir}/${f} is missing (Debian's fonts-dejavu-core)")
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
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${_font_dir}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${_font_dir}/DejaVuSans-Bold.ttf@/assets/fonts/DejaVuSans-Bold.ttf")
# Relinks (and copies the page) when the page or an asset changes.
file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET chomp APPEND PROPERTY LINK_DEPENDS "${_page}/pre.js" "${_page}/page.js"
             "${_page}/index.html" ${_assets})
# Debian's emscripten runs its JavaScript optimiser on Debian's node modules (acorn).
set_property(TARGET chomp PROPERTY RULE_LAUNCH_LINK
  "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
add_custom_command(TARGET chomp POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_page}/index.html" "${_page}/page.js"
          "${CMAKE_BINARY_DIR}/"
  COMMAND ${CMAKE_COMMAND} -P "${_page}/sizes.cmake"
  WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
  VERBATIM)
