// Listeners for tests that split without the window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "split/split_source.h"

// A listener that ignores what a split reports, for tests that override only what they watch.
struct QuietListener : split::SplitListener {
  void namespace_warning(const split::NamespaceWarning&) override {}
  void read_failed(const xml::ReadError&, std::size_t) override {}
  void tracks_counted(std::size_t, std::size_t) override {}
  void track_done(const split::TrackResult&) override {}
};

// Keeps everything a split reports.
struct SplitRecorder final : QuietListener {
  void read_failed(const xml::ReadError& error, std::size_t whole_tracks) override {
    read_error = error.what();
    salvageable = whole_tracks;
  }
  void salvaging(const xml::ReadError&, std::size_t whole_tracks) override { salvaged = whole_tracks; }
  void tracks_counted(std::size_t found, std::size_t chosen_count) override {
    tracks = found;
    chosen = chosen_count;
  }
  void track_done(const split::TrackResult& result) override { results.push_back(result); }

  std::optional<std::string> read_error;
  std::size_t salvageable = 0, salvaged = 0;
  std::size_t tracks = 0, chosen = 0;
  std::vector<split::TrackResult> results;
};
