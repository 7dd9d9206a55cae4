// Tracks read apart on several threads, when the source changes under them, a stop comes or
// memory runs out. They are read apart in the second of two reads, as a run that may salvage
// a broken source reads its source (the window's run after its question, or --salvage).
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "split/split_source.h"
#include "split/worker_pool.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

// Writes to `source` eight tracks T0 ... T7 of `points` points each.
void write_eight_tracks(const fs::path& source, int points) {
  std::string segment;
  for (int i = 0; i < points; ++i) segment += "<trkpt lat='37.5' lon='127.0'><ele>1</ele></trkpt>\n";
  std::string gpx = "<gpx xmlns='http://www.topografix.com/GPX/1/1'>";
  for (int i = 0; i < 8; ++i) gpx += "<trk><name>T" + std::to_string(i) + "</name><trkseg>" + segment + "</trkseg></trk>";
  write_file(source, gpx + "</gpx>");
}

// Splits the whole source `source` as a salvage run does: a survey, then its tracks read apart.
void split_apart(const fs::path& source, const fs::path& out, split::SplitListener& listener) {
  split::SplitChoices choices;
  choices.salvage = true;
  xml::PrefixRegistry registry;
  split::split_source(source, out, registry, [](std::string_view name) { return std::string(name); }, listener,
                      choices);
}

}  // namespace

TEST(CopyApart, ASourceCutWhileItsTracksAreReadEndsTheRunAndLeavesNoFile) {
  if (split::split_threads().readers < 2) GTEST_SKIP() << "one reader: tracks are read one after another";
  const fs::path temp = new_temporary_folder("quillmere-apart-"), source = temp / "source.gpx", out = temp / "out";
  fs::create_directory(out);
  // A and C are short, B long. B's reader, the only one to reach a fortieth buffer (A and
  // C take a few each: the bytes around the track and the track), holds there until A and
  // C have been read whole, on other threads; then the source is cut inside B. A, read whole
  // before the failing B, is named every time, and then removed with every file of the run:
  // the files of a run are all of one version of its source. C, after B, is never named.
  const std::string head = "<gpx xmlns='http://www.topografix.com/GPX/1/1'>";
  const std::string a = "<trk><name>A</name></trk>";
  std::string b = "<trk><name>B</name><trkseg>";
  for (int i = 0; i < 250000; ++i) b += "<trkpt lat='37.5' lon='127.0'><ele>1</ele></trkpt>\n";
  b += "</trkseg></trk>";
  write_file(source, head + a + b + "<trk><name>C</name></trk></gpx>");

  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { copying = true; }
    void track_done(const split::TrackResult& result) override { done.push_back(result.filename); }
    void track_read(std::size_t track) override {
      std::lock_guard<std::mutex> lock(mutex);
      read.push_back(track);
      read_changed.notify_all();
    }
    bool stop_requested() const override {
      if (!copying) return false;
      std::unique_lock<std::mutex> lock(mutex);
      if (++buffers_read[std::this_thread::get_id()] != 40) return false;
      read_changed.wait(lock, [&] { return read.size() == 2; });
      fs::resize_file(source, cut_at);
      cut = true;
      return false;
    }
    fs::path source;
    std::uintmax_t cut_at = 0;
    std::atomic<bool> copying{false};
    mutable std::atomic<bool> cut{false};
    mutable std::mutex mutex;
    mutable std::condition_variable read_changed;
    mutable std::map<std::thread::id, int> buffers_read;
    std::vector<std::size_t> read;
    std::vector<std::string> done;
  } listener;
  listener.source = source;
  listener.cut_at = head.size() + a.size() + 1000;

  EXPECT_THROW(split_apart(source, out, listener), split::SourceChanged);
  EXPECT_TRUE(listener.cut);
  std::sort(listener.read.begin(), listener.read.end());
  EXPECT_EQ(listener.read, (std::vector<std::size_t>{0, 2}));  // B's read never ended
  EXPECT_EQ(listener.done, std::vector<std::string>{"A.gpx"});
  EXPECT_TRUE(fs::is_empty(out));
  fs::remove_all(temp);
}

TEST(CopyApart, AStopEndsEveryThreadsTrackAndLeavesNoFile) {
  const fs::path temp = new_temporary_folder("quillmere-apart-"), source = temp / "source.gpx", out = temp / "out";
  fs::create_directory(out);
  write_eight_tracks(source, 20000);

  // Asked to stop as soon as the tracks are counted: every thread stops at its track's
  // first buffer, and no file is left or reported.
  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { stop = true; }
    void track_done(const split::TrackResult& result) override { done.push_back(result.filename); }
    bool stop_requested() const override { return stop; }
    std::atomic<bool> stop{false};
    std::vector<std::string> done;
  } listener;
  EXPECT_THROW(split_apart(source, out, listener), split::Stopped);
  EXPECT_TRUE(listener.done.empty());
  EXPECT_TRUE(fs::is_empty(out));
  fs::remove_all(temp);
}

TEST(CopyApart, AStopKeepsEveryTrackThatAnotherThreadCompleted) {
  if (split::split_threads().readers < 2) GTEST_SKIP() << "one reader: tracks are read one after another";
  const fs::path temp = new_temporary_folder("quillmere-apart-"), source = temp / "source.gpx", out = temp / "out";
  fs::create_directory(out);
  std::ofstream(source, std::ios::binary) << "<gpx xmlns='http://www.topografix.com/GPX/1/1'>"
                                          << "<trk><name>T0</name></trk><trk><name>T1</name></trk>"
                                          << "<trk><name>T2</name></trk><trk><name>T3</name></trk></gpx>";

  // The other threads wait until the calling thread is at the first buffer of a track; it
  // holds still there until they have read the three others whole, then asks to stop:
  // whichever track it held is the one not written.
  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { copying = true; }
    void track_done(const split::TrackResult& result) override { done.push_back(result.filename); }
    void track_read(std::size_t) override {
      std::lock_guard<std::mutex> lock(mutex);
      ++tracks_read;
      changed.notify_all();
    }
    void between_chunks() override {
      if (!copying || stop) return;
      std::unique_lock<std::mutex> lock(mutex);
      calling_thread_in_track = true;
      changed.notify_all();
      changed.wait(lock, [&] { return tracks_read == 3; });
      stop = true;
    }
    bool stop_requested() const override {
      if (copying && std::this_thread::get_id() != calling_thread) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return calling_thread_in_track; });
      }
      return stop;
    }
    const std::thread::id calling_thread = std::this_thread::get_id();
    std::atomic<bool> copying{false}, stop{false};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool calling_thread_in_track = false;
    int tracks_read = 0;
    std::vector<std::string> done;
  } listener;
  EXPECT_THROW(split_apart(source, out, listener), split::Stopped);
  ASSERT_EQ(listener.done.size(), 3u);
  const std::vector<std::string> files = files_in(out);
  EXPECT_EQ(files, listener.done);  // reported in document order, and nothing else left
  for (const std::string& file : files) {
    const std::string name = file.substr(0, file.size() - 4);
    EXPECT_NE(read_file(out / fs::u8path(file)).find("<name>" + name + "</name></trk></gpx>"), std::string::npos) << file;
  }
  fs::remove_all(temp);
}

TEST(CopyApart, ATrackThatRunsOutOfMemoryBesideOthersIsReadAgainAlone) {
  if (split::split_threads().readers < 2) GTEST_SKIP() << "one reader: tracks are read one after another";
  const fs::path temp = new_temporary_folder("quillmere-apart-"), source = temp / "source.gpx";
  write_eight_tracks(source, 2000);

  // The first track that another thread reads runs out of memory at its first buffer; the
  // calling thread waits for that at its own first buffer.
  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { copying = true; }
    void track_done(const split::TrackResult& result) override {
      done.push_back(result.filename + (result.error ? " " + *result.error : ""));
    }
    void between_chunks() override {
      while (copying && !ran_out) std::this_thread::yield();
    }
    bool stop_requested() const override {
      if (std::this_thread::get_id() != calling_thread && !ran_out.exchange(true)) throw std::bad_alloc();
      return false;
    }
    const std::thread::id calling_thread = std::this_thread::get_id();
    std::atomic<bool> copying{false};
    mutable std::atomic<bool> ran_out{false};
    std::vector<std::string> done;
  } listener;
  fs::create_directory(temp / "apart");
  split_apart(source, temp / "apart", listener);
  EXPECT_TRUE(listener.ran_out);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back("T" + std::to_string(i) + ".gpx");
  EXPECT_EQ(listener.done, expected);
  // The bytes of one read.
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  fs::create_directory(temp / "one_read");
  split::split_source(source, temp / "one_read", registry, [](std::string_view name) { return std::string(name); },
                      recorder, {}, split::CopyWay::one_read);
  for (const std::string& name : expected) {
    EXPECT_EQ(read_file(temp / "apart" / name), read_file(temp / "one_read" / name)) << name;
  }
  fs::remove_all(temp);
}
