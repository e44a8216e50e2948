# The include rules that keep the layers apart, checked over the source tree:
#  - nothing under src/platform includes the game (its folders, src/game or the program in
#    src/app);
#  - src/platform/core includes only itself: no data files, no other module, and of the JSON
#    library only its forward declarations.
# Run as: cmake -DSOURCE_DIR=<repo> -P cmake/check_layers.cmake
set(game_dirs match player rivals arena frontend services game app)
list(JOIN game_dirs "|" game_alt)
set(failures "")

file(GLOB_RECURSE platform_files ${SOURCE_DIR}/src/platform/*.hpp ${SOURCE_DIR}/src/platform/*.cpp)
foreach(f ${platform_files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  foreach(l ${lines})
    if(l MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/")
      string(APPEND failures "${rel}: the platform includes the game: ${l}\n")
    endif()
    if(rel MATCHES "^src/platform/core/")
      if(l MATCHES "#[ \t]*include[ \t]*\"platform/" AND NOT l MATCHES "\"platform/core/")
        string(APPEND failures "${rel}: core includes another module: ${l}\n")
      endif()
      if(l MATCHES "nlohmann/" AND NOT l MATCHES "nlohmann/json_fwd.hpp")
        string(APPEND failures "${rel}: core includes the JSON library: ${l}\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layering broken:\n${failures}")
endif()
list(LENGTH platform_files n)
message(STATUS "Layering holds over ${n} platform files")
