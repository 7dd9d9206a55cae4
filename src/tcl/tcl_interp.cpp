#include "tcl/tcl_interp.h"

#include <mutex>

#include <tcl.h>
#include <tk.h>

// The interpreter's thread and whether it still takes actions from other threads.
struct TclInterp::Mailbox {
  std::mutex mutex;
  Tcl_ThreadId thread = Tcl_GetCurrentThread();
  bool open = true;
};

namespace {

// Tcl keeps characters beyond the Basic Multilingual Plane in its own form inside; its
// utf-8 encoding converts between that form and standard UTF-8 in both directions.
Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

// Tcl's inner form differs from UTF-8 only for NUL and for characters of four bytes.
bool same_in_tcl(std::string_view text) {
  for (char c : text) {
    if (c == '\0' || static_cast<unsigned char>(c) >= 0xF0) return false;
  }
  return true;
}

Tcl_Obj* to_tcl(std::string_view text) {
  if (same_in_tcl(text)) return Tcl_NewStringObj(text.data(), static_cast<int>(text.size()));
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(utf8_encoding(), text.data(), static_cast<int>(text.size()), &converted);
  Tcl_Obj* object = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return object;
}

std::string from_tcl(Tcl_Obj* object) {
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(object, &length);
  // Tcl writes NUL as C0 80 and a character beyond the BMP as two surrogates, ED A0-BF ...
  if (std::string_view(bytes, length).find_first_of("\xC0\xED") == std::string_view::npos) return {bytes, std::size_t(length)};
  Tcl_DString converted;
  Tcl_UtfToExternalDString(utf8_encoding(), bytes, length, &converted);
  std::string text(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return text;
}

int run_command(ClientData client_data, Tcl_Interp* interp, int count, Tcl_Obj* const words[]) {
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(from_tcl(words[i]));
    const std::string result = (*static_cast<TclInterp::CommandWithArguments*>(client_data))(arguments);
    Tcl_SetObjResult(interp, to_tcl(result));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, to_tcl(e.what()));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown failure", -1));
  }
  return TCL_ERROR;
}

// An action handed to the interpreter's thread, in Tcl's event queue.
struct PostedAction {
  Tcl_Event header;  // first, as Tcl expects
  std::function<void()>* action;
};

int run_posted_action(Tcl_Event* event, int flags) {
  // Taken with the file events, as other threads' news is: never by "update idletasks"
  // (which handles window events too, to redraw while an action runs), so actions run one
  // after another, in order.
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  const std::unique_ptr<std::function<void()>> action(reinterpret_cast<PostedAction*>(event)->action);
  (*action)();
  return 1;  // Tcl frees the event
}

// A BadWindow names a window that is gone: another program's, such as a drag source that
// vanished mid-drag while TkDND still reads its properties and answers it, or one of this
// program's that Tk has let go. Xlib's default handler would end the program for it; there
// is nothing to do.
int ignore_gone_window(ClientData, XErrorEvent*) { return 0; }

int drop_posted_action(Tcl_Event* event, ClientData) {
  if (event->proc != run_posted_action) return 0;
  delete reinterpret_cast<PostedAction*>(event)->action;
  return 1;
}

}  // namespace

TclInterp::TclInterp() : mailbox_(std::make_shared<Mailbox>()) {
  static const bool library_found = (Tcl_FindExecutable(nullptr), true);
  (void)library_found;
  interp_ = Tcl_CreateInterp();
  // Tk names the application after argv0, and its windows' class after that name with a
  // capital: Quillmere, the class that the desktop entry gives (StartupWMClass).
  Tcl_SetVar2(interp_, "argv0", nullptr, "quillmere", TCL_GLOBAL_ONLY);
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    std::string message = Tcl_GetStringResult(interp_);
    Tcl_DeleteInterp(interp_);
    throw TclStartFailure(message);
  }
  Tk_CreateErrorHandler(Tk_Display(Tk_MainWindow(interp_)), BadWindow, -1, -1, ignore_gone_window, nullptr);
}

TclInterp::~TclInterp() {
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->open = false;
    Tcl_DeleteEvents(drop_posted_action, nullptr);
  }
  if (Tk_MainWindow(interp_)) Tcl_Eval(interp_, "destroy .");
  Tcl_DeleteInterp(interp_);
}

TclInterp::Post TclInterp::main_thread_post() const {
  return [mailbox = mailbox_](std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (!mailbox->open) return;
    auto* event = reinterpret_cast<PostedAction*>(ckalloc(sizeof(PostedAction)));
    event->header.proc = run_posted_action;
    event->action = new std::function<void()>(std::move(action));
    Tcl_ThreadQueueEvent(mailbox->thread, &event->header, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(mailbox->thread);
  };
}

std::string TclInterp::call(const std::string_view* words, std::size_t count) {
  std::vector<Tcl_Obj*> objects;
  for (std::size_t i = 0; i < count; ++i) objects.push_back(to_tcl(words[i]));
  return call_objects(objects);
}

std::string TclInterp::create_photo(std::string_view image_file) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(image_file.data());
  return call_objects({to_tcl("image"), to_tcl("create"), to_tcl("photo"), to_tcl("-data"),
                       Tcl_NewByteArrayObj(bytes, static_cast<int>(image_file.size()))});
}

std::string TclInterp::call_objects(const std::vector<Tcl_Obj*>& words) {
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  int status = Tcl_EvalObjv(interp_, static_cast<int>(words.size()), words.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
  std::string result = from_tcl(Tcl_GetObjResult(interp_));
  if (status != TCL_OK) throw TclError(result);
  return result;
}

std::string TclInterp::eval(std::string_view script) {
  int status = Tcl_EvalEx(interp_, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
  std::string result = from_tcl(Tcl_GetObjResult(interp_));
  if (status != TCL_OK) throw TclError(result);
  return result;
}

TclCommand TclInterp::define_command(const std::string& name, std::function<void()> action) {
  return define_command(name, [action = std::move(action)](const std::vector<std::string>&) {
    action();
    return std::string();
  });
}

TclCommand TclInterp::define_command(const std::string& name, CommandWithArguments action) {
  // The command owns its action: Tcl frees it whenever the command goes.
  Tcl_CreateObjCommand(interp_, name.c_str(), run_command, new CommandWithArguments(std::move(action)),
                       [](ClientData action) { delete static_cast<CommandWithArguments*>(action); });
  return TclCommand(interp_, name);
}

TclCommand::~TclCommand() {
  if (interp_) Tcl_DeleteCommand(interp_, name_.c_str());  // nothing where Tcl removed it already
}

std::unique_ptr<TclTimer> TclInterp::after(std::chrono::milliseconds delay, std::function<void()> action) {
  std::unique_ptr<TclTimer> timer(new TclTimer(std::move(action)));
  timer->token_ = Tcl_CreateTimerHandler(static_cast<int>(delay.count()), TclTimer::fire, timer.get());
  return timer;
}

void TclTimer::fire(void* timer) {
  auto* fired = static_cast<TclTimer*>(timer);
  fired->token_ = nullptr;
  // The action may drop the timer, so it runs from here.
  const std::function<void()> action = std::move(fired->action_);
  action();
}

TclTimer::~TclTimer() {
  if (token_) Tcl_DeleteTimerHandler(token_);
}

std::vector<std::string> TclInterp::list_elements(std::string_view list) {
  Tcl_Obj* object = to_tcl(list);
  Tcl_IncrRefCount(object);
  int count = 0;
  Tcl_Obj** elements = nullptr;
  std::vector<std::string> items;
  const int status = Tcl_ListObjGetElements(interp_, object, &count, &elements);
  for (int i = 0; status == TCL_OK && i < count; ++i) items.push_back(from_tcl(elements[i]));
  Tcl_DecrRefCount(object);
  if (status != TCL_OK) throw TclError(from_tcl(Tcl_GetObjResult(interp_)));
  return items;
}

std::string TclInterp::get_var(const std::string& name) {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!value) throw TclError(Tcl_GetStringResult(interp_));
  return from_tcl(value);
}

void TclInterp::set_var(const std::string& name, std::string_view value) {
  if (!Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, to_tcl(value), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    throw TclError(Tcl_GetStringResult(interp_));
  }
}

void TclInterp::handle_one_event() { Tcl_DoOneEvent(0); }

void TclInterp::run_event_loop() {
  event_loop_stopped_ = false;
  while (!event_loop_stopped_ && Tk_GetNumMainWindows() > 0) Tcl_DoOneEvent(0);
}
