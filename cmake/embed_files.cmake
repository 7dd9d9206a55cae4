# embed_files(<output> <name> <file> [<name> <file> ...]) writes <output>, a C++ source that
# defines each `extern const std::string_view <name>` as the bytes of its file, so that the
# program carries them and needs no file beside it. A change of a file reconfigures the
# build; the source is rewritten only when its content changes.
function(embed_files output)
  set(code "// Made by CMake (cmake/embed_files.cmake) from the files named here.\n#include <string_view>\n")
  while(ARGN)
    list(POP_FRONT ARGN name file)
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
    string(APPEND code "\n// ${file}\nstatic const unsigned char ${name}_bytes[] = {${bytes}};\n"
           "extern const std::string_view ${name}(reinterpret_cast<const char*>(${name}_bytes), sizeof ${name}_bytes);\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endwhile()
  file(WRITE ${output}.new "${code}")
  configure_file(${output}.new ${output} COPYONLY)
endfunction()
