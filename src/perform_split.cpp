// The split run. The source is read twice as a stream: a survey that checks the whole
// document and learns its tracks before anything is written, then a copy that writes
// every track straight into its file. Neither holds more than the root and metadata.
#include <optional>

#include "QuillmereApp.h"
#include "platform.h"
#include "split/output_files.h"
#include "split/source_survey.h"
#include "split/track_copier.h"
#include "xml/prefix_registry.h"
#include "xml/reader.h"

void QuillmereApp::perform_split(const std::string& file_path, const std::string& output_dir) {
  const std::filesystem::path source_path = platform::path_from_utf8(file_path);
  xml::PrefixRegistry& registry = xml::prefix_registry();

  // Namespace declarations are recorded in document order until the first one that
  // cannot be; the survey itself goes on.
  std::optional<std::string> namespace_warning;
  split::SourceSurvey survey([&](std::string_view prefix, std::string_view uri) {
    if (!namespace_warning && !registry.register_binding(prefix, uri)) {
      namespace_warning = "prefix '" + std::string(prefix) + "' has the form ns + digits, kept for generated prefixes";
    }
  });
  std::optional<std::string> read_error;
  try {
    xml::read_file(source_path, survey, [this] { keep_window_painted(); });
  } catch (const xml::ReadError& e) {
    read_error = e.what();
  }
  if (read_error && !namespace_warning) namespace_warning = read_error;
  if (namespace_warning) log("네임스페이스 파싱 경고: " + *namespace_warning, "warning");
  if (read_error) {
    log("XML 파싱 실패: " + *read_error, "error");
    show_error("GPX 파일을 읽을 수 없습니다.\n" + *read_error);
    return;
  }

  const split::SourceSummary& source = survey.summary;
  const std::size_t total = source.tracks.size();
  if (total == 0) {
    log("파일 내에서 트랙(<trk>)을 찾을 수 없습니다.", "error");
    show_message("warning", "경고", "해당 GPX 파일에 트랙 정보가 없습니다.");
    return;
  }
  if (total == 1) {
    log("해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다.", "warning");
    show_message("info", "알림", "해당 파일은 단일 트랙 파일입니다.");
    return;
  }
  log("총 " + std::to_string(total) + "개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.\n");

  std::vector<std::string> stems;
  stems.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::optional<std::string>& name = source.tracks[i].name;
    stems.push_back(sanitize_filename(name ? *name : "track_" + std::to_string(i + 1)));
  }

  std::size_t success_count = 0;
  split::OutputNamer namer(platform::path_from_utf8(output_dir));
  split::TrackCopier copier(source, std::move(stems), namer, registry, platform::native_line_break,
                            [&](std::size_t, const split::TrackResult& result) {
                              if (result.error) {
                                log(" 실패: " + result.filename + " 저장 실패 (" + *result.error + ")", "error");
                              } else {
                                log(" 성공: " + result.filename + " 저장됨", "success");
                                ++success_count;
                              }
                            });
  xml::read_file(source_path, copier, [this] { keep_window_painted(); });

  const std::string counts = "(성공: " + std::to_string(success_count) + " / 전체: " + std::to_string(total) + ")";
  log("\n작업 완료! " + counts, "success");
  show_message("info", "완료", "트랙 분리가 완료되었습니다!\n" + counts);
}
