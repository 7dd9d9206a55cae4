/*
 * Splits one source three ways and checks the results against each other and against a plain parse
 * of the same source. The default split fills `out` and a recorder; compare_with() repeats it in a
 * sibling folder for each other way. Only then is the source parsed into a tree, from which the
 * expected content of each track's file is built. The first difference found ends the check and is
 * returned as text.
 */
#include "split_property.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "split/file_names.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "whole_files.h"
#include "xml/reader.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

// Whether the split asked to go `way` writes what `split` wrote into `out`.
std::string compare_with(split::WayAsked way, const fs::path& source, const fs::path& out, const SplitRecorder& split) {
  const std::string way_name = way == split::WayAsked::exact ? "the exact way" : "the fast way's smallest pieces";
  fs::path other = out;
  // += adds to the last name without a separator, so `out` gets the sibling `out-other-way`; a
  // folder inside `out` would upset the checks that `out` is empty.
  other += "-other-way";
  // Clears what an earlier comparison left when its split threw before the removal at the end.
  fs::remove_all(other);
  fs::create_directory(other);
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  split::split_source(source, other, registry, split::file_stem, recorder, {}, way);
  std::string difference;
  if (recorder.results.size() != split.results.size()) difference = way_name + " reported other tracks";
  // The test of `difference` comes first, so results of unequal length are never indexed.
  for (std::size_t i = 0; difference.empty() && i < split.results.size(); ++i) {
    const split::TrackResult &a = split.results[i], &b = recorder.results[i];
    // Equal errors pass here; check_split_property() reports a failed track itself.
    if (a.filename != b.filename || a.error != b.error) {
      difference = "track " + std::to_string(i + 1) + " is " + a.filename + " but " + b.filename + " in " + way_name;
    } else if (!a.error && read_file(out / platform::path_from_utf8(a.filename)) !=
                               read_file(other / platform::path_from_utf8(b.filename))) {
      difference = a.filename + " differs from the one written in " + way_name;
    }
  }
  fs::remove_all(other);
  return difference;
}

}  // namespace

std::string check_split_property(const fs::path& source, const fs::path& out) {
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  try {
    split::split_source(source, out, registry, split::file_stem, recorder);
    for (split::WayAsked way : {split::WayAsked::exact, split::WayAsked::smallest_pieces}) {
      if (std::string difference = compare_with(way, source, out, recorder); !difference.empty()) return difference;
    }
  } catch (const std::exception& e) {
    return std::string("the split failed: ") + e.what();
  }
  if (recorder.read_error) return fs::is_empty(out) ? "" : "files were written from an unreadable source";

  xml::ElementTree tree;
  try {
    tree = parse_tree_file(source);
  } catch (const xml::ReadError& e) {
    // The split had reported no read error, so a rejection here means that the two readers
    // disagree about the source.
    return std::string("the split read what a plain read rejects: ") + e.what();
  }
  const SourceParts parts = find_source_parts(tree);
  if (parts.tracks.size() != recorder.tracks) {
    return "counted " + std::to_string(recorder.tracks) + " tracks, not " + std::to_string(parts.tracks.size());
  }
  // A source with no track or a single one is not split, so nothing may have been written.
  if (parts.tracks.size() < 2) return fs::is_empty(out) ? "" : "files were written for fewer than two tracks";
  if (recorder.results.size() != parts.tracks.size()) return "not every track was reported";
  // Results are matched to tracks by position, so they must arrive in the source's order.
  for (std::size_t i = 0; i < parts.tracks.size(); ++i) {
    const split::TrackResult& result = recorder.results[i];
    if (result.error) return "writing " + result.filename + " failed: " + *result.error;
    try {
      ::testing::AssertionResult same =
          same_tree(expected_output(tree, parts.metadata, parts.tracks[i]),
                    parse_tree_file(out / platform::path_from_utf8(result.filename)));
      if (!same) return result.filename + ": " + same.message();
    } catch (const xml::ReadError& e) {
      return result.filename + " is not well-formed: " + e.what();
    }
  }
  return "";
}
