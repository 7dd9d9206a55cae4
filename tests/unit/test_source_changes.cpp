// A source rewritten in place during its split, its size and times put back as a copy that
// keeps times leaves them: whichever way it is read and wherever the rewrite comes, the
// split ends with SourceChanged and leaves no file, neither of the version it began with
// nor of the other.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "file_times.h"
#include "split/split_source.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// 60 tracks of a few thousand points, named `letter` and their position: some 4 MB, many
// buffers of the reader, and batches of files named during a copy. Both letters give
// sources of one size whose tracks lie at the same bytes.
std::string source_of(char letter) {
  std::string points;
  for (int i = 0; i < 1000; ++i) points += "<trkpt lat='37.5' lon='127.0'><ele>" + std::to_string(i % 10) + "</ele></trkpt>\n";
  std::string source = "<gpx xmlns='http://www.topografix.com/GPX/1/1' version='1.1'>";
  for (int i = 10; i < 70; ++i) source += "<trk><name>" + std::string(1, letter) + std::to_string(i) + "</name><trkseg>" + points + "</trkseg></trk>";
  return source + "</gpx>";
}

// Rewrites the source as the other version at the `buffer`-th buffer of the check or of the
// copy, on whichever thread reads it: every thread asks whether to stop after each buffer.
struct Rewriter final : QuietListener {
  void tracks_counted(std::size_t, std::size_t) override { copying = true; }
  void track_done(const split::TrackResult& result) override { reported += !result.error; }
  bool stop_requested() const override {
    std::lock_guard<std::mutex> lock(mutex);
    if (copying == while_copying && !rewritten && ++buffers >= buffer) {
      rewrite_keeping_times(source, source_of('M'));
      rewritten = true;
    }
    return false;
  }
  fs::path source;
  bool while_copying = false;
  int buffer = 0;
  std::atomic<bool> copying{false};
  mutable std::mutex mutex;
  mutable int buffers = 0;
  mutable bool rewritten = false;
  std::size_t reported = 0;  // files reported written, before the rewrite was seen
};

}  // namespace

TEST(SourceChanges, ARewriteInPlaceWithItsTimesPutBackEndsTheSplitAndLeavesNoFile) {
  struct Case {
    const char* moment;
    split::WayAsked way;
    bool salvage, while_copying;
    int buffer;
    bool files_named_before;  // files were reported written before the rewrite was seen, and are taken back
  };
  const Case cases[] = {
      {"during the fast way's read", split::WayAsked::chosen, false, false, 3, false},
      {"after the fast way's read, before its files are named", split::WayAsked::chosen, false, true, 1, false},
      {"during the exact way's survey", split::WayAsked::exact, false, false, 3, false},
      {"during the exact way's copy, after files were named", split::WayAsked::exact, false, true, 40, true},
      {"in a run that may salvage, while a track is copied again", split::WayAsked::chosen, true, true, 2, false},
  };
  const fs::path temp = new_temporary_folder("quillmere-changes-");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    const fs::path source = temp / "source.gpx", out = temp / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    write_file(source, source_of('L'));
    Rewriter listener;
    listener.source = source;
    listener.while_copying = c.while_copying;
    listener.buffer = c.buffer;
    split::SplitChoices choices;
    choices.salvage = c.salvage;
    xml::PrefixRegistry registry;
    EXPECT_THROW(split::split_source(source, out, registry, [](std::string_view name) { return std::string(name); },
                                     listener, choices, c.way),
                 split::SourceChanged);
    EXPECT_TRUE(listener.rewritten);
    if (c.files_named_before) {
      EXPECT_GT(listener.reported, 0u);
    }
    EXPECT_TRUE(fs::is_empty(out));
  }
  fs::remove_all(temp);
}

// A file still being copied breaks where the copy has got to; that it grew while it was read
// is what tells the person to wait, not the break alone.
TEST(SourceChanges, ABrokenSourceThatGrowsWhileItIsReadIsToldItIsStillBeingWritten) {
  const fs::path temp = new_temporary_folder("quillmere-growing-");
  const fs::path source = temp / "source.gpx";
  // Cut after a point, far enough in for many buffers; what the copy adds is cut too.
  const std::string whole = source_of('L');
  const std::string cut = whole.substr(0, whole.find("</trkpt>\n", 2'000'000) + 9);
  for (const bool grows : {false, true}) {
    SCOPED_TRACE(grows ? "grows" : "stays");
    write_file(source, cut);
    const platform::SourceFile file(source);
    bool appended = false;
    const split::SurveyedSource surveyed = split::survey_source(file, false, [&](std::uint64_t) {
      if (!grows || appended) return;
      std::ofstream(source, std::ios::binary | std::ios::app) << "<trkpt lat='37.5'";
      appended = true;
    });
    ASSERT_TRUE(surveyed.error);
    EXPECT_EQ(surveyed.error->what_broke(), xml::ReadError::Break::ends_early);
    EXPECT_EQ(surveyed.error->cause() == xml::ReadError::Cause::still_being_written, grows);
  }
  fs::remove_all(temp);
}
