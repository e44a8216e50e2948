# The libraries of the browser build, from the cache tools/web/libs.sh fills with Debian's
# sources built by emscripten. They take the names of the desktop's packages, so the modules
# link as they do on the desktop.
if(NOT CHOMP_WEB_LIBS OR NOT EXISTS "${CHOMP_WEB_LIBS}/done")
  message(FATAL_ERROR "CHOMP_WEB_LIBS must name the folder tools/web/libs.sh prints")
endif()
set(_web "${CHOMP_WEB_LIBS}")
set(CHOMP_BENCH OFF CACHE BOOL "" FORCE)
set(CHOMP_TESTS OFF CACHE BOOL "" FORCE)

# C++ exceptions as WebAssembly exceptions: the engine catches load errors, and these are
# smaller and faster than the JavaScript-based ones.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

function(chomp_web_library target)
  cmake_parse_arguments(L "PLAIN" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  set(incs)
  foreach(i ${L_INCLUDES})
    list(APPEND incs "${_web}/${i}")
  endforeach()
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs "${_web}/lib/lib${l}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_LINK_LIBRARIES "${libs}")
  # SDL's headers must come before the SDL 1 headers emscripten keeps in its system folder.
  if(L_PLAIN)
    set_target_properties(${target} PROPERTIES IMPORTED_NO_SYSTEM TRUE)
  endif()
endfunction()

chomp_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES include)
chomp_web_library(nlohmann_json::nlohmann_json INCLUDES include)
chomp_web_library(glm::glm INCLUDES include)
chomp_web_library(PkgConfig::BULLET LIBS Bullet INCLUDES include/bullet)
chomp_web_library(PkgConfig::SDL2 PLAIN LIBS SDL2 INCLUDES include include/SDL2)
chomp_web_library(PkgConfig::SDL2_MIXER PLAIN LIBS SDL2_mixer SDL2 INCLUDES include include/SDL2)
# WebGL comes with the browser: nothing to link.
add_library(OpenGL::GL INTERFACE IMPORTED)
set(STB_INCLUDE_DIR "${_web}/include/stb")
