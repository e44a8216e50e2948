# Writes the build's identity into OUT, only when it changed, so an unchanged tree rebuilds
# nothing. Replays, daily bests and shared links name the build that recorded them by it and
# play only on the same, so it hashes what decides a match and nothing else: the game's
# sources (src/), its data (assets/, which the game loads) and the compiler flags that can
# change floating-point results (FLOAT_FLAGS, the same on the desktop and in the browser). A
# commit that changes only docs/, tools/, tests/, bench/ or the README keeps it; the desktop
# and browser builds of one tree share it. Run at every build, so a change to those trees
# gives a new one without a new configure.
#
# From git: the two trees' hashes at HEAD; when they have changes (untracked files too, as
# the build globs them), the changes are hashed in and the identity ends in "+". Without git:
# the files themselves, hashed.
set(paths src assets)
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse HEAD:src HEAD:assets
  OUTPUT_VARIABLE trees OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
set(mark "")
if(NOT failed AND NOT trees STREQUAL "")
  set(content "${trees}")
  execute_process(COMMAND git -C ${SOURCE_DIR} status --porcelain -- ${paths}
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(NOT changes STREQUAL "")
    set(mark "+")
    execute_process(COMMAND git -C ${SOURCE_DIR} diff HEAD --binary -- ${paths}
      OUTPUT_VARIABLE diff ERROR_QUIET)
    execute_process(COMMAND git -C ${SOURCE_DIR} ls-files --others --exclude-standard -- ${paths}
      OUTPUT_VARIABLE untracked OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(SHA1 diff "${diff}")
    string(APPEND content "\n${diff}")
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(f IN LISTS untracked)
      file(SHA1 ${SOURCE_DIR}/${f} h)
      string(APPEND content "\n${f} ${h}")
    endforeach()
  endif()
else()
  set(content "")
  foreach(p IN LISTS paths)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${p}/*)
    list(SORT files)
    foreach(f IN LISTS files)
      file(SHA1 ${SOURCE_DIR}/${f} h)
      string(APPEND content "\n${f} ${h}")
    endforeach()
  endforeach()
endif()
string(SHA1 id "${content}\nflags ${FLOAT_FLAGS}")
string(SUBSTRING ${id} 0 12 id)
set(id "${id}${mark}")
file(CONFIGURE OUTPUT ${OUT} CONTENT
  "namespace chomp { extern const char* const kChompBuildId; const char* const kChompBuildId = \"${id}\"; }\n")
