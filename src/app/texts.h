// Every text the program shows a person, in one place: the window, its log lines and its
// message boxes. Tk's own dialogs speak through the catalogue beside this (tk_dialogs_ko.msg).
// A text that takes values is a function of them.
#pragma once

#include <cstddef>
#include <string>

namespace texts {

// The window. A button's text ends its words with the letter that Alt presses it with, in
// brackets, as Windows writes it where the text has no Latin letter of its own.
inline constexpr const char* window_title = "Quillmere (퀼미어)";
inline constexpr const char* heading = "Quillmere";
inline constexpr const char* description =
    "여러 개의 트랙이 하나로 묶인 GPX 파일에서 각 트랙을 분리하여 개별 파일로 저장합니다.";
inline constexpr const char* source_label = "원본 GPX 파일:";
inline constexpr const char* browse_file = "파일 선택(F)...";
inline constexpr const char* folder_label = "저장할 폴더:";
inline constexpr const char* browse_folder = "폴더 선택(D)...";
inline constexpr const char* log_frame = " 진행 상황 ";
inline constexpr const char* open_folder = "폴더 열기(O)";
inline constexpr const char* split = "트랙 분리 실행(S)";
inline constexpr const char* stop = "중지(S)";
inline constexpr const char* close = "닫기(C)";
// Several sources: each into a folder of its own under the destination, unless this is on.
inline constexpr const char* one_folder = "한 폴더에 모두 저장(M)";

// The list of the source's tracks.
inline constexpr const char* track_list_frame = " 트랙 목록 ";
inline constexpr const char* track_position = "번호";
inline constexpr const char* track_name = "이름";
inline constexpr const char* track_file = "파일 이름";
inline constexpr const char* track_start = "시작 시각";
inline constexpr const char* track_points = "포인트";
inline constexpr const char* track_length = "거리 (km)";
inline constexpr const char* choose_all = "모두 선택(A)";
inline constexpr const char* choose_none = "모두 해제(U)";
// Keeps the rows whose name or start holds what is typed.
inline constexpr const char* find_tracks = "찾기:";
inline std::string listing(int percent) { return "트랙 목록을 읽는 중 " + std::to_string(percent) + "%"; }
inline std::string listed(std::size_t chosen, std::size_t total) {
  return "선택한 트랙: " + std::to_string(chosen) + " / " + std::to_string(total);
}
// Why the list has nothing to split: the source's read failure as read_failed_line words
// it, or too few tracks.
inline std::string not_listed(const std::string& reason) { return "트랙 목록을 읽을 수 없습니다: " + reason; }
inline constexpr const char* no_track_listed = "트랙이 없어 분리할 수 없습니다.";
inline constexpr const char* one_track_listed = "트랙이 1개뿐이어서 분리할 필요가 없습니다.";
// A source broken after whole tracks, which are listed and can be saved at once.
inline std::string salvage_offer(const std::string& reason, std::size_t tracks) {
  return not_listed(reason) + "\n그 앞의 온전한 트랙 " + std::to_string(tracks) + "개는 저장할 수 있습니다.";
}
inline constexpr const char* save_whole_tracks = "온전한 트랙 저장";
// The label of the picture's scale bar, whose length is a whole number of metres.
inline std::string scale_distance(double metres) {
  const long long whole = static_cast<long long>(metres);
  return whole >= 1000 && whole % 1000 == 0 ? std::to_string(whole / 1000) + " km" : std::to_string(whole) + " m";
}

// The choosers and what they log.
inline constexpr const char* file_chooser_title = "GPX 파일 선택";
inline constexpr const char* folder_chooser_title = "저장할 폴더 선택";
inline std::string file_chosen(const std::string& path) { return "선택된 파일: " + path; }
inline std::string folder_chosen(const std::string& path) { return "저장 폴더 변경됨: " + path; }

// Message box titles.
inline constexpr const char* error_title = "오류";
inline constexpr const char* warning_title = "경고";
inline constexpr const char* notice_title = "알림";
inline constexpr const char* done_title = "완료";
inline constexpr const char* stopped_title = "중지됨";

// The paths of a run, checked before it begins.
inline constexpr const char* no_source = "분리할 원본 GPX 파일을 선택해주세요.";
// The path stands on a line of its own, so a long one does not break up the sentence before it.
inline std::string source_missing(const std::string& path) { return "선택한 파일이 존재하지 않습니다:\n" + path; }
inline constexpr const char* no_folder = "저장할 폴더를 지정해주세요.";
inline std::string folder_not_made(const std::string& error) { return "저장 폴더를 생성할 수 없습니다:\n" + error; }

// The log of a run.
inline constexpr const char* run_begins = "작업을 시작합니다...";
inline std::string source_line(const std::string& path) { return "대상 파일: " + path; }
inline std::string folder_line(const std::string& path) { return "저장 폴더: " + path + "\n"; }
inline std::string namespace_warning(const std::string& reason) { return "네임스페이스 파싱 경고: " + reason; }
inline std::string prefix_not_recorded(const std::string& prefix) {
  return "접두사 '" + prefix + "'은(는) 자동으로 만드는 접두사의 형식(ns + 숫자)이어서 기록하지 않았습니다";
}
inline std::string break_position(unsigned long long line, unsigned long long column) {
  return std::to_string(line) + "번째 줄 " + std::to_string(column) + "번째 글자";
}
// What broke in a document, in plain words.
inline constexpr const char* ends_early = "파일이 중간에 끝납니다";
inline constexpr const char* tag_mismatch = "여는 태그와 닫는 태그가 맞지 않습니다";
inline constexpr const char* unknown_prefix = "선언되지 않은 네임스페이스 접두사가 있습니다";
inline constexpr const char* bad_character = "XML에 쓸 수 없는 문자가 있습니다";
inline constexpr const char* duplicate_attribute = "한 태그에 같은 속성이 두 번 있습니다";
inline constexpr const char* undefined_entity = "정의되지 않은 엔티티를 참조합니다";
inline constexpr const char* after_end = "문서가 끝난 뒤에 내용이 더 있습니다";
inline constexpr const char* unreadable_encoding = "문자 인코딩을 읽을 수 없습니다";
inline constexpr const char* malformed = "XML 문서가 아니거나 형식이 맞지 않습니다";
// Where a document breaks and what broke there, with the reader's own message.
inline std::string broken_at(const char* what_broke, const std::string& error, unsigned long long line,
                             unsigned long long column) {
  return std::string(what_broke) + ": " + break_position(line, column) + " (" + error + ")";
}
inline constexpr const char* still_being_written =
    "파일을 읽는 동안 파일이 바뀌었습니다. 아직 복사하거나 저장하는 중일 수 있습니다.";
// A read failure: the reader's or the platform's description, and what the encoding has to
// do with it where it has something (`sentence`, else empty).
inline std::string read_failed_line(const std::string& error, const std::string& sentence) {
  return "XML 파싱 실패: " + error + (sentence.empty() ? "" : " — " + sentence);
}
inline std::string read_failed_box(const std::string& error, const std::string& sentence) {
  return "GPX 파일을 읽을 수 없습니다.\n" + error + (sentence.empty() ? "" : "\n" + sentence);
}
inline constexpr const char* not_regular_file = "일반 파일이 아닙니다";
inline std::string unknown_encoding(const std::string& name) { return "지원하지 않는 문자 인코딩입니다: " + name; }
inline constexpr const char* maybe_not_utf8 =
    "파일이 UTF-8이 아닌 다른 문자 인코딩(예: EUC-KR)으로 저장되었을 수 있습니다.";
inline constexpr const char* no_track_line = "파일 내에서 트랙(<trk>)을 찾을 수 없습니다.";
inline constexpr const char* no_track_box = "해당 GPX 파일에 트랙 정보가 없습니다.";
inline constexpr const char* one_track_line = "해당 파일에는 이미 1개의 트랙만 존재하여 분리할 필요가 없습니다.";
inline constexpr const char* one_track_box = "해당 파일은 단일 트랙 파일입니다.";
inline std::string tracks_found(std::size_t count) {
  return "총 " + std::to_string(count) + "개의 트랙이 발견되었습니다. 분리 작업을 진행합니다.\n";
}
inline std::string file_saved(const std::string& file) { return " 성공: " + file + " 저장됨"; }
inline std::string file_failed(const std::string& file, const std::string& error) {
  return " 실패: " + file + " 저장 실패 (" + error + ")";
}
inline std::string counts(std::size_t ok, std::size_t total) {
  return "(성공: " + std::to_string(ok) + " / 전체: " + std::to_string(total) + ")";
}
inline std::string run_done_line(std::size_t ok, std::size_t total) { return "\n작업 완료! " + counts(ok, total); }
inline std::string all_saved_box(std::size_t ok, std::size_t total) {
  return "트랙 분리가 완료되었습니다!\n" + counts(ok, total);
}
inline std::string some_saved_box(std::size_t ok, std::size_t total) {
  return "트랙 분리가 끝났지만 일부 트랙을 저장하지 못했습니다.\n" + counts(ok, total);
}
inline std::string none_saved_box(std::size_t ok, std::size_t total) {
  return "트랙을 하나도 저장하지 못했습니다.\n" + counts(ok, total);
}
inline constexpr const char* stopped_line = "사용자가 작업을 중지했습니다.";
inline std::string stopped_box(std::size_t ok, std::size_t total) { return "작업을 중지했습니다.\n" + counts(ok, total); }
inline constexpr const char* stopped_while_checking_box = "파일을 확인하는 중에 작업을 중지했습니다.\n저장한 파일은 없습니다.";
inline std::string not_waited_for_box(std::size_t written) {
  return "원본 파일이나 폴더가 응답하지 않아 기다리지 않고 작업을 중지했습니다.\n(저장한 파일: " +
         std::to_string(written) + "개)";
}
inline constexpr const char* source_changed = "원본 파일이 작업 중에 변경되었습니다";
inline std::string files_removed_for_change(std::size_t count) {
  return "원본 파일이 바뀌어, 저장했던 파일 " + std::to_string(count) + "개를 지웠습니다.";
}
// A source that is no longer the file its tracks were listed from.
inline constexpr const char* changed_since_listed_line = "원본 파일이 트랙 목록을 읽은 뒤에 바뀌어 분리하지 않았습니다.";
inline constexpr const char* changed_since_listed_box =
    "원본 파일이 트랙 목록을 읽은 뒤에 바뀌어 분리하지 않았습니다.\n바뀐 파일의 트랙 목록을 다시 읽습니다. 목록을 확인한 뒤 "
    "다시 실행해주세요.";

// A source that breaks after whole tracks.
inline std::string salvage_question(const std::string& where, std::size_t tracks, const std::string& error) {
  return "GPX 파일이 " + where + "에서 손상되었습니다.\n그 앞의 온전한 트랙 " + std::to_string(tracks) +
         "개를 저장할까요?\n" + error;
}
inline std::string salvaging_line(const std::string& where, std::size_t tracks) {
  return "파일이 " + where + "에서 손상되어, 그 앞의 온전한 트랙 " + std::to_string(tracks) + "개만 분리합니다.";
}
inline std::string fatal_line(const std::string& error) { return "작업 도중 치명적인 오류가 발생했습니다: " + error; }
inline std::string fatal_box(const std::string& error) { return "트랙 분리 실패: " + error; }
inline constexpr const char* unknown_failure = "알 수 없는 오류";

// The progress row: while a run works, and how it ended.
inline std::string checking(int percent) { return "확인 중 " + std::to_string(percent) + "%"; }
inline std::string saving(int percent, std::size_t done, std::size_t total) {
  return "저장 중 " + std::to_string(percent) + "% (" + std::to_string(done) + " / " + std::to_string(total) + ")";
}
// The longest of an ordinary run, for which the row keeps room.
inline const std::string saving_room = saving(100, 10000, 10000);
inline constexpr const char* unreadable = "읽을 수 없음";
inline constexpr const char* no_track = "트랙 없음";
inline constexpr const char* one_track = "트랙 1개";
inline std::string finished(std::size_t ok, std::size_t total) { return "완료 " + counts(ok, total); }
inline std::string stopped(std::size_t ok, std::size_t total) { return "중지됨 " + counts(ok, total); }
inline constexpr const char* stopped_while_checking = "확인 중 중지됨";
inline constexpr const char* stopped_without_waiting = "중지됨";
inline constexpr const char* failed = "실패";
inline constexpr const char* not_split = "분리하지 않음";

// The end of a press that split several sources, one after another: the counts over all,
// and each source that did not have all its chosen tracks written, with how it ended.
inline std::string sources_done_box(std::size_t sources, std::size_t ok, std::size_t total) {
  return "원본 파일 " + std::to_string(sources) + "개의 트랙 분리가 완료되었습니다!\n" + counts(ok, total);
}
inline std::string sources_some_done_box(std::size_t done, std::size_t sources, std::size_t ok, std::size_t total) {
  return "원본 파일 " + std::to_string(sources) + "개 중 " + std::to_string(done) + "개를 모두 분리했습니다.\n" +
         counts(ok, total) + "\n\n다 분리하지 못한 파일:";
}
inline std::string source_ended(const std::string& file, const std::string& how) { return "• " + file + ": " + how; }
// The progress row while the `position`-th of `sources` is split.
inline std::string source_progress(std::size_t position, std::size_t sources, const std::string& progress) {
  return "원본 " + std::to_string(position) + "/" + std::to_string(sources) + " · " + progress;
}
inline std::string salvaged_only(std::size_t ok) { return "손상 전의 온전한 트랙 " + std::to_string(ok) + "개만 저장"; }
inline std::string sources_left(std::size_t count) {
  return "중지하여 분리하지 않은 원본 파일: " + std::to_string(count) + "개";
}

// How each track is cut into files, and what the files are named.
inline constexpr const char* pieces_label = "나누기:";
inline constexpr const char* pieces_per_track = "트랙마다";
inline constexpr const char* pieces_per_segment = "구간마다";
inline constexpr const char* pieces_per_day = "날짜마다";
inline constexpr const char* pieces_at_pause = "쉬는 시간마다";
// The choices' box is as wide as the widest, in characters.
inline constexpr int widest_pieces_choice = 8;
inline constexpr const char* pause_minutes_unit = "분";
inline constexpr const char* bad_pause_minutes = "쉬는 시간은 1 이상의 분으로 입력해주세요.";
inline constexpr const char* cut_changed_line =
    "나누는 방법이 바뀌어 트랙 목록을 다시 읽습니다. 목록을 확인한 뒤 다시 실행해주세요.";
inline constexpr const char* name_pattern_label = "파일 이름(N):";
inline constexpr const char* name_fields = "필드 넣기";
// The fields a pattern of names offers, each with what it stands for.
struct NameField {
  const char* field;
  const char* meaning;
};
inline constexpr NameField name_fields_offered[] = {
    {"{name}", "트랙 이름"},   {"{date}", "시작 날짜"}, {"{time}", "시작 시각"},      {"{type}", "종류"},
    {"{n}", "트랙 번호"},      {"{piece}", "조각 번호"}, {"{source}", "원본 파일 이름"},
};

// The command line. Its usage names the program as it was called (`program`); only the
// window program opens a window without arguments (`opens_window`).
inline std::string usage(const std::string& program, bool opens_window) {
  return "사용법: " + program + " split 원본.gpx… 저장폴더 [--tracks 목록] [--pieces 방식] [--names 패턴 | --date-names]\n"
         "                [--salvage] [--quiet]\n"
         "        " + program + " list 원본.gpx… [--pieces 방식] [--names 패턴] [--json]\n"
         "        " + program + " --help | --version\n"
         "  원본.gpx…       원본이 여럿이면 차례로 분리하여, 저장폴더 안에 원본마다 그 이름의 폴더에 저장합니다.\n"
         "  --tracks 목록   저장할 트랙의 번호 (1부터, 문서 순서, 원본이 하나일 때만). 예: 1,3,5-7\n"
         "  --pieces 방식   트랙을 나누어 조각마다 파일 하나로 저장합니다: segment (구간마다), day (날짜마다),\n"
         "                  pause=분 (포인트 사이가 그 분보다 길게 쉰 곳마다). 패턴에 {piece}가 없으면 파일 이름\n"
         "                  끝에 \" (조각 번호)\"가 붙습니다. list에서는 여러 조각인 트랙이 조각마다 \"번호.조각\" 행이 됩니다.\n"
         "  --names 패턴    파일 이름을 패턴으로 만듭니다. 기본값: {name}. 필드: {name} 보통의 이름,\n"
         "                  {date} 시작 날짜(YYYY-MM-DD), {time} 시작 시각(HHMM), {type} 트랙의 type,\n"
         "                  {n} 트랙 번호, {piece} 조각 번호, {source} 원본 파일 이름. 값이 없는 필드는\n"
         "                  비고, 이어진 공백은 하나로, 양 끝의 공백·-·_·마침표는 지우며, 남는 것이 없으면 track_N입니다.\n"
         "                  list에서는 트랙마다 그 패턴이 주는 파일 이름을 마지막 열(JSON에서는 file)에 출력합니다.\n"
         "  --date-names    파일 이름 앞에 트랙의 시작 날짜를 붙입니다(--names \"{date} {name}\"과 같습니다).\n"
         "  --salvage       손상된 파일에서 손상 전의 온전한 트랙을 저장합니다.\n"
         "  --quiet         오류 말고는 아무것도 출력하지 않습니다.\n"
         "  list            트랙마다 번호, 이름, 시작 시각, 포인트 수, 거리(km)를 탭으로 나누어 출력합니다.\n"
         "                  원본이 여럿이면 원본마다 그 경로를 먼저 출력합니다.\n"
         "  --json          트랙 목록을 JSON 배열로 출력합니다.\n"
         "                  원본이 여럿이면 원본마다 source와 tracks를 가진 객체의 배열입니다." +
         std::string(opens_window ? "\n인수 없이 실행하면 창이 열리고, 파일만 주면 그 파일들을 원본으로 창이 열립니다." : "");
}
inline std::string version_line(const std::string& version) { return std::string(window_title) + " " + version; }
inline std::string bad_argument(const std::string& argument) { return "알 수 없는 인수입니다: " + argument; }
inline std::string repeated_argument(const std::string& argument) {
  return "인수가 두 번 이상 주어졌습니다: " + argument;
}
// A source broken after whole tracks, split without --salvage.
inline std::string salvage_hint(std::size_t tracks) {
  return "--salvage를 붙이면 손상 전의 온전한 트랙 " + std::to_string(tracks) + "개를 저장합니다.";
}
// A source broken after whole tracks, whose whole tracks were listed.
inline std::string listed_whole_tracks(const std::string& where, std::size_t tracks) {
  return "파일이 " + where + "에서 손상되어, 그 앞의 온전한 트랙 " + std::to_string(tracks) + "개만 보였습니다.";
}
inline std::string bad_track_list(const std::string& list) { return "트랙 번호 목록이 올바르지 않습니다: " + list; }
inline std::string track_past_end(std::size_t position, std::size_t tracks) {
  return "트랙 번호 " + std::to_string(position) + "이(가) 트랙 수(" + std::to_string(tracks) + ")보다 큽니다.";
}

// The command line, several sources.
inline constexpr const char* tracks_of_several_sources = "--tracks는 원본이 하나일 때만 쓸 수 있습니다.";
inline std::string destination_is_a_source(const std::string& path) {
  return "저장 폴더가 원본 파일 중 하나입니다: " + path;
}

// The command line, names from a pattern.
inline constexpr const char* names_with_date_names = "--names와 --date-names는 함께 쓸 수 없습니다. "
                                                     "날짜를 붙이려면 패턴에 {date}를 넣으십시오.";
inline std::string unknown_name_field(const std::string& field) {
  return "--names 패턴에 없는 필드입니다: " + field +
         " (쓸 수 있는 필드: {name} {date} {time} {type} {n} {piece} {source})";
}

// Closing, the file manager, starting.
inline constexpr const char* close_during_run = "작업이 진행 중입니다. 중지하고 닫을까요?";
inline std::string no_file_manager(const std::string& folder) {
  return "파일 관리자로 폴더를 열 수 없습니다. 저장한 파일은 이 폴더에 있습니다:\n" + folder;
}
inline std::string cannot_start(const std::string& error) { return "퀼미어를 시작할 수 없습니다:\n" + error; }
inline std::string tk_not_started(const std::string& error) { return "Tcl/Tk를 시작하지 못했습니다: " + error; }

// The list of several sources: each source's heading row.
inline std::string source_tracks(std::size_t tracks) { return "트랙 " + std::to_string(tracks) + "개"; }
inline std::string source_whole_tracks(std::size_t tracks) { return "온전한 트랙 " + std::to_string(tracks) + "개"; }
inline std::string source_reason(const std::string& name, const std::string& reason) { return name + ": " + reason; }
inline constexpr const char* source_not_opened = "열 수 없음";
inline constexpr const char* source_not_opened_reason = "파일을 열 수 없습니다.";

// The command line, track pieces.
inline std::string bad_pieces(const std::string& value) {
  return "--pieces의 값이 올바르지 않습니다 (segment, day, pause=분 중 하나, 분은 1 이상): " + value;
}

}  // namespace texts
