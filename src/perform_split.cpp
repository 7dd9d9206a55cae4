// The split run as the window shows it: split::split_source works on a thread of its own,
// and every step it reports becomes an action for the main thread: a log line, the
// progress, and at the end the message box of the way the run ended.
#include "QuillmereApp.h"
#include "platform.h"
#include "split/split_source.h"

namespace {

std::string counts(std::size_t ok, std::size_t total) {
  return "(성공: " + std::to_string(ok) + " / 전체: " + std::to_string(total) + ")";
}

// What the source's character encoding has to do with a read failure; empty where nothing.
std::string encoding_sentence(const xml::ReadError& error) {
  switch (error.cause()) {
    case xml::ReadError::Cause::unknown_encoding:
      return "지원하지 않는 문자 인코딩입니다: " + error.encoding();
    case xml::ReadError::Cause::not_utf8:
      return "파일이 UTF-8이 아닌 다른 문자 인코딩(예: EUC-KR)으로 저장되었을 수 있습니다.";
    case xml::ReadError::Cause::other:
      break;
  }
  return {};
}

}  // namespace

void QuillmereApp::perform_split(const std::string& file_path, const std::string& output_dir) {
  // Runs on the split's thread: it touches nothing of the window, only posts.
  class Report final : public split::SplitListener {
   public:
    Report(QuillmereApp& app, BackgroundRun& run) : app_(app), run_(run) {}

    void log(std::string text, const char* tag = "info") {
      run_.post([&app = app_, text = std::move(text), tag] { app.log(text, tag); });
    }
    // `bar` is the bar's final value, or empty to leave it where the run stopped.
    void end(const char* icon, const char* title, std::string text, std::string progress, std::string bar) {
      run_.post([&app = app_, ending = Ending{icon, title, std::move(text), std::move(progress), std::move(bar)}] {
        app.ending_ = ending;
      });
    }

    void namespace_warning(const std::string& reason) override { log("네임스페이스 파싱 경고: " + reason, "warning"); }
    void read_failed(const xml::ReadError& error) override {
      const std::string sentence = encoding_sentence(error);
      log("XML 파싱 실패: " + std::string(error.what()) + (sentence.empty() ? "" : " — " + sentence), "error");
      end("error", "오류",
          "GPX 파일을 읽을 수 없습니다.\n" + std::string(error.what()) + (sentence.empty() ? "" : "\n" + sentence),
          "읽을 수 없음", "0");
    }
    void tracks_counted(std::size_t count) override {
      total = count;
      if (count == 0) {
        log("파일 내에서 트랙(<trk>)을 찾을 수 없습니다.", "error");
        end("warning", "경고", "해당 GPX 파일에 트랙 정보가 없습니다.", "트랙 없음", "100");
      } else if (count == 1) {
        log("해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다.", "warning");
        end("info", "알림", "해당 파일은 단일 트랙 파일입니다.", "트랙 1개", "100");
      } else {
        log("총 " + std::to_string(count) + "개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.\n");
        copying = true;
      }
    }
    void track_done(const split::TrackResult& result) override {
      if (result.error) {
        log(" 실패: " + result.filename + " 저장 실패 (" + *result.error + ")", "error");
      } else {
        log(" 성공: " + result.filename + " 저장됨", "success");
        ++success_count;
        run_.post([&app = app_] { ++app.files_written_; });
      }
    }
    void progress(const split::Progress& progress) override {
      run_.post([&app = app_, progress] { app.progress_ = progress; });
    }
    void between_chunks() override {
      if (between_chunks_of_run) between_chunks_of_run(run_, copying);
    }
    bool stop_requested() const override { return run_.stop_requested(); }

    // The summary of a run that copied its tracks: a failure is not reported as success.
    void summarise() {
      const std::string summary = counts(success_count, total);
      const std::string progress = "완료 " + summary;
      if (success_count == total) {
        log("\n작업 완료! " + summary, "success");
        end("info", "완료", "트랙 분리가 완료되었습니다!\n" + summary, progress, "100");
      } else if (success_count > 0) {
        log("\n작업 완료! " + summary, "warning");
        end("warning", "완료", "트랙 분리가 끝났지만 일부 트랙을 저장하지 못했습니다.\n" + summary, progress, "100");
      } else {
        log("\n작업 완료! " + summary, "error");
        end("error", "오류", "트랙을 하나도 저장하지 못했습니다.\n" + summary, progress, "100");
      }
    }
    // A stop during the check has no tracks to count yet: it says so, not "전체: 0".
    void stopped() {
      log("사용자가 작업을 중지했습니다.", "warning");
      if (copying) {
        end("warning", "중지됨", "작업을 중지했습니다.\n" + counts(success_count, total),
            "중지됨 " + counts(success_count, total), "");
      } else {
        end("warning", "중지됨", "파일을 확인하는 중에 작업을 중지했습니다.\n저장한 파일은 없습니다.", "확인 중 중지됨", "");
      }
    }
    void failed(const std::string& error) {
      log("작업 도중 치명적인 오류가 발생했습니다: " + error, "error");
      end("error", "오류", "트랙 분리 실패: " + error, "실패", "");
    }

    bool copying = false;
    std::function<void(const BackgroundRun&, bool)> between_chunks_of_run;  // the app's, as the run began

   private:
    QuillmereApp& app_;
    BackgroundRun& run_;
    std::size_t total = 0, success_count = 0;
  };

  if (run_) return;  // one run at a time: runs share the prefix registry
  if (!session_end_) session_end_ = std::make_unique<platform::SessionEnd>(tcl_.call({"wm", "frame", root}));
  const std::filesystem::path source = platform::path_from_utf8(file_path);
  const std::filesystem::path folder = platform::path_from_utf8(output_dir);
  run_ = std::make_unique<BackgroundRun>([this, source, folder, hook = between_chunks_of_run](BackgroundRun& run) {
    Report report(*this, run);
    report.between_chunks_of_run = hook;
    try {
      split::split_source(source, folder, xml::prefix_registry(), platform::native_line_break, sanitize_filename,
                          report);
      if (report.copying) report.summarise();
    } catch (const split::Stopped&) {
      report.stopped();
    } catch (const std::exception& e) {
      report.failed(e.what());
    } catch (...) {
      report.failed("unknown failure");
    }
  });
  run_timer_ = tcl_.call({"after", "20", "::quillmere::take_run_events"});
}
