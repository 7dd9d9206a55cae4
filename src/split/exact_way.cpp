#include "split/exact_way.h"

#include <cstdint>
#include <string>

#include "split/result_order.h"
#include "split/split_source.h"
#include "xml/reader.h"

namespace split {

void copy_in_one_read(const CopyJob& job) {
  ResultOrder order(job.summary.tracks.size());
  TrackCopier copier(
      job.summary, 0,
      [&](std::size_t track) { return job.chosen[track] ? job.folder.create_temporary() : TrackOutput{}; }, job.registry,
      [&](std::size_t track, TrackOutput output) {
        if (job.chosen[track]) job.track_read(track);
        order.add(track, std::move(output));
        for (ResultOrder::Ready& ready : order.take_ready()) job.on_output(ready.track, std::move(ready.output));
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
    for (ResultOrder::Ready& done : order.take_all()) job.on_output(done.track, std::move(done.output));
    throw;
  }
}

void copy_tracks_again(const CopyJob& job) {
  const SourceSummary& summary = job.summary;
  // The source's bytes around the tracks, which every track's read begins and ends with.
  const std::string before = xml::read_bytes(job.source, 0, summary.root_start_tag_end);
  const std::string after =
      xml::read_bytes(job.source, summary.root_end_tag_begin, summary.document.end) + summary.document.closing;
  for (std::size_t track = 0; track < summary.tracks.size(); ++track) {
    if (!job.chosen[track]) {
      job.on_output(track, {});
      continue;
    }
    bool file_taken = false;
    TrackCopier copier(
        summary, track,
        [&](std::size_t) {
          if (file_taken) throw SourceChanged();  // a second track in one track's bytes
          file_taken = true;
          return job.folder.create_temporary();
        },
        job.registry,
        // Handed on at once: a stop that comes before the read's end leaves the track its file.
        [&](std::size_t, TrackOutput output) {
          job.track_read(track);
          job.on_output(track, std::move(output));
        });
    xml::read_framed_range(before, job.source, summary.tracks[track].bytes, after, copier, [&] {
      if (job.stop_requested()) throw Stopped();
      job.between_chunks();
    });
    if (!file_taken) throw SourceChanged();  // no track in its bytes: not the source surveyed
  }
}

}  // namespace split
