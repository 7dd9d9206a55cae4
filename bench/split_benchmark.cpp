// Times the real split of one source in a real window against the floor, one bare
// namespace-aware expat pass over the same file. Run under an X display (or xvfb-run).
//   split_benchmark [--rounds N] SOURCE OUTPUT_FOLDER
//       as a person splits: both paths typed, the focus leaving the source's entry (which
//       lists its tracks) and the split pressed at once; from the click to the final box
//       and the last row of the list that the split's read made
//   split_benchmark [--rounds N] --list SOURCE
//       the list of the source's tracks, from the choice of the source to its last row
// Each of N rounds (3 by default) runs the floor, then the split; wall times swing with the
// machine's load, so the minimum of each is taken. Prints: source size, tracks, the split's
// and the floor's seconds and their ratio, the same in CPU seconds, the peak resident memory
// of the process at the end of the first split, how late at most a 50 ms timer of the window fired during a split, and
// for a split the way it took and why, how its tracks were written and what its flushes cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <expat.h>
#include <sys/resource.h>

#include "app/QuillmereApp.h"
#include "platform/limits.h"
#include "split/split_figures.h"
#include "tcl/tcl_interp.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User and system time of this process: steadier than wall time on a shared machine.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Times {
  double wall = 1e9, cpu = 1e9;
  void keep_least(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

// One pass of expat over the file with handlers that do nothing, 1 MiB at a time.
void floor_pass(const std::string& path) {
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
}

template <typename Work>
void time_it(Times& times, Work work) {
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds();
  work();
  times.keep_least(seconds_since(start), cpu_seconds() - cpu_start);
}

}  // namespace

int main(int argc, char** argv) {
  platform::give_back_large_blocks();  // as the program does
  int rounds = 3, arg = 1;
  if (arg + 1 < argc && std::string(argv[arg]) == "--rounds") {
    rounds = std::max(1, std::atoi(argv[arg + 1]));
    arg += 2;
  }
  const bool listing = arg < argc && std::string(argv[arg]) == "--list";
  arg += listing;
  if (argc - arg != (listing ? 1 : 2)) {
    std::fprintf(stderr, "usage: %s [--rounds N] SOURCE OUTPUT_FOLDER | [--rounds N] --list SOURCE\n", argv[0]);
    return 2;
  }
  const std::string source = argv[arg];
  const std::filesystem::path output = listing ? "" : argv[arg + 1];
  TclInterp tcl;
  tcl.eval("proc tk_messageBox {args} { return ok }");
  QuillmereApp app(tcl, ".");
  tcl.call({"update"});  // the window is on screen before the run starts

  // A 50 ms timer beside the run: how late it fires tells how well the window answers.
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

  Times split, floor;
  std::size_t files = 0;
  double first_peak = 0;  // MiB: later rounds find the memory of earlier ones in use or in pieces
  for (int round = 0; round < rounds; ++round) {
    time_it(floor, [&] { floor_pass(source); });
    const std::filesystem::path folder = output / ("round-" + std::to_string(round));
    if (!listing) std::filesystem::create_directories(folder);
    tick_due = Clock::now() + std::chrono::milliseconds(50);
    tick_in_50_ms();
    app.track_list.list({}, true);  // each round starts as the first, with no list
    time_it(split, [&] {
      tcl.set_var(app.file_path_var, source);
      if (listing) {
        app.track_list.list({source}, true);
        while (!app.track_list.lists(source)) tcl.handle_one_event();
      } else {
        tcl.set_var(app.output_dir_var, folder.string());
        tcl.call({"::quillmere::list_tracks"});  // the focus leaves the source's entry
        tcl.call({app.split_btn, "invoke"});
        while (app.run_in_progress()) tcl.handle_one_event();
        // The list the run's read made: its memory counts too.
        while (!app.track_list.lists(source)) tcl.handle_one_event();
      }
    });
    tick.reset();
    if (round == 0) {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      first_peak = usage.ru_maxrss / 1024.0;
    }
    if (listing) {
      files = app.track_list.chosen(source).size();
    } else {
      files = 0;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
      std::filesystem::remove_all(folder);
    }
  }

  std::printf("%-22s %7.1f MB %6zu tracks  %s %6.2f s  floor %5.2f s  ratio %4.2f  "
              "(cpu %6.2f / %5.2f = %4.2f)  peak %5.1f MiB  timer late %3.0f ms\n",
              std::filesystem::path(source).filename().c_str(), std::filesystem::file_size(source) / 1e6, files,
              listing ? "list " : "split", split.wall, floor.wall, split.wall / floor.wall, split.cpu, floor.cpu,
              split.cpu / floor.cpu, first_peak, largest_delay * 1000);
  if (!listing) {
    const split::SplitFigures figures = split::last_split_figures();
    std::string again;
    for (const auto& [reason, tracks] : figures.copied_again_for) {
      again += (again.empty() ? " (" : ", ") + std::string(split::reason_name(reason)) + " " + std::to_string(tracks);
    }
    if (!again.empty()) again += ")";
    std::printf("%22s way %s (%s); tracks named as read %zu, copied again %zu%s, copied exactly %zu; "
                "flushes beside the read %.2f s, naming after the copy %.3f s\n",
                "", split::way_name(figures.way.way), split::reason_name(figures.way.reason), figures.named_as_read,
                figures.copied_again, again.c_str(), figures.copied_exactly, figures.flushing_early, figures.naming);
  }
  return 0;
}
