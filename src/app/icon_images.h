// The program's icon as PNG files, built into the program from res/ (see CMakeLists.txt).
#pragma once

#include <string_view>

extern const std::string_view icon_png_256;  // res/quillmere.png, 256 px
extern const std::string_view icon_png_48;   // res/quillmere-48.png
