#include "split/read_in_pieces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "split/root_children.h"
#include "split/track_room.h"
#include "split/worker_pool.h"
#include "xml/reader.h"

namespace split {
namespace {

constexpr std::size_t scan_buffer_size = 1 << 20;
constexpr std::size_t search_window_size = 1 << 16;
constexpr std::uint64_t parse_buffer_size = 1 << 16;  // as the reader reads
// While it waits for the other threads, the calling thread comes up this often.
constexpr auto waiting_interval = std::chrono::milliseconds(20);

// Ends the read of a piece that a failure elsewhere has made pointless.
struct Abandoned {};

// A piece taken to be read.
struct Taken {
  std::size_t index;
  xml::ByteRange bytes;       // to the end of the document in the last piece
  std::size_t tracks_before;  // as the scan counted them
};

// The pieces as the scan finds them, and what became of each.
class Pieces final : public RootChildScan {
 public:
  // With `only_first_cut`, the scan ends at the first cut; later ones are made otherwise.
  // The last piece ends where the document does.
  Pieces(std::uint64_t piece_bytes, bool only_first_cut, std::uint64_t document_end)
      : piece_bytes_(piece_bytes), only_first_cut_(only_first_cut), document_end_(document_end) {}

  // The first piece holds the source's start and its first track: it ends at the next
  // child of the root. Every other piece holds children of the root for piece_bytes.
  void child_found(const Child& child) override {
    const bool cut = cuts_.size() == 1 ? tracks_seen_ > 0 : child.at - cuts_.back().at >= piece_bytes_;
    if (cut) {
      std::lock_guard<std::mutex> lock(mutex);
      if (cuts_.size() == 1) frame_start = root_start_tag_end();
      cuts_.push_back({child.at, tracks_seen_});
      changed.notify_all();
      if (only_first_cut_) end_scan();
    }
    if (child.track && tracks_seen_++ == 0) first_track_name_ = child.name;
  }

  // On the scanning thread: whether the first piece's end is known, and the name its
  // first track is written with.
  bool first_cut_made() const { return cuts_.size() > 1; }
  const std::string& first_track_name() const { return first_track_name_; }
  std::uint64_t last_cut() const { return cuts_.back().at; }
  // A piece ends at `at`, a cut made without counting the tracks before it.
  void cut_at(std::uint64_t at) {
    std::lock_guard<std::mutex> lock(mutex);
    cuts_.push_back({at, 0});
    changed.notify_all();
  }

  void scan_ended() {
    std::lock_guard<std::mutex> lock(mutex);
    scan_ended_ = true;
    changed.notify_all();
  }

  // The next piece that can be read now, under the lock: the first piece, then any other
  // once the first is read.
  std::optional<Taken> take() {
    if (failed || next_ >= cuts_.size() || (next_ > 0 && !first_read) || (next_ + 1 == cuts_.size() && !scan_ended_)) {
      return std::nullopt;
    }
    const std::size_t index = next_++;
    readers.resize(next_);
    const std::uint64_t end = index + 1 < cuts_.size() ? cuts_[index + 1].at : document_end_;
    const Taken taken{index, {cuts_[index].at, end}, cuts_[index].tracks_before};
    readers[index].taken = taken;
    return taken;
  }
  // Whether every piece has been taken, under the lock.
  bool all_taken() const { return scan_ended_ && next_ == cuts_.size(); }

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t frame_start = 0;  // the end of the root's start tag, once a piece after the first is cut
  bool first_read = false;
  bool failed = false;  // a piece did not read; every read ends
  std::exception_ptr failure;  // what is thrown at the end, where it is not a read's failure
  unsigned readers_busy = 0;
  struct Read {
    Taken taken;
    std::unique_ptr<PieceReader> reader;
  };
  std::vector<Read> readers;  // by piece

 private:
  struct Cut {
    std::uint64_t at;
    std::size_t tracks_before;
  };
  const std::uint64_t piece_bytes_;
  const bool only_first_cut_;
  const std::uint64_t document_end_;
  std::vector<Cut> cuts_{{0, 0}};
  std::size_t tracks_seen_ = 0;
  std::string first_track_name_;
  std::size_t next_ = 0;
  bool scan_ended_ = false;
};

class PieceReading {
 public:
  explicit PieceReading(const PieceJob& job)
      : job_(job),
        pieces_(job.piece_bytes, job.chosen.empty(), job.document.end),
        size_(std::min(job.source.stamp().size, job.document.end)) {}

  // Cuts the source into pieces, then reads pieces until none is left. Where tracks are
  // chosen by position, each piece must know how many come before it, and the whole source
  // is scanned; otherwise only its start, and each later cut is made where the next track
  // after piece_bytes starts, found by its start tag's bytes.
  void read_on_calling_thread() {
    std::vector<char> buffer(scan_buffer_size);
    std::error_code error;
    for (std::uint64_t at = 0; at < size_;) {
      keep_up();
      const std::int64_t length =
          job_.source.read_at(buffer.data(), std::min<std::uint64_t>(buffer.size(), size_ - at), at, error);
      if (length <= 0 || !pieces_.feed({buffer.data(), static_cast<std::size_t>(length)})) break;
      at += static_cast<std::uint64_t>(length);
    }
    if (job_.chosen.empty() && pieces_.first_cut_made()) cut_at_track_starts("<" + pieces_.first_track_name());
    pieces_.scan_ended();
    std::string held;
    for (;;) {
      std::unique_lock<std::mutex> lock(pieces_.mutex);
      if (std::optional<Taken> taken = pieces_.take()) {
        read_piece(*taken, lock, held, [this] { keep_up(); });
        continue;
      }
      if (pieces_.failed || (pieces_.all_taken() && pieces_.readers_busy == 0)) return;
      pieces_.changed.wait_for(lock, waiting_interval);
      lock.unlock();
      keep_up();
    }
  }

  void read_on_helper_thread() {
    std::unique_lock<std::mutex> lock(pieces_.mutex);
    std::string held;
    for (;;) {
      if (std::optional<Taken> taken = pieces_.take()) {
        read_piece(*taken, lock, held, [] {});
      } else if (pieces_.failed || pieces_.all_taken()) {
        return;
      } else {
        pieces_.changed.wait(lock);
      }
    }
  }

  // Cuts where `start_tag` begins a start tag, the first time after each piece_bytes.
  void cut_at_track_starts(const std::string& start_tag) {
    for (std::uint64_t from = pieces_.last_cut() + job_.piece_bytes; from < size_;) {
      keep_up();
      const std::optional<std::uint64_t> start = find_start_tag(start_tag, from);
      if (!start || *start >= size_) return;
      pieces_.cut_at(*start);
      from = *start + job_.piece_bytes;
    }
  }

  std::optional<std::uint64_t> find_start_tag(const std::string& start_tag, std::uint64_t from) const {
    try {
      for (std::uint64_t at = from;;) {
        const std::string bytes = xml::read_bytes(job_.source, at, at + search_window_size);
        for (std::size_t found = bytes.find(start_tag); found != std::string::npos;
             found = bytes.find(start_tag, found + 1)) {
          const std::size_t after = found + start_tag.size();
          if (after < bytes.size() && std::string_view(" \t\r\n/>").find(bytes[after]) != std::string_view::npos) {
            return at + found;
          }
        }
        if (bytes.size() <= start_tag.size()) return std::nullopt;
        at += bytes.size() - start_tag.size();
      }
    } catch (const xml::ReadError&) {
      return std::nullopt;  // the pieces' reads will tell
    }
  }

  // Ends every read: a failure, or the calling thread's end.
  void fail(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(pieces_.mutex);
    pieces_.failed = true;
    if (!pieces_.failure) pieces_.failure = failure;
    pieces_.changed.notify_all();
  }

  // After every thread is done.
  std::variant<PiecesRead, WayReason> result(const platform::SourceFile::Stamp& stamp);

 private:
  // Under the lock, as each piece is read: the pieces read, up to the first not yet read,
  // join the source's tracks in order, and each but the first (which the others read the
  // source's start from) is freed. The tracks of 100,000 cost tens of megabytes: they are
  // never all held twice.
  void merge_read_pieces();
  void merge(std::size_t index);
  // Each piece left out the declarations that earlier ones made no-ops, as far as it knew
  // them; the record of all of them in document order leaves out the rest.
  void add_declarations(const SourceSummary& piece);

  void keep_up() {
    if (job_.stop_requested()) throw Stopped();
    job_.between_chunks(std::min(buffers_read_.load() * parse_buffer_size, size_));
  }

  // Reads one piece, with the lock held before and after but not during.
  template <typename KeepUp>
  void read_piece(const Taken& taken, std::unique_lock<std::mutex>& lock, std::string& held, KeepUp keep_up) {
    const PieceReader* first = taken.index == 0 ? nullptr : pieces_.readers[0].reader.get();
    const std::uint64_t frame_start = pieces_.frame_start;
    const PieceSource source{job_.source, taken.bytes.begin, first ? frame_start : 0, pieces_.utf8()};
    ++pieces_.readers_busy;
    lock.unlock();
    auto reader = std::make_unique<PieceReader>(job_.details, job_.pieces, source, first, job_.registry, job_.chosen,
                                                taken.tracks_before, job_.folder, held);
    try {
      const std::string before = first ? xml::read_bytes(job_.source, 0, frame_start) : std::string();
      const bool last = taken.bytes.end == job_.document.end;
      const std::string after = last ? job_.document.closing : "</" + pieces_.root_name() + ">";
      xml::read_framed_range(before, job_.source, taken.bytes, after, *reader, [&] {
        ++buffers_read_;
        if (job_.stop_requested()) throw Stopped();
        if (pieces_.failed) throw Abandoned();
        keep_up();
      });
      if (!first) reader->settle_head();
    } catch (const Abandoned&) {
    } catch (const xml::ReadError&) {
      fail(nullptr);
    } catch (...) {
      fail(std::current_exception());
    }
    lock.lock();
    --pieces_.readers_busy;
    pieces_.readers[taken.index].reader = std::move(reader);
    if (taken.index == 0) pieces_.first_read = true;
    merge_read_pieces();
    pieces_.changed.notify_all();
  }

  const PieceJob& job_;
  Pieces pieces_;
  const std::uint64_t size_;
  std::atomic<std::uint64_t> buffers_read_{0};
  // The pieces merged so far, under the lock: their tracks, declarations and the end of the
  // last one's root; their written files; or why the fast way gave up.
  std::size_t merged_ = 0;
  SourceSummary merged_summary_;
  std::unordered_map<std::string, std::uint32_t> type_places_;  // in merged_summary_.type_names, from 1
  DeclarationRecord declarations_{merged_summary_};
  std::vector<WrittenTrack> written_;
  std::optional<WayReason> gave_up_;
};

void PieceReading::merge_read_pieces() {
  std::vector<Pieces::Read>& readers = pieces_.readers;
  try {
    for (; !pieces_.failed && !gave_up_ && merged_ < readers.size() && readers[merged_].reader; ++merged_) {
      merge(merged_);
    }
  } catch (...) {  // memory that ran out ends the read as a failure of a piece's read does
    pieces_.failed = true;
    if (!pieces_.failure) pieces_.failure = std::current_exception();
  }
}

void PieceReading::merge(std::size_t index) {
  PieceReader& piece = *pieces_.readers[index].reader;
  SourceSummary& summary = piece.summary;
  if (index == 0) {
    if (!piece.metadata_guessed_right()) {
      gave_up_ = WayReason::metadata_after_track;
      return;
    }
    add_declarations(summary);
    merged_summary_.tracks = std::move(summary.tracks);
    merged_summary_.type_names = std::move(summary.type_names);
    written_ = std::move(piece.written);
    return;
  }
  const SourceSummary& first = pieces_.readers[0].reader->summary;
  const Taken& taken = pieces_.readers[index].taken;
  if (index == 1 && first.root_start_tag_end != pieces_.frame_start) {
    gave_up_ = WayReason::cut_misplaced;
  } else if (!summary.tracks_stand_alone) {
    gave_up_ = WayReason::nested_track;
  } else if (summary.has_metadata && !first.has_metadata) {
    gave_up_ = WayReason::metadata_after_track;
  } else if (!job_.chosen.empty() && taken.tracks_before != merged_summary_.tracks.size()) {
    // The piece chose its tracks by the scan's count of the tracks before it.
    gave_up_ = WayReason::cut_misplaced;
  }
  if (gave_up_) return;
  add_declarations(summary);
  // Where the piece's bytes lie in the source, not in its read that began with the frame.
  auto in_source = [&](std::uint64_t at) { return at - pieces_.frame_start + taken.bytes.begin; };
  // The piece's types take their places among those met before.
  if (type_places_.size() < merged_summary_.type_names.size()) {  // the first piece's
    for (std::size_t i = 0; i < merged_summary_.type_names.size(); ++i) {
      type_places_.emplace(merged_summary_.type_names[i], static_cast<std::uint32_t>(i + 1));
    }
  }
  std::vector<std::uint32_t> type_place(summary.type_names.size() + 1, 0);
  for (std::size_t i = 0; i < summary.type_names.size(); ++i) {
    std::vector<std::string>& names = merged_summary_.type_names;
    const auto [place, added] = type_places_.emplace(summary.type_names[i], static_cast<std::uint32_t>(names.size() + 1));
    if (added) names.push_back(std::move(summary.type_names[i]));
    type_place[i + 1] = place->second;
  }
  make_room(merged_summary_.tracks, summary.tracks.size(), taken.bytes.end, size_);
  for (TrackSummary& track : summary.tracks) {
    track.bytes = {in_source(track.bytes.begin), in_source(track.bytes.end)};
    track.type = type_place[track.type];
    merged_summary_.tracks.push_back(std::move(track));
  }
  make_room(written_, piece.written.size(), taken.bytes.end, size_);
  for (WrittenTrack& written : piece.written) written_.push_back(std::move(written));
  merged_summary_.root_end_tag_begin = in_source(summary.root_end_tag_begin);  // the last piece's stays
  pieces_.readers[index].reader.reset();
}

void PieceReading::add_declarations(const SourceSummary& piece) {
  for (const Binding& binding : piece.bindings) declarations_.add(binding.prefix, binding.uri);
  if (piece.unrecorded_prefix) declarations_.add(*piece.unrecorded_prefix, {});
}

std::variant<PiecesRead, WayReason> PieceReading::result(const platform::SourceFile::Stamp& stamp) {
  if (pieces_.failure) std::rethrow_exception(pieces_.failure);
  std::vector<Pieces::Read>& readers = pieces_.readers;
  if (pieces_.failed || readers.empty()) return WayReason::piece_did_not_read;
  if (gave_up_) return *gave_up_;
  PieceReader& first = *readers[0].reader;
  // Only the first piece can hold a document type declaration: no cut is made after one.
  const WayReason not_alone =
      first.document_type_seen() ? WayReason::document_type_declaration : WayReason::nested_track;

  PiecesRead read{{stamp, std::move(first.summary), std::nullopt, {}}, std::move(written_)};
  SourceSummary& summary = read.surveyed.summary;
  summary.document = job_.document;
  summary.tracks = std::move(merged_summary_.tracks);
  summary.type_names = std::move(merged_summary_.type_names);
  give_back_spare_room(summary.tracks);  // kept while the tracks are copied and named
  summary.bindings = std::move(merged_summary_.bindings);
  summary.unrecorded_prefix = std::move(merged_summary_.unrecorded_prefix);
  if (readers.size() > 1) summary.root_end_tag_begin = merged_summary_.root_end_tag_begin;
  if (!summary.tracks_stand_alone) return not_alone;
  if (read.written.size() != summary.tracks.size()) return WayReason::cut_misplaced;
  return read;
}

}  // namespace

std::variant<PiecesRead, WayReason> read_in_pieces(const PieceJob& job) {
  const platform::SourceFile::Stamp stamp = job.source.stamp();
  PieceReading reading(job);
  WorkerPool::Jobs helpers(job.folder.workers());
  // Whatever ends this call, the helpers are told to end before they are waited for.
  struct Ender {
    PieceReading& reading;
    ~Ender() {
      if (std::uncaught_exceptions() > 0) reading.fail(nullptr);
    }
  } ender{reading};
  for (unsigned i = 1; i < job.threads; ++i) {
    if (!helpers.add([&reading] { reading.read_on_helper_thread(); })) break;  // fewer threads do the same work
  }
  reading.read_on_calling_thread();
  helpers.wait();
  return reading.result(stamp);
}

}  // namespace split
