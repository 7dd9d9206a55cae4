// The fast way, its source cut into pieces read side by side: where the root's children are
// found from the bytes alone, which way each kind of source takes and why, and what happens
// when a guess of the read turns out wrong: the files are always those of the exact way,
// and the wrong guess costs time only.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gpx_sources.h"
#include "split/file_names.h"
#include "split/root_children.h"
#include "split/split_source.h"
#include "split/track_room.h"
#include "split_recorder.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

struct FoundChildren final : split::RootChildScan {
  void child_found(const Child& child) override {
    found.push_back(std::to_string(child.at) + (child.track ? " trk" : " other"));
  }
  std::vector<std::string> found;
};

// What the scan finds in `document`, fed `chunk` bytes at a time, and whether it went on to
// the end; the root's start tag end last.
std::vector<std::string> scan(const std::string& document, std::size_t chunk) {
  FoundChildren children;
  bool went_on = true;
  for (std::size_t at = 0; at < document.size() && went_on; at += chunk) {
    went_on = children.feed(std::string_view(document).substr(at, chunk));
  }
  children.found.push_back("root ends its start tag at " + std::to_string(children.root_start_tag_end()));
  return children.found;
}

const std::string gpx_start = "<?xml version='1.0' encoding='UTF-8'?>\n"
                              "<gpx xmlns='http://www.topografix.com/GPX/1/1' xmlns:x='urn:x' version='1.1'>\n";

class ReadInPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override { temp = new_temporary_folder("quillmere-pieces-"); }
  void TearDown() override { fs::remove_all(temp); }

  // Splits `content` as `asked` (by default the fast way in pieces of one child each) and
  // the exact way, and expects the same results and files of both; the figures of the first.
  split::SplitFigures split_both_ways(const std::string& content, const split::SplitChoices& choices = {},
                                      split::WayAsked asked = split::WayAsked::smallest_pieces) {
    const fs::path source = temp / "source.gpx";
    write_file(source, content);
    std::vector<SplitRecorder> recorders(2);
    split::SplitFigures figures;
    for (int i = 0; i < 2; ++i) {
      const fs::path out = temp / (i == 0 ? "pieces" : "two_reads");
      fs::create_directories(out);
      xml::PrefixRegistry registry;
      const split::SplitFigures split = split::split_source(source, out, registry, split::file_stem, recorders[i],
                                                            choices, i == 0 ? asked : split::WayAsked::exact);
      if (i == 0) figures = split;
    }
    EXPECT_EQ(recorders[0].read_error, recorders[1].read_error);
    EXPECT_EQ(recorders[0].salvageable, recorders[1].salvageable);
    EXPECT_EQ(recorders[0].results.size(), recorders[1].results.size());
    const std::vector<std::string> files = files_in(temp / "pieces");
    EXPECT_EQ(files, files_in(temp / "two_reads"));
    for (const std::string& file : files) {
      EXPECT_EQ(read_file(temp / "pieces" / fs::u8path(file)), read_file(temp / "two_reads" / fs::u8path(file))) << file;
    }
    return figures;
  }

  fs::path temp;
};

}  // namespace

TEST(RootChildScan, FindsTheRootsChildrenWhateverTheBytesAroundThemAndWhereverTheyAreCut) {
  struct Case {
    const char* what;
    std::string document;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"children, tracks among them",
       "<?xml version='1.0'?><g:gpx xmlns:g='u'><g:metadata/><g:trk a='1'><g:trk/></g:trk><wpt/></g:gpx>",
       {"40 other", "53 trk", "82 other", "root ends its start tag at 40"}},
      {"markup of every kind between them, none of it a child",
       "<gpx><!-- <trk> --><?pi <trk>?><a><![CDATA[</a><trk>]]></a><b c='>' d=\"'>\">x</b></gpx>",
       {"31 other", "59 other", "root ends its start tag at 5"}},
      {"an empty root", "<gpx a='>'/>", {"root ends its start tag at 12"}},
      {"a document type declaration: no cut is made", "<!DOCTYPE gpx><gpx><trk/></gpx>",
       {"root ends its start tag at 0"}},
      {"UTF-16: no byte is a character of its own", std::string("\xFF\xFE<\0g\0>\0", 8),
       {"root ends its start tag at 0"}},
      {"an encoding other than UTF-8", "<?xml version='1.0' encoding='EUC-KR'?><gpx><trk/></gpx>",
       {"root ends its start tag at 0"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, c.document.size()}) {
      EXPECT_EQ(scan(c.document, chunk), c.found) << c.what << ", fed " << chunk << " bytes at a time";
    }
  }
}

TEST_F(ReadInPiecesTest, TracksWrittenWithPrefixesThatALaterDeclarationChangesAreCopiedAgain) {
  // The tracks use urn:x as x; a waypoint after them declares it as y, which the registry
  // then holds: their files must say y.
  const split::SplitFigures figures = split_both_ways(
      gpx_start + track("A", "<x:hr>1</x:hr>") + track("B") + track("C", "<x:hr>2</x:hr>") +
      "<wpt lat='1' lon='2' xmlns:y='urn:x'><y:e/></wpt>\n</gpx>\n");
  EXPECT_EQ(figures.named_as_read, 1u);  // B does not use urn:x
  EXPECT_EQ(figures.copied_again, 2u);
  EXPECT_NE(read_file(temp / "pieces" / "A.gpx").find("<y:hr>1</y:hr>"), std::string::npos);
  // A, in single quotes, is not in the writer's form; C, written event by event after it, is
  // written with the prefix of its time.
  EXPECT_EQ(figures.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::not_in_writers_form, 1},
                                                                              {split::WayReason::prefixes_chosen_later, 1}}));
}

TEST_F(ReadInPiecesTest, TracksWrittenBeforeTheDefaultNamespaceIsUndeclaredAreCopiedAgain) {
  // The undeclaration takes the default prefix from GPX for the whole source: every file
  // says ns0, also those of the tracks before it.
  const split::SplitFigures figures =
      split_both_ways(gpx_start + track("A") + track("B", "<e xmlns=''/>") + track("C") + "</gpx>\n");
  EXPECT_EQ(figures.named_as_read, 0u);
  EXPECT_EQ(figures.copied_again, 3u);
  EXPECT_EQ(figures.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::not_in_writers_form, 1},
                                                                              {split::WayReason::prefixes_chosen_later, 2}}));
  EXPECT_NE(read_file(temp / "pieces" / "A.gpx").find("<ns0:trk>"), std::string::npos);
}

TEST_F(ReadInPiecesTest, TracksInTheWritersFormAreCopiedAsTheyStandAndOthersAgain) {
  // A and C are written as the writer writes; B's empty element is not, and B is copied
  // again. On Windows the copies' line feeds become CR LF, as the writer's do.
  const std::string start = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                            "xmlns:x=\"urn:x\">\n";
  const std::string a = "<trk><name>A &amp; \"B\"</name><trkseg>\n<trkpt lat=\"1\" lon=\"2\"><x:hr>1</x:hr></trkpt>"
                        "<trkpt lat=\"1\" lon=\"2\" /></trkseg></trk>\n";
  const split::SplitFigures figures = split_both_ways(
      start + a + "<trk><name>B</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n" +
      "<trk><name>C</name><extensions><x:e x:a=\"&quot;&#10;\">t</x:e></extensions></trk>\n</gpx>\n");
  EXPECT_EQ(figures.named_as_read, 2u);
  EXPECT_EQ(figures.copied_again, 1u);
  EXPECT_EQ(figures.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::not_in_writers_form, 1}}));
  EXPECT_EQ(figures.way, (split::WayChoice{split::Way::fast, split::WayReason::none}));
  // A later declaration that chooses another prefix for a namespace that tracks in the
  // writer's form use.
  fs::remove_all(temp / "pieces");
  fs::remove_all(temp / "two_reads");
  const split::SplitFigures later = split_both_ways(start + "<trk><name>A</name><x:e>1</x:e></trk>\n" +
                                                    "<trk><name>B</name></trk>\n<wpt xmlns:y=\"urn:x\" />\n</gpx>\n");
  EXPECT_EQ(later.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::prefixes_chosen_later, 1}}));
}

TEST_F(ReadInPiecesTest, ALongTrackThatMeetsANamespaceAfterItIsWrittenOutIsCopiedAgain) {
  // A, in single quotes, is not in the writer's form: it is copied again, and the tracks
  // after it are written event by event.
  std::string points;
  for (int i = 0; i < 200000; ++i) points += "<trkpt lat='1' lon='2'><ele>1</ele></trkpt>\n";  // 9 MB
  const split::SplitFigures figures = split_both_ways(
      gpx_start + track("A") + "<trk><name>B</name><trkseg>" + points + "<trkpt lat='1' lon='2'><x:hr>1</x:hr>" +
      "</trkpt></trkseg></trk>\n" + track("C") + "</gpx>\n");
  EXPECT_EQ(figures.named_as_read, 1u);
  EXPECT_EQ(figures.copied_again, 2u);
  EXPECT_EQ(figures.copied_again_for, (std::map<split::WayReason, std::size_t>{{split::WayReason::not_in_writers_form, 1},
                                                                              {split::WayReason::namespace_after_written_out, 1}}));
}

TEST_F(ReadInPiecesTest, EachSourceTakesTheWayItsReasonGivesAndBothWaysWriteTheSame) {
  using split::Way;
  using split::WayReason;
  struct Case {
    const char* what;
    std::string content;
    split::WayChoice expected;
    split::WayAsked asked = split::WayAsked::smallest_pieces;
    std::vector<bool> chosen = {};
  };
  const std::string three = gpx_start + track("A") + track("B") + track("C") + "</gpx>";
  const std::vector<Case> cases = {
      {"tracks that are children of the root", three, {Way::fast, WayReason::none}},
      {"the same in the pieces a split takes", three, {Way::fast, WayReason::none}, split::WayAsked::chosen},
      {"a legacy encoding, read in one piece",
       "<?xml version='1.0' encoding='EUC-KR'?><gpx xmlns='http://www.topografix.com/GPX/1/1'>" + track("A") +
           track("B") + "</gpx>",
       {Way::fast, WayReason::none}},
      {"the exact way asked for", three, {Way::exact, WayReason::exact_asked}, split::WayAsked::exact},
      {"a document type declaration", "<!DOCTYPE gpx>\n" + three.substr(three.find('\n') + 1),
       {Way::exact, WayReason::document_type_declaration}},
      {"a track inside another child of the root, read in one piece",
       gpx_start + track("A") + "<extensions>" + track("B") + "</extensions>" + track("C") + "</gpx>",
       {Way::exact, WayReason::nested_track}, split::WayAsked::chosen},
      {"the same in pieces of one child each: a cut falls inside the other child",
       gpx_start + track("A") + "<extensions>" + track("B") + "</extensions>" + track("C") + "</gpx>",
       {Way::exact, WayReason::piece_did_not_read}},
      {"metadata after the first track",
       gpx_start + track("A") + "<metadata><name>m</name></metadata>" + track("B") + "</gpx>",
       {Way::exact, WayReason::metadata_after_track}},
      {"the same, read in one piece", gpx_start + track("A") + "<metadata><name>m</name></metadata>" + track("B") +
                                          "</gpx>",
       {Way::exact, WayReason::metadata_after_track}, split::WayAsked::chosen},
      {"a track's start tag in a comment, where a piece is cut",
       gpx_start + track("A") + track("B") + "<!--\n" + track("C") + "-->" + track("D") + "</gpx>",
       {Way::exact, WayReason::piece_did_not_read}},
      {"a source that breaks", gpx_start + track("A") + track("B") + "<trk></oops></gpx>",
       {Way::exact, WayReason::piece_did_not_read}},
      {"a child of the root named trk in another namespace, tracks chosen",
       gpx_start + track("A") + "<x:trk/>" + track("B") + track("C") + "</gpx>",
       {Way::exact, WayReason::cut_misplaced}, split::WayAsked::smallest_pieces, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    split::SplitChoices choices;
    choices.chosen = c.chosen;
    const split::SplitFigures figures = split_both_ways(c.content, choices, c.asked);
    EXPECT_EQ(split::way_name(figures.way.way), std::string(split::way_name(c.expected.way)));
    EXPECT_EQ(split::reason_name(figures.way.reason), std::string(split::reason_name(c.expected.reason)));
    fs::remove_all(temp / "pieces");
    fs::remove_all(temp / "two_reads");
  }
  // A source that cannot be opened: the exact way's read says why.
  SplitRecorder recorder;
  xml::PrefixRegistry registry;
  const split::SplitFigures figures =
      split::split_source(temp / "missing.gpx", temp, registry, split::file_stem, recorder);
  EXPECT_EQ(figures.way, (split::WayChoice{Way::exact, WayReason::source_not_open}));
  EXPECT_TRUE(recorder.read_error);
}

TEST_F(ReadInPiecesTest, ASourceBrokenInALaterPieceIsReportedAsTwoReadsReportItAndLeavesNoFile) {
  const std::string broken = gpx_start + track("A") + track("B") + track("C") + "<trk><name>D</oops></trk></gpx>";
  split_both_ways(broken);
  EXPECT_TRUE(fs::is_empty(temp / "pieces"));
}

TEST_F(ReadInPiecesTest, AStopWhileTracksAreCopiedAgainKeepsTheFilesOfTheTracksReadBeforeIt) {
  // A waypoint after the tracks declares their namespace anew: every track is copied again,
  // each alone. The stop comes once two of them have been read again.
  std::string tracks;
  for (int i = 0; i < 5; ++i) tracks += track("T" + std::to_string(i), "<x:hr>1</x:hr>");
  const fs::path source = temp / "source.gpx", out = temp / "out", exact = temp / "exact";
  write_file(source, gpx_start + tracks + "<wpt lat='1' lon='2' xmlns:y='urn:x'/></gpx>");
  fs::create_directories(out);
  fs::create_directories(exact);
  struct Listener final : QuietListener {
    void track_done(const split::TrackResult& result) override { done.push_back(result.filename); }
    void track_read(std::size_t) override { ++read; }
    bool stop_requested() const override { return read >= 2; }
    std::atomic<int> read{0};
    std::vector<std::string> done;
  } listener;
  xml::PrefixRegistry registry;
  EXPECT_THROW(split::split_source(source, out, registry, split::file_stem, listener), split::Stopped);
  EXPECT_EQ(listener.read, 2);
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"T0.gpx", "T1.gpx"}));
  EXPECT_EQ(listener.done, files_in(out));
  SplitRecorder recorder;
  xml::PrefixRegistry exact_registry;
  split::split_source(source, exact, exact_registry, split::file_stem, recorder, {}, split::WayAsked::exact);
  for (const std::string& file : files_in(out)) EXPECT_EQ(read_file(out / file), read_file(exact / file)) << file;
}

TEST_F(ReadInPiecesTest, AStopDuringTheReadLeavesNoFile) {
  std::string tracks;
  for (int i = 0; i < 200; ++i) tracks += track("T" + std::to_string(i), std::string(2000, ' '));
  const fs::path source = temp / "source.gpx", out = temp / "out";
  write_file(source, gpx_start + tracks + "</gpx>");
  fs::create_directories(out);
  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { counted = true; }
    bool stop_requested() const override { return ++buffers > 3; }  // some tracks are written by then
    mutable std::atomic<int> buffers{0};
    bool counted = false;
  } listener;
  xml::PrefixRegistry registry;
  EXPECT_THROW(split::split_source(source, out, registry, split::file_stem, listener, {},
                                   split::WayAsked::smallest_pieces),
               split::Stopped);
  EXPECT_FALSE(listener.counted);
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(ReadInPiecesTest, MemoryThatRunsOutDuringTheReadLeavesTheSplitToTwoReadsOnOneThread) {
  std::string tracks;
  for (int i = 0; i < 40; ++i) tracks += track("T" + std::to_string(i), std::string(20000, ' '));
  const fs::path source = temp / "source.gpx", out = temp / "out";
  write_file(source, gpx_start + tracks + "</gpx>\n");
  fs::create_directories(out);
  // Memory runs out at the fourth buffer of the read in pieces, on whichever thread reads it.
  struct Listener final : QuietListener {
    void tracks_counted(std::size_t, std::size_t) override { counted = true; }
    void track_done(const split::TrackResult& result) override { saved += !result.error; }
    bool stop_requested() const override {
      if (!counted && ++buffers == 4) throw std::bad_alloc();
      if (counted) {
        std::lock_guard<std::mutex> lock(mutex);
        copying_threads.insert(std::this_thread::get_id());
      }
      return false;
    }
    std::atomic<bool> counted{false};
    mutable std::atomic<int> buffers{0};
    mutable std::mutex mutex;
    mutable std::set<std::thread::id> copying_threads;
    int saved = 0;
  } listener;
  xml::PrefixRegistry registry;
  const split::SplitFigures figures =
      split::split_source(source, out, registry, split::file_stem, listener, {}, split::WayAsked::smallest_pieces);
  EXPECT_EQ(listener.saved, 40);
  EXPECT_EQ(figures.way, (split::WayChoice{split::Way::exact, split::WayReason::memory}));
  EXPECT_EQ(figures.copied_exactly, 40u);  // none of the fast way's
  EXPECT_EQ(listener.copying_threads.size(), 1u);
  // The files of the exact way, and nothing else.
  fs::create_directories(temp / "two_reads");
  SplitRecorder recorder;
  split::split_source(source, temp / "two_reads", registry, split::file_stem, recorder, {}, split::WayAsked::exact);
  const std::vector<std::string> files = files_in(out);
  EXPECT_EQ(files, files_in(temp / "two_reads"));
  for (const std::string& file : files) {
    EXPECT_EQ(read_file(out / fs::u8path(file)), read_file(temp / "two_reads" / fs::u8path(file))) << file;
  }
}

// The room for a source's tracks, filled one track at a time as a read finds them: few
// tracks copied as the vector grows, and little room to spare at the end where the tracks
// are alike; where no guess can be made, or the guess falls short (the source grew while it
// was read), the vector still grows by a share of itself, never by one track at a time.
TEST(TrackRoom, TracksFoundOneByOneAreCopiedLittleAndLeaveLittleRoom) {
  struct Case {
    const char* source;
    std::uint64_t source_bytes;  // with tracks of 60 bytes
    double most_copied, most_room;  // for each track
  };
  const std::size_t count = 100000;
  for (const Case c : {Case{"of alike tracks", 60 * count, 1, 1.125}, Case{"of unknown size", 0, 2, 2},
                       Case{"that grew to twice its size", 30 * count, 20, 2}}) {
    SCOPED_TRACE(c.source);
    std::vector<int> tracks;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t room = tracks.capacity();
      split::make_room(tracks, 1, 60 * i, c.source_bytes);
      if (tracks.capacity() != room) copied += tracks.size();
      tracks.push_back(0);
    }
    EXPECT_LE(static_cast<double>(copied), c.most_copied * count);
    EXPECT_LE(static_cast<double>(tracks.capacity()), c.most_room * count);
  }
}
