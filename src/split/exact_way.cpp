#include "split/exact_way.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "split/result_order.h"
#include "split/split_source.h"
#include "xml/reader.h"

namespace split {

void copy_in_one_read(const CopyJob& job) {
  ResultOrder order(job.files.size());
  TrackCopier copier(
      job.summary, job.files, 0,
      [&](std::size_t file) { return job.chosen[file] ? job.folder.create_temporary() : TrackOutput{}; }, job.registry,
      [&](std::size_t file, TrackOutput output) {
        if (job.chosen[file]) job.track_read(job.files.track_of(file));
        order.add(file, std::move(output));
        for (ResultOrder::Ready& ready : order.take_ready()) job.on_output(ready.file, std::move(ready.output));
      });
  try {
    xml::read_file(
        job.source, copier,
        [&](std::uint64_t) {
          if (job.stop_requested()) throw Stopped();
          job.between_chunks();
        },
        job.summary.document);
  } catch (const Stopped&) {
    // Tracks inside the one being read when the stop came are complete: they keep their files.
    for (ResultOrder::Ready& done : order.take_all()) job.on_output(done.file, std::move(done.output));
    throw;
  }
}

void copy_tracks_again(const CopyJob& job) {
  const SourceSummary& summary = job.summary;
  const TrackFiles& files = job.files;
  // The source's bytes around the tracks, which every track's read begins and ends with.
  const std::string before = xml::read_bytes(job.source, 0, summary.root_start_tag_end);
  const std::string after =
      xml::read_bytes(job.source, summary.root_end_tag_begin, summary.document.end) + summary.document.closing;
  for (std::size_t track = 0; track < summary.tracks.size(); ++track) {
    const auto first = job.chosen.begin() + static_cast<std::ptrdiff_t>(files.first(track));
    const auto end = job.chosen.begin() + static_cast<std::ptrdiff_t>(files.end(track));
    if (std::none_of(first, end, [](bool chosen) { return chosen; })) {
      for (std::size_t file = files.first(track); file < files.end(track); ++file) job.on_output(file, {});
      continue;
    }
    bool track_met = false;
    TrackCopier copier(
        summary, files, track,
        [&](std::size_t file) {
          if (files.track_of(file) != track) throw SourceChanged();  // a second track in one track's bytes
          track_met = true;
          return job.chosen[file] ? job.folder.create_temporary() : TrackOutput{};
        },
        job.registry,
        // Handed on at once: a stop that comes before the read's end leaves the track its files.
        [&](std::size_t file, TrackOutput output) {
          if (job.chosen[file]) job.track_read(track);
          job.on_output(file, std::move(output));
        });
    xml::read_framed_range(before, job.source, summary.tracks[track].bytes, after, copier, [&] {
      if (job.stop_requested()) throw Stopped();
      job.between_chunks();
    });
    if (!track_met) throw SourceChanged();  // no track in its bytes: not the source surveyed
  }
}

}  // namespace split
