// Times the real split of one source in a real window, from the click to the final box,
// against the floor: one bare
// namespace-aware expat pass over the same file. Run under an X display (or xvfb-run).
//   split_benchmark SOURCE EMPTY_OUTPUT_FOLDER
//   split_benchmark --list SOURCE      times the list of the source's tracks instead, from
//                                      the choice of the source to the last row shown
// Prints: source size, tracks, split seconds, floor seconds, split/floor, the same in CPU
// seconds, the peak resident memory of the process, and how late at most a 50 ms timer of
// the window fired during the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <expat.h>
#include <sys/resource.h>

#include "app/QuillmereApp.h"
#include "tcl/tcl_interp.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of this process: steadier than wall time on a shared machine.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One pass of expat over the file with handlers that do nothing, 1 MiB at a time.
double floor_seconds(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  XML_Parser parser = XML_ParserCreateNS(nullptr, '\n');
  XML_SetElementHandler(parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
  for (;;) {
    void* buffer = XML_GetBuffer(parser, 1 << 20);
    std::size_t length = std::fread(buffer, 1, 1 << 20, file.get());
    if (XML_ParseBuffer(parser, static_cast<int>(length), length == 0) != XML_STATUS_OK) {
      std::fprintf(stderr, "floor pass: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
      break;
    }
    if (length == 0) break;
  }
  XML_ParserFree(parser);
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE EMPTY_OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const bool listing = std::string(argv[1]) == "--list";
  const std::string source = listing ? argv[2] : argv[1], output = listing ? "" : argv[2];
  TclInterp tcl;
  tcl.eval("proc tk_messageBox {args} { return ok }");
  QuillmereApp app(tcl, ".");
  tcl.call({"update"});  // the window is on screen before the run starts

  // A 50 ms timer beside the run: how late it fires tells how well the window answers.
  using Clock = std::chrono::steady_clock;
  Clock::time_point tick_due = Clock::now() + std::chrono::milliseconds(50);
  double largest_delay = 0;
  std::unique_ptr<TclTimer> tick;
  std::function<void()> tick_in_50_ms = [&] {
    tick = tcl.after(std::chrono::milliseconds(50), [&] {
      largest_delay = std::max(largest_delay, std::chrono::duration<double>(Clock::now() - tick_due).count());
      tick_due = Clock::now() + std::chrono::milliseconds(50);
      tick_in_50_ms();
    });
  };
  tick_in_50_ms();

  // From the click on the split button to the box that ends the run, or from the choice of
  // the source to its list's last row.
  auto start = Clock::now();
  double cpu_start = cpu_seconds();
  tcl.set_var(app.file_path_var, source);
  if (listing) {
    app.track_list.list(source, true);
    while (!app.track_list.lists(source)) tcl.handle_one_event();
  } else {
    tcl.set_var(app.output_dir_var, output);
    tcl.call({app.split_btn, "invoke"});
    while (app.run_in_progress()) tcl.handle_one_event();
  }
  const double split = seconds_since(start), split_cpu = cpu_seconds() - cpu_start;
  cpu_start = cpu_seconds();
  const double floor = floor_seconds(source), floor_cpu = cpu_seconds() - cpu_start;

  std::size_t files = listing ? app.track_list.chosen().size() : 0;
  if (!listing) {
    for (const auto& entry : std::filesystem::directory_iterator(output)) files += entry.is_regular_file();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-12s %7.1f MB %6zu tracks  %s %6.2f s  floor %5.2f s  ratio %4.2f  "
              "(cpu %6.2f / %5.2f = %4.2f)  peak %5.1f MiB  timer late %3.0f ms\n",
              std::filesystem::path(source).filename().c_str(), std::filesystem::file_size(source) / 1e6, files,
              listing ? "list " : "split", split, floor, split / floor, split_cpu, floor_cpu, split_cpu / floor_cpu, usage.ru_maxrss / 1024.0,
              largest_delay * 1000);
  return 0;
}
