#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <variant>

#include "app/split_run.h"
#include "app/texts.h"
#include "platform/console.h"
#include "platform/files.h"
#include "split/split_source.h"

namespace {

constexpr int all_written = 0, some_written = 1, nothing_written = 2;

struct Arguments {
  std::string source, folder;
  std::optional<std::string> tracks;
  bool date_names = false, salvage = false;
};

int usage_error(const std::string& reason) {
  if (!reason.empty()) platform::print_line(reason, true);
  platform::print_line(texts::usage, true);
  return nothing_written;
}

// The arguments after "split"; nothing where they are not as the usage says.
std::optional<Arguments> parse(const std::vector<std::string>& words, std::string& wrong) {
  Arguments parsed;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--tracks" && i + 1 < words.size() && !parsed.tracks) {
      parsed.tracks = words[++i];
    } else if (word == "--date-names") {
      parsed.date_names = true;
    } else if (word == "--salvage") {
      parsed.salvage = true;
    } else if (word.rfind("--", 0) == 0 || paths.size() == 2) {
      wrong = texts::bad_argument(word);
      return std::nullopt;
    } else {
      paths.push_back(word);
    }
  }
  if (paths.size() != 2) return std::nullopt;
  parsed.source = paths[0];
  parsed.folder = paths[1];
  return parsed;
}

}  // namespace

std::optional<std::vector<TrackRange>> track_ranges(const std::string& list) {
  std::vector<TrackRange> ranges;
  auto number = [](std::string_view text) -> std::optional<std::size_t> {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
  };
  std::string_view rest = list;
  while (true) {
    const std::string_view part = rest.substr(0, rest.find(','));
    const std::size_t dash = part.find('-');
    const auto first = number(part.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : number(part.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    ranges.push_back({*first, *last});
    if (part.size() == rest.size()) break;
    rest.remove_prefix(part.size() + 1);
  }
  // Kept as ranges, never as the positions they hold: a list's cost is that of its text.
  std::sort(ranges.begin(), ranges.end(), [](TrackRange a, TrackRange b) { return a.first < b.first; });
  std::vector<TrackRange> merged;
  for (const TrackRange& range : ranges) {
    if (!merged.empty() && range.first - 1 <= merged.back().last) {
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

namespace {

int split_from_command_line(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return usage_error("");
  if (arguments[0] != "split") return usage_error(texts::bad_argument(arguments[0]));
  std::string wrong;
  const std::optional<Arguments> given = parse({arguments.begin() + 1, arguments.end()}, wrong);
  if (!given) return usage_error(wrong);

  SplitRequest request;
  request.typed_source = given->source;
  request.typed_folder = given->folder;
  request.paths_as_given = true;
  request.registry = xml::prefix_registry();
  request.choices.date_names = given->date_names;
  request.choices.salvage = given->salvage;
  if (given->tracks) {
    const std::optional<std::vector<TrackRange>> ranges = track_ranges(*given->tracks);
    if (!ranges) return usage_error(texts::bad_track_list(*given->tracks));
    // Positions count the tracks of the source, or of what a salvage keeps of it, as this
    // survey finds them: the run splits only the file surveyed.
    const platform::SourceFile file(platform::path_from_utf8(given->source));
    if (file.is_open()) {
      const split::SurveyedSource surveyed = split::survey_source(file, given->date_names, nullptr);
      const bool salvaging = surveyed.error && given->salvage && surveyed.salvage.tracks >= 2;
      if (!surveyed.error || salvaging) {
        const std::size_t tracks = salvaging ? surveyed.salvage.tracks : surveyed.summary.tracks.size();
        if (ranges->back().last > tracks) return usage_error(texts::track_past_end(ranges->back().last, tracks));
        request.choices.chosen.assign(tracks, false);
        for (const TrackRange& range : *ranges) {
          std::fill(request.choices.chosen.begin() + static_cast<std::ptrdiff_t>(range.first - 1),
                    request.choices.chosen.begin() + static_cast<std::ptrdiff_t>(range.last), true);
        }
      }
      request.listed = split::listed_version(surveyed);
    }
  }

  int status = nothing_written;
  const RunChannel channel([&](RunEvent& event) {
    using namespace run_events;
    if (auto* begun = std::get_if<Begun>(&event)) {
      platform::print_line(texts::run_begins);
      platform::print_line(texts::source_line(begun->source));
      platform::print_line(texts::folder_line(begun->folder));
    } else if (auto* line = std::get_if<Line>(&event)) {
      platform::print_line(line->text);
    } else if (auto* outcome = std::get_if<Outcome>(&event)) {
      // Paths that are no good are told alone; every other end has been logged.
      if (outcome->kind == Outcome::Kind::refused) platform::print_line(outcome->reason, true);
      if (outcome->saved == 0) status = nothing_written;
      else status = outcome->saved == outcome->total && !outcome->salvaged ? all_written : some_written;
    }
  });
  run_split(std::move(request), channel);
  return status;
}

}  // namespace

int run_command_line(const std::vector<std::string>& arguments) {
  // The run reports its own failures; one before it (a source that cannot be read while its
  // tracks are counted) is told as the window would tell it.
  try {
    return split_from_command_line(arguments);
  } catch (const std::exception& e) {
    platform::print_line(texts::fatal_line(e.what()), true);
    return nothing_written;
  }
}
