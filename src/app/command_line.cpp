#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <variant>

#include "app/listed_tracks.h"
#include "app/read_failure_text.h"
#include "app/source_folders.h"
#include "app/split_run.h"
#include "app/texts.h"
#include "app/track_table.h"
#include "platform/console.h"
#include "platform/files.h"
#include "split/file_names.h"
#include "split/name_pattern.h"
#include "split/split_source.h"

namespace {

constexpr int all_written = 0, some_written = 1, nothing_written = 2;

struct Arguments {
  std::string command;             // "split" or "list"; empty where only --help or --version is asked
  std::vector<std::string> paths;  // split: the sources, then the destination; list: the sources
  std::optional<std::string> tracks;
  std::optional<split::TrackPieceChoice> pieces;
  std::optional<std::string> names;  // the pattern of the file names
  bool date_names = false, salvage = false, json = false, quiet = false, help = false, version = false;
};

// Where the command line's texts go: errors and refusals to the standard error, the rest to
// the standard output, unless it is to be quiet.
struct Output {
  bool quiet = false;
  void say(const std::string& text) const {
    if (!quiet) platform::print_line(text);
  }
  void complain(const std::string& text) const { platform::print_line(text, true); }
};

int usage_error(const std::string& program, const std::string& reason) {
  if (!reason.empty()) platform::print_line(reason, true);
  platform::print_line(texts::usage(program, platform::window_program_has_console), true);
  return nothing_written;
}

bool asks_for_help(const std::string& word) {
  return word == "--help" || word == "-h" || (platform::slash_question_asks_for_help && word == "/?");
}

// The words as the usage reads them; nothing where they are not, with what is wrong in
// `wrong` (empty where the usage alone says it). Each command takes its own options, each
// once.
std::optional<Arguments> parse(const std::vector<std::string>& words, std::string& wrong) {
  Arguments parsed;
  // Help is given wherever it is asked for, before the command or after.
  if (std::any_of(words.begin(), words.end(), asks_for_help)) {
    parsed.help = true;
    return parsed;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool splits = parsed.command == "split", lists = parsed.command == "list";
    bool* flag = nullptr;
    if (i == 0 && (word == "split" || word == "list")) {
      parsed.command = word;
      continue;
    } else if (word == "--version") {
      flag = &parsed.version;
    } else if (word == "--quiet" && splits) {
      flag = &parsed.quiet;
    } else if (word == "--date-names" && splits) {
      flag = &parsed.date_names;
    } else if (word == "--salvage" && splits) {
      flag = &parsed.salvage;
    } else if (word == "--json" && lists) {
      flag = &parsed.json;
    } else if ((word == "--tracks" && splits) || (word == "--names" && (splits || lists))) {
      std::optional<std::string>& value = word == "--tracks" ? parsed.tracks : parsed.names;
      if (value) {
        wrong = texts::repeated_argument(word);
        return std::nullopt;
      }
      if (i + 1 == words.size()) {
        wrong = texts::bad_argument(word);
        return std::nullopt;
      }
      value = words[++i];
      continue;
    } else if (word == "--pieces" && (splits || lists) && (parsed.pieces || i + 1 < words.size())) {
      if (parsed.pieces) {
        wrong = texts::repeated_argument(word);
        return std::nullopt;
      }
      parsed.pieces = track_piece_choice(words[++i]);
      if (!parsed.pieces) {
        wrong = texts::bad_pieces(words[i]);
        return std::nullopt;
      }
      continue;
    } else if (word.rfind("--", 0) == 0 || parsed.command.empty()) {
      wrong = texts::bad_argument(word);
      return std::nullopt;
    } else {
      parsed.paths.push_back(word);
      continue;
    }
    if (*flag) {
      wrong = texts::repeated_argument(word);
      return std::nullopt;
    }
    *flag = true;
  }
  if (parsed.version) return parsed;
  if (parsed.names && parsed.date_names) {
    wrong = texts::names_with_date_names;
    return std::nullopt;
  }
  if (const std::optional<std::string> unknown = parsed.names ? split::unknown_field(*parsed.names) : std::nullopt) {
    wrong = texts::unknown_name_field(*unknown);
    return std::nullopt;
  }
  if (parsed.command.empty() || parsed.paths.size() < (parsed.command == "split" ? 2u : 1u)) return std::nullopt;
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

std::optional<split::TrackPieceChoice> track_piece_choice(const std::string& text) {
  using split::TrackPieceRule;
  if (text == "segment") return split::TrackPieceChoice{TrackPieceRule::segment};
  if (text == "day") return split::TrackPieceChoice{TrackPieceRule::day};
  const std::string_view pause = "pause=";
  if (text.rfind(pause, 0) != 0) return std::nullopt;
  const std::string_view minutes = std::string_view(text).substr(pause.size());
  unsigned value = 0;
  const auto [end, error] = std::from_chars(minutes.data(), minutes.data() + minutes.size(), value);
  if (minutes.empty() || error != std::errc() || end != minutes.data() + minutes.size() || value == 0) {
    return std::nullopt;
  }
  return split::TrackPieceChoice{TrackPieceRule::pause, value};
}

namespace {

// The path as written, without "." and ".." steps: a source named twice so is one source.
std::filesystem::path spelled_plainly(const std::string& path) {
  return platform::path_from_utf8(path).lexically_normal();
}

// The sources in the order given, each once.
std::vector<std::string> named_once(const std::vector<std::string>& paths) {
  std::vector<std::string> sources;
  for (const std::string& path : paths) {
    const bool named_before = std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
      return spelled_plainly(source) == spelled_plainly(path);
    });
    if (!named_before) sources.push_back(path);
  }
  return sources;
}

// The status over sources each told by its own: all where each was, nothing where none
// was anything, some otherwise.
class StatusOverSources {
 public:
  void add(int status) {
    every_ = every_ && status == all_written;
    any_ = any_ || status != nothing_written;
  }
  int status() const { return every_ ? all_written : any_ ? some_written : nothing_written; }

 private:
  bool every_ = true, any_ = false;
};

// The pattern of a split's file names.
std::string name_pattern(const Arguments& given) {
  return given.names ? *given.names : given.date_names ? split::dated_name_pattern : split::usual_name_pattern;
}

// A source's tracks as listed, and where a pattern is given, the file name it gives each.
struct Listing {
  ListedSource source;
  std::vector<std::string> files;
};

// The tracks of `source` as a split would read them, cut as `pieces` cuts: a broken
// source's whole ones, where a salvage would keep them; nothing where it has none, which is
// told.
std::optional<Listing> listed_tracks(const std::string& source, split::TrackPieceChoice pieces, const Output& output,
                                     const std::optional<std::string>& names) {
  if (!platform::exists(platform::path_from_utf8(source))) {
    output.complain(texts::source_missing(source));
    return std::nullopt;
  }
  const platform::SourceFile file(platform::path_from_utf8(source));
  Listing listed{listed_source(split::survey_source(file, true, nullptr, {}, pieces)), {}};
  if (names) {
    const std::string source_stem = split::file_stem(platform::path_to_utf8(platform::path_from_utf8(source).stem()));
    for (std::size_t row = 0; row < listed.source.tracks.size(); ++row) {
      listed.files.push_back(file_name(listed.source, row, *names, source_stem));
    }
  }
  const std::optional<xml::ReadError>& error = listed.source.error;
  if (listed.source.tracks.empty()) {
    if (error) output.complain(texts::read_failed_line(read_error_text(*error), cause_sentence(*error)));
    else output.complain(texts::no_track_line);
    return std::nullopt;
  }
  return listed;
}

// Each source's tracks, of several each under its name: after a heading line, or as an
// object of the JSON array that holds them. Of a broken source, it is said as well that only
// its whole tracks were listed.
int list_from_command_line(const Arguments& given, const Output& output) {
  const std::vector<std::string> sources = named_once(given.paths);
  const bool several = sources.size() > 1;
  StatusOverSources over;
  std::string json;  // of several sources
  for (const std::string& source : sources) {
    if (several && !given.json) output.say(texts::source_line(source));
    const std::optional<Listing> listing =
        listed_tracks(source, given.pieces.value_or(split::TrackPieceChoice{}), output, given.names);
    if (!listing) {
      over.add(nothing_written);
      continue;
    }
    const ListedSource& listed = listing->source;
    if (!given.json) {
      for (const std::string& line : track_lines(listed, listing->files)) output.say(line);
    } else if (!several) {
      output.say(track_json(listed, "", listing->files));
    } else {
      json += std::string(json.empty() ? "[\n" : ",\n") + "  {\"source\": " + json_string(source) +
              ", \"tracks\": " + track_json(listed, "  ", listing->files) + "}";
    }
    if (listed.error) {
      const xml::ReadPosition where = listed.error->position();
      output.complain(texts::listed_whole_tracks(texts::break_position(where.line, where.column), listed.version.tracks));
    }
    over.add(listed.error ? some_written : all_written);
  }
  if (several && given.json) output.say(json.empty() ? "[]" : json + "\n]");
  return over.status();
}

// One source split into `destination`, or into its `subfolder` there.
int split_one_source(const std::string& program, const Arguments& given, const Output& output,
                     const std::string& source, const std::string& destination, const std::string& subfolder) {
  SplitRequest request;
  request.typed_source = source;
  request.typed_folder = destination;
  request.subfolder = subfolder;
  request.paths_as_given = true;
  request.registry = xml::prefix_registry();
  request.choices.name_pattern = name_pattern(given);
  request.choices.salvage = given.salvage;
  request.choices.pieces = given.pieces.value_or(split::TrackPieceChoice{});
  if (given.tracks) {
    const std::optional<std::vector<TrackRange>> ranges = track_ranges(*given.tracks);
    if (!ranges) return usage_error(program, texts::bad_track_list(*given.tracks));
    // Positions count the tracks of the source, or of what a salvage keeps of it, as this
    // survey finds them: the run splits only the file surveyed.
    const platform::SourceFile file(platform::path_from_utf8(source));
    if (file.is_open()) {
      const split::SurveyedSource surveyed =
          split::survey_source(file, split::pattern_needs_details(request.choices.name_pattern), nullptr);
      const bool salvaging = surveyed.error && given.salvage && surveyed.salvage.tracks >= 2;
      if (!surveyed.error || salvaging) {
        const std::size_t tracks = salvaging ? surveyed.salvage.tracks : surveyed.summary.tracks.size();
        if (ranges->back().last > tracks) {
          output.complain(texts::track_past_end(ranges->back().last, tracks));
          return nothing_written;
        }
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
      output.say(texts::run_begins);
      output.say(texts::source_line(begun->source));
      output.say(texts::folder_line(begun->folder));
    } else if (auto* line = std::get_if<Line>(&event)) {
      // What the window marks as an error or a warning is for the standard error.
      const std::string_view tag = line->tag;
      if (tag == "error" || tag == "warning") output.complain(line->text);
      else output.say(line->text);
    } else if (auto* outcome = std::get_if<Outcome>(&event)) {
      // Paths that are no good are told alone; every other end has been logged.
      if (outcome->kind == Outcome::Kind::refused) output.complain(outcome->reason);
      if (outcome->kind == Outcome::Kind::broken_after_tracks) output.complain(texts::salvage_hint(outcome->salvageable));
      if (outcome->saved == 0) status = nothing_written;
      else status = outcome->saved == outcome->total && !outcome->salvaged ? all_written : some_written;
    }
  });
  run_split(std::move(request), channel);
  return status;
}

// Each source in the order given, each once; several each into a folder of its own under the
// destination, so that tracks of equal names do not end up side by side.
int split_from_command_line(const std::string& program, const Arguments& given, const Output& output) {
  const std::string& destination = given.paths.back();
  const std::vector<std::string> sources = named_once({given.paths.begin(), given.paths.end() - 1});
  const bool several = sources.size() > 1;
  if (several && given.tracks) return usage_error(program, texts::tracks_of_several_sources);
  // Every run would be refused the destination; it is said once, before any.
  if (several && std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
        return spelled_plainly(source) == spelled_plainly(destination);
      })) {
    output.complain(texts::destination_is_a_source(destination));
    return nothing_written;
  }
  const std::vector<std::string> folders = several ? source_folder_names(sources) : std::vector<std::string>{""};
  StatusOverSources over;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    over.add(split_one_source(program, given, output, sources[i], destination, folders[i]));
  }
  return over.status();
}

}  // namespace

bool names_files_only(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() == "split" || arguments.front() == "list") return false;
  return std::none_of(arguments.begin(), arguments.end(), [](const std::string& word) {
    return asks_for_help(word) || word.rfind("-", 0) == 0;
  });
}

int run_command_line(const std::string& program, const std::vector<std::string>& arguments) {
  std::string wrong;
  const std::optional<Arguments> given = parse(arguments, wrong);
  if (!given) return usage_error(program, wrong);
  if (given->help) {
    platform::print_line(texts::usage(program, platform::window_program_has_console));
    return all_written;
  }
  if (given->version) {
    platform::print_line(texts::version_line(QUILLMERE_VERSION_TEXT));
    return all_written;
  }
  const Output output{given->quiet};
  // The run reports its own failures; one before it (a source that cannot be read while its
  // tracks are counted or listed) is told as the window would tell it.
  try {
    return given->command == "list" ? list_from_command_line(*given, output)
                                    : split_from_command_line(program, *given, output);
  } catch (const std::exception& e) {
    platform::print_line(texts::fatal_line(e.what()), true);
    return nothing_written;
  }
}
