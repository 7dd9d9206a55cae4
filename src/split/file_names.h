// The stem of each track's file name, made from the track's name: a name any common file
// system accepts, that shows as what it is in a file manager and in the progress log, and
// leaves room for a counter and ".gpx" within the 255 bytes a file name may take.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace split {

// The longest stem in bytes: 255 less "_", ten digits and ".gpx".
inline constexpr std::size_t longest_stem = 240;

// The most combining marks in a row that a stem keeps, as Unicode's stream-safe text keeps:
// no name needs more, and it bounds how far back what follows can change a name's stem.
inline constexpr std::size_t longest_mark_run = 30;

// Cuts `stem` to longest_stem bytes at a character boundary, where it is longer.
void cut_to_longest_stem(std::string& stem);

// The stem for a track named `name`:
// 0. what shows as nothing goes: the characters with the Default_Ignorable_Code_Point
//    property (zero-width spaces and joiners, the soft hyphen, the byte order mark,
//    variation selectors) are dropped, but for the bidirectional controls (rule 3); of a
//    run of combining marks only the first longest_mark_run are kept; and what is left is
//    put in Normalization Form C. Names that read alike give one stem, so that their files
//    are told apart by their counters and not by bytes no one sees;
// 1. each of \ / * ? : " < > | becomes "_";
// 2. white space, then full stops, are trimmed from both ends (so white space inside
//    the full stops stays);
// 3. every control character and every bidirectional control left becomes "_": a line
//    break in a name would start a log line of its own, and a right-to-left override
//    would make "a<RLO>exe.gpx" show as ending in "exe";
// 4. a stem longer than longest_stem is cut to it at a character boundary, and the
//    white space and full stops the cut leaves at its end are trimmed;
// 5. "unnamed_track" when nothing is left;
// 6. where file names can name devices (Windows), a stem that would name one gets "_"
//    (see avoid_device_name).
std::string file_stem(std::string_view name);

// `name` with rules 0 to 3 of file_stem: what its stem is before it is cut, which may be
// empty; where it is longer than `most_bytes`, only a little more of it.
std::string stem_characters(std::string_view name, std::size_t most_bytes = std::string_view::npos);

// `text` with rules 0, 1 and 3 of file_stem alone: what shows as nothing dropped, each
// character a file name cannot hold, and each control, made "_"; nothing trimmed or cut.
// For the parts of a stem that are not stems themselves.
std::string safe_characters(std::string_view text);

// The name of a track that has none, as its file and its row in the list call it: "track_"
// and its position in the document, from 1.
std::string unnamed_track_name(std::size_t position);

// Cuts `stem`, made of parts that are stems or safe already, to longest_stem as file_stem
// cuts it (rule 4), where it is longer.
void cut_stem(std::string& stem);

// Windows takes a file name for a device, whatever follows, when its part before the
// first full stop, spaces at its end aside, is CON, PRN, AUX, NUL, COM0-COM9 or LPT0-LPT9
// (also with the digits ¹ ² ³), in any case: writing "CON.gpx" would write to the console.
// Such a stem gets "_" at the end of that part ("aux.txt" becomes "aux_.txt"); any other
// stays as it is. Elsewhere this is also the stem of a file whose disk refuses the usual
// one (NTFS mounted with windows_names, FAT): the name the file has on Windows.
std::string avoid_device_name(std::string stem);

// The part of `name` that decides its stem, at most a few times longest_stem bytes
// however long the name: file_stem gives the same for it as for `name`, and so does
// name_part_for_stem(name_part_for_stem(a) + b) for a + b, which lets a name read in
// pieces be cut short as it grows, though a piece may start with marks that combine with
// the piece before. The pieces must end at character boundaries. What shows as nothing is
// dropped from the part (rule 0 of file_stem); the rest keeps its bytes.
std::string name_part_for_stem(std::string_view name);

}  // namespace split
