// Room for the tracks of a source, of which a vector of 100,000 takes tens of megabytes:
// grown by doubling, it holds up to twice what it needs, and copies all it holds each time.
// Once enough of the source is read, the room is guessed for the whole of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace split {

// A guess of a whole source's tracks is made from this many of its first bytes at least.
constexpr std::uint64_t bytes_to_guess_from = 1 << 20;

// Makes room in `tracks` for `more`, where they are those of the first `bytes_read` bytes
// of a source of `source_bytes` (0: not known), and for as many as the rest likely holds.
template <typename Track>
void make_room(std::vector<Track>& tracks, std::size_t more, std::uint64_t bytes_read, std::uint64_t source_bytes) {
  const std::size_t needed = tracks.size() + more;
  if (needed <= tracks.capacity()) return;
  if (source_bytes == 0 || bytes_read < bytes_to_guess_from) {
    tracks.reserve(std::max(needed, 2 * tracks.capacity()));
    return;
  }
  // As many for the whole source as its bytes read held for their size, and a sixteenth
  // over: a guess that falls short costs a copy of the vector.
  const double whole = static_cast<double>(needed) * static_cast<double>(std::max(source_bytes, bytes_read)) /
                       static_cast<double>(bytes_read);
  tracks.reserve(static_cast<std::size_t>(whole * 17 / 16) + 1);
}

// Gives back the room beyond the tracks held, where a guess was far off; a little is kept
// rather than copied.
template <typename Track>
void give_back_spare_room(std::vector<Track>& tracks) {
  if (tracks.capacity() - tracks.size() > tracks.size() / 8) tracks.shrink_to_fit();
}

}  // namespace split
