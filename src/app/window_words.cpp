// What the window says to a person beside its widgets' own texts: message boxes and
// questions, and the buttons' labels with the letter that Alt presses.
#include <string>
#include <string_view>

#include "app/QuillmereApp.h"
#include "app/texts.h"

void QuillmereApp::label_button(const std::string& button, const char* text) {
  // Tk counts the characters of a text, not its bytes.
  const int letter = std::stoi(tcl_.call({"string", "first", "(", text})) + 1;
  tcl_.call({button, "configure", "-text", text, "-underline", std::to_string(letter)});
}

void QuillmereApp::show_message(const char* icon, const char* title, std::string_view text) {
  if (progress_log.has_waiting_lines()) progress_log.show_end();
  tcl_.call({"tk_messageBox", "-icon", icon, "-title", title, "-message", text, "-type", "ok"});
}

// No is the answer to Return: things stay as they are.
bool QuillmereApp::ask(const char* icon, const char* title, std::string_view text) {
  return tcl_.call({"tk_messageBox", "-icon", icon, "-title", title, "-message", text, "-type", "yesno", "-default",
                    "no"}) == "yes";
}

void QuillmereApp::show_error(std::string_view text) { show_message("error", texts::error_title, text); }
