// The program's one connection to Tcl/Tk: an interpreter with Tk loaded, commands called
// with every word as its own argument object (never spliced into a script), C++ callbacks
// bound as Tcl commands, and variables. Text crosses here as UTF-8 in both directions.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;
struct Tcl_Obj;
struct Tcl_TimerToken_;

class TclInterp;

class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tcl or Tk could not be loaded (no display, no library); what() is Tcl's own message.
class TclStartFailure : public TclError {
 public:
  using TclError::TclError;
};

// A Tcl command that define_command made: it is there while this lives.
class TclCommand {
 public:
  TclCommand(TclCommand&& other) noexcept : interp_(other.interp_), name_(std::move(other.name_)) {
    other.interp_ = nullptr;
  }
  ~TclCommand();
  TclCommand(const TclCommand&) = delete;
  TclCommand& operator=(const TclCommand&) = delete;
  TclCommand& operator=(TclCommand&&) = delete;

 private:
  friend class TclInterp;
  TclCommand(Tcl_Interp* interp, std::string name) : interp_(interp), name_(std::move(name)) {}
  Tcl_Interp* interp_;
  std::string name_;
};

// An action that TclInterp::after runs once from the event loop, unless this goes first.
class TclTimer {
 public:
  ~TclTimer();
  TclTimer(const TclTimer&) = delete;
  TclTimer& operator=(const TclTimer&) = delete;

 private:
  friend class TclInterp;
  explicit TclTimer(std::function<void()> action) : action_(std::move(action)) {}
  static void fire(void* timer);
  std::function<void()> action_;
  Tcl_TimerToken_* token_ = nullptr;  // none once fired
};

class TclInterp {
 public:
  // Creates the interpreter and loads Tk, which opens the main window "."; throws TclStartFailure.
  TclInterp();
  ~TclInterp();
  TclInterp(const TclInterp&) = delete;
  TclInterp& operator=(const TclInterp&) = delete;

  // Runs the command made of `words` and returns its result; throws TclError.
  std::string call(std::initializer_list<std::string_view> words) { return call(words.begin(), words.size()); }
  std::string call(const std::vector<std::string_view>& words) { return call(words.data(), words.size()); }
  // Runs a script of this program's own, in its source or built into it; outside text never
  // goes through here.
  std::string eval(std::string_view script);
  // A new Tk photo image made from the bytes of an image file (PNG, GIF), which reach Tk as
  // they are; returns its name. Throws TclError.
  std::string create_photo(std::string_view image_file);

  // Makes `name` a Tcl command that runs `action`, for as long as the result lives.
  // Exceptions become Tcl errors.
  [[nodiscard]] TclCommand define_command(const std::string& name, std::function<void()> action);
  // The same for a command that takes arguments and gives a result.
  using CommandWithArguments = std::function<std::string(const std::vector<std::string>& arguments)>;
  [[nodiscard]] TclCommand define_command(const std::string& name, CommandWithArguments action);
  // Runs `action` once from the event loop `delay` from now, unless the result goes first.
  // The action may drop the timer that runs it.
  [[nodiscard]] std::unique_ptr<TclTimer> after(std::chrono::milliseconds delay, std::function<void()> action);

  // The elements of a Tcl list; throws TclError when `list` is not one.
  std::vector<std::string> list_elements(std::string_view list);

  std::string get_var(const std::string& name);
  void set_var(const std::string& name, std::string_view value);

  // Hands actions from any thread to the interpreter's own thread, which runs them from its
  // event loop in order. Once the interpreter is gone, what is handed over is dropped.
  using Post = std::function<void(std::function<void()> action)>;
  Post main_thread_post() const;

  // Handles events until stop_event_loop() or until the main window is destroyed.
  void run_event_loop();
  // Handles one event, waiting for it if none is there.
  void handle_one_event();
  void stop_event_loop() { event_loop_stopped_ = true; }

 private:
  std::string call(const std::string_view* words, std::size_t count);
  std::string call_objects(const std::vector<Tcl_Obj*>& words);

  struct Mailbox;

  Tcl_Interp* interp_;
  std::shared_ptr<Mailbox> mailbox_;
  bool event_loop_stopped_ = false;
};
