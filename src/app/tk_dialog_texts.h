// The Korean of Tk's own dialogs: a message catalogue, the Tcl script of
// src/tk_dialogs_ko.msg, built into the program (see CMakeLists.txt).
#pragma once

#include <string_view>

extern const std::string_view tk_dialog_texts_ko;
