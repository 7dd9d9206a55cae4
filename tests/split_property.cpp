/*
 * Splits a source and checks the outcome against a plain parse of the same file. The split reports
 * to a Recorder; then the source is read into a tree, and each written file is compared with the
 * tree expected for its track. The first check that fails gives the returned text, and an empty
 * string means that all held. The folder must be empty beforehand, since is_empty() counts
 * whatever lies there.
 */
#include "split_property.h"

#include <optional>
#include <vector>

#include "QuillmereApp.h"
#include "split/split_source.h"
#include "xml/reader.h"
#include "xml_compare.h"

namespace fs = std::filesystem;

namespace {

struct Recorder final : split::SplitListener {
  void namespace_warning(const std::string&) override {}
  void read_failed(const std::string& error) override { read_error = error; }
  void tracks_counted(std::size_t count) override { tracks = count; }
  void track_done(const split::TrackResult& result) override { results.push_back(result); }

  // Set only if the split reported a read failure.
  std::optional<std::string> read_error;
  std::size_t tracks = 0;
  std::vector<split::TrackResult> results;
};

}  // namespace

std::string check_split_property(const fs::path& source, const fs::path& out) {
  Recorder recorder;
  xml::PrefixRegistry registry;
  try {
    split::split_source(source, out, registry, "\n", QuillmereApp::sanitize_filename, recorder);
  } catch (const std::exception& e) {
    return std::string("the split failed: ") + e.what();
  }
  // Without a readable source there is no tree to compare with, so the check ends here either way.
  if (recorder.read_error) return fs::is_empty(out) ? "" : "files were written from an unreadable source";

  xml::ElementTree tree;
  try {
    tree = parse_tree_file(source);
  } catch (const xml::ReadError& e) {
    return std::string("the split read what a plain read rejects: ") + e.what();
  }
  const SourceParts parts = find_source_parts(tree);
  if (parts.tracks.size() != recorder.tracks) {
    return "counted " + std::to_string(recorder.tracks) + " tracks, not " + std::to_string(parts.tracks.size());
  }
  if (parts.tracks.size() < 2) return fs::is_empty(out) ? "" : "files were written for fewer than two tracks";
  // The loop below pairs results and tracks by index, so the counts must agree first, and tracks
  // must be reported in document order.
  if (recorder.results.size() != parts.tracks.size()) return "not every track was reported";
  for (std::size_t i = 0; i < parts.tracks.size(); ++i) {
    const split::TrackResult& result = recorder.results[i];
    if (result.error) return "writing " + result.filename + " failed: " + *result.error;
    try {
      ::testing::AssertionResult same =
          same_tree(expected_output(tree, parts.metadata, parts.tracks[i]), parse_tree_file(out / result.filename));
      if (!same) return result.filename + ": " + same.message();
    } catch (const xml::ReadError& e) {
      return result.filename + " is not well-formed: " + e.what();
    }
  }
  return "";
}
