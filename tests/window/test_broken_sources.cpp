// A source that the list finds it cannot split says why in the list, before any run: where
// the file breaks and what broke, or that it has too few tracks; the split button waits for
// another source. Whole tracks before a break are listed and saved from the list at once.
#include "app_fixture.h"
#include "gpx_sources.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

class BrokenSourceTest : public AppTest {
 protected:
  void wait_for_list(const std::string& typed) {
    while (!app->track_list.lists(typed)) tcl->handle_one_event();
  }
  std::string reason() { return tcl->call({app->track_list.reason_label, "cget", "-text"}); }
  bool enabled(const std::string& button) { return tcl->call({button, "instate", "disabled"}) == "0"; }
};

// gpx() writes its declaration on a line of its own: the body starts on line 2.
std::string without_root_end(const std::string& document) { return document.substr(0, document.size() - 6); }

}  // namespace

TEST_F(BrokenSourceTest, TheListSaysWhyItCannotSplitASourceAndTheSplitWaits) {
  struct Case {
    const char* label;
    std::string content, reason, rows;
  };
  const Case cases[] = {
      {"cut short", without_root_end(gpx("<trk><name>A</name></trk>\n<trk><name>B")),
       "트랙 목록을 읽을 수 없습니다: 파일이 중간에 끝납니다: 3번째 줄 13번째 글자 (no element found)", ""},
      {"mismatched tag", gpx("<trk>\n<name>A</trk>"),
       "트랙 목록을 읽을 수 없습니다: 여는 태그와 닫는 태그가 맞지 않습니다: 3번째 줄 10번째 글자 (mismatched tag)", ""},
      {"unknown prefix", gpx("<trk>\n  <x:name>A</x:name></trk>"),
       "트랙 목록을 읽을 수 없습니다: 선언되지 않은 네임스페이스 접두사가 있습니다: 3번째 줄 3번째 글자 (unbound prefix)",
       ""},
      {"not XML", "Garmin export failed\n",
       "트랙 목록을 읽을 수 없습니다: XML 문서가 아니거나 형식이 맞지 않습니다: 1번째 줄 1번째 글자 (syntax error)", ""},
      {"one track", gpx(track("A")), "트랙이 1개뿐이어서 분리할 필요가 없습니다.", "1"},
  };
  const std::string good = (temp / "good.gpx").u8string();
  write_file(good, gpx(track("A") + track("B")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string source = (temp / (std::string(c.label) + ".gpx")).u8string();
    write_file(source, c.content);
    app->drop({source});
    wait_for_list(source);
    EXPECT_EQ(reason(), c.reason);
    EXPECT_TRUE(shown(app->track_list.reason_label));
    EXPECT_EQ(rows_in_view(), c.rows);
    EXPECT_FALSE(enabled(app->split_btn));
    EXPECT_FALSE(shown(app->track_list.salvage_btn));
    // A good source after it: no reason, and the split is there to press.
    app->drop({good});
    wait_for_list(good);
    EXPECT_FALSE(shown(app->track_list.reason_label));
    EXPECT_TRUE(enabled(app->split_btn));
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(BrokenSourceTest, TheWholeTracksBeforeABreakAreListedAndSavedFromTheList) {
  const fs::path source = temp / "cut.gpx", out = temp / "out";
  write_file(source, without_root_end(gpx("<trk><name>A</name></trk>\n<trk><name>B</name></trk>\n"
                                          "<trk><name>C</name></trk>\n<trk><name>D</nam")));
  answer_dialog("tk_getOpenFile", source.u8string());
  tcl->call({app->browse_file_btn, "invoke"});
  wait_for_list(source.u8string());
  while (rows_in_view() != "1 2 3") tcl->handle_one_event();
  EXPECT_EQ(reason(),
            "트랙 목록을 읽을 수 없습니다: 파일이 중간에 끝납니다: 5번째 줄 13번째 글자 (unclosed token)\n"
            "그 앞의 온전한 트랙 3개는 저장할 수 있습니다.");
  EXPECT_FALSE(enabled(app->split_btn));
  EXPECT_TRUE(shown(app->track_list.salvage_btn));
  EXPECT_EQ(tcl->call({app->track_list.salvage_btn, "cget", "-text"}), "온전한 트랙 저장");
  // Nothing chosen, nothing to save.
  tcl->call({app->track_list.none_btn, "invoke"});
  EXPECT_FALSE(enabled(app->track_list.salvage_btn));
  tcl->call({app->track_list.all_btn, "invoke"});
  ASSERT_TRUE(enabled(app->track_list.salvage_btn));

  tcl->set_var(app->output_dir_var, out.u8string());
  tcl->call({app->track_list.salvage_btn, "invoke"});
  EXPECT_FALSE(enabled(app->track_list.salvage_btn));  // while the run works
  wait_for_run();
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"A.gpx", "B.gpx", "C.gpx"}));
  ASSERT_EQ(boxes().size(), 1u);  // no question first: the offer was the question
  EXPECT_EQ(boxes()[0].title, "완료");
  EXPECT_NE(std::find(log_texts().begin(), log_texts().end(),
                      "파일이 5번째 줄 13번째 글자에서 손상되어, 그 앞의 온전한 트랙 3개만 분리합니다."),
            log_texts().end());
  // The list still offers them, the split still waits.
  EXPECT_TRUE(enabled(app->track_list.salvage_btn));
  EXPECT_FALSE(enabled(app->split_btn));
}
