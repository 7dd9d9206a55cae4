// The split run as the window shows it: every step of split::split_source becomes a log
// line, and each way the run can end, a message box.
#include "QuillmereApp.h"
#include "platform.h"
#include "split/split_source.h"

void QuillmereApp::perform_split(const std::string& file_path, const std::string& output_dir) {
  struct Report final : split::SplitListener {
    QuillmereApp& app;
    std::size_t total = 0, success_count = 0;
    bool finished_early = true;

    explicit Report(QuillmereApp& app) : app(app) {}
    void namespace_warning(const std::string& reason) override {
      app.log("네임스페이스 파싱 경고: " + reason, "warning");
    }
    void read_failed(const std::string& error) override {
      app.log("XML 파싱 실패: " + error, "error");
      app.show_error("GPX 파일을 읽을 수 없습니다.\n" + error);
    }
    void tracks_counted(std::size_t count) override {
      total = count;
      if (count == 0) {
        app.log("파일 내에서 트랙(<trk>)을 찾을 수 없습니다.", "error");
        app.show_message("warning", "경고", "해당 GPX 파일에 트랙 정보가 없습니다.");
      } else if (count == 1) {
        app.log("해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다.", "warning");
        app.show_message("info", "알림", "해당 파일은 단일 트랙 파일입니다.");
      } else {
        app.log("총 " + std::to_string(count) + "개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.\n");
        finished_early = false;
      }
    }
    void track_done(const split::TrackResult& result) override {
      if (result.error) {
        app.log(" 실패: " + result.filename + " 저장 실패 (" + *result.error + ")", "error");
      } else {
        app.log(" 성공: " + result.filename + " 저장됨", "success");
        ++success_count;
      }
    }
    void between_chunks() override { app.keep_window_painted(); }
  } report(*this);

  split::split_source(platform::path_from_utf8(file_path), platform::path_from_utf8(output_dir),
                      xml::prefix_registry(), platform::native_line_break, sanitize_filename, report);
  if (report.finished_early) return;

  const std::string counts =
      "(성공: " + std::to_string(report.success_count) + " / 전체: " + std::to_string(report.total) + ")";
  log("\n작업 완료! " + counts, "success");
  show_message("info", "완료", "트랙 분리가 완료되었습니다!\n" + counts);
}
