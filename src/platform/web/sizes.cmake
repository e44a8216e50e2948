# Writes chomp-files.json, the sizes the page's progress bar counts to. Run from the build
# folder after the link.
set(_out "{")
set(_sep "")
foreach(f chomp.wasm chomp.data)
  file(SIZE "${f}" _n)
  string(APPEND _out "${_sep}\"${f}\": ${_n}")
  set(_sep ", ")
endforeach()
file(WRITE chomp-files.json "${_out}}\n")
