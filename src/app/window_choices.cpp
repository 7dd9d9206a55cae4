// The window's row of choices for the files of a run: how each track is cut into files,
// what the files are named, and whether several sources go into one folder. They are kept
// while the program runs.
#include <optional>
#include <string>
#include <vector>

#include "app/QuillmereApp.h"
#include "app/command_line.h"
#include "app/scaled_lengths.h"
#include "app/texts.h"

void QuillmereApp::build_choices() {
  TclInterp& t = tcl_;
  t.call({"ttk::frame", choices_frame});
  t.call({"grid", choices_frame, "-row", "6", "-column", "0", "-columnspan", "3", "-sticky", "ew", "-pady", scaled_padding(t, root, {0, 10})});
  const std::string pieces_label = choices_frame + ".pieces_label", unit = choices_frame + ".pause_unit",
                    pattern_label = choices_frame + ".name_pattern_label", menu = name_fields_btn + ".menu";
  t.call({"ttk::label", pieces_label, "-text", texts::pieces_label});
  const std::string ways = t.call({"list", texts::pieces_per_track, texts::pieces_per_segment, texts::pieces_per_day,
                                   texts::pieces_at_pause});
  t.call({"ttk::combobox", pieces_box, "-state", "readonly", "-values", ways, "-width",
          std::to_string(texts::widest_pieces_choice)});
  t.call({pieces_box, "current", "0"});
  t.set_var(pause_minutes_var, "30");
  t.call({"ttk::spinbox", pause_minutes_box, "-from", "1", "-to", "1440", "-increment", "1", "-width", "4",
          "-textvariable", pause_minutes_var});
  t.call({"ttk::label", unit, "-text", texts::pause_minutes_unit});
  // Alt with the label's letter goes to the pattern, as it went to the choice of dated names
  // that the pattern took over.
  t.call({"ttk::label", pattern_label});
  label_button(pattern_label, texts::name_pattern_label);
  t.call({"bind", root, "<Alt-Key-n>", "focus " + name_pattern_entry + "; break"});
  t.call({"bind", root, "<Alt-Key-N>", "focus " + name_pattern_entry + "; break"});
  t.set_var(name_pattern_var, split::usual_name_pattern);
  // The list shows the names as they are typed.
  t.call({"trace", "add", "variable", name_pattern_var, "write", "::quillmere::name_pattern_changed"});
  t.call({"ttk::entry", name_pattern_entry, "-textvariable", name_pattern_var, "-width", "12", "-font",
          "{Malgun Gothic} 9"});
  // As high as the entry beside it, not as a button: the row takes no more height than it must.
  t.call({style, "configure", "Field.TMenubutton", "-padding", std::to_string(scaled(t, root, 4)) + " 0"});
  t.call({"ttk::menubutton", name_fields_btn, "-text", texts::name_fields, "-menu", menu, "-style", "Field.TMenubutton"});
  t.call({"menu", menu, "-tearoff", "0"});
  for (const texts::NameField& field : texts::name_fields_offered) {
    t.call({menu, "add", "command", "-label", std::string(field.field) + "  " + field.meaning, "-command",
            t.call({"list", name_pattern_entry, "insert", "insert", field.field})});
  }
  // Off while the program runs, and there only while several sources are chosen.
  t.set_var(one_folder_var, "0");
  t.call({"ttk::checkbutton", one_folder_btn, "-variable", one_folder_var});
  label_button(one_folder_btn, texts::one_folder);

  const std::vector<std::string> row = {pieces_label,  pieces_box,         pause_minutes_box, unit,
                                        pattern_label, name_pattern_entry, name_fields_btn,   one_folder_btn};
  for (std::size_t column = 0; column < row.size(); ++column) {
    // A gap after each label, and a wider one between one choice and the next.
    const bool gap_before = row[column] == pattern_label || row[column] == one_folder_btn;
    t.call({"grid", row[column], "-row", "0", "-column", std::to_string(column), "-sticky", "ew", "-padx",
            scaled_padding(t, root, {gap_before ? 15 : 0, column + 1 < row.size() ? 5 : 0})});
  }
  t.call({"grid", "columnconfigure", choices_frame, "5", "-weight", "1"});
  t.call({"grid", "remove", one_folder_btn});
  // The minutes count only for a cut at a pause. A new choice lists the tracks again, cut
  // as they will be written: minutes typed, once they are given with Return or the arrows,
  // or at a press of the split button, which then lists them first.
  t.call({"bind", pieces_box, "<<ComboboxSelected>>",
          pause_minutes_box + " state [expr {[" + pieces_box + " current] == 3 ? \"!disabled\" : \"disabled\"}]; " +
              "::quillmere::pieces_changed"});
  t.call({pause_minutes_box, "configure", "-command", "::quillmere::pieces_changed"});
  for (const char* event : {"<Return>", "<KP_Enter>"}) {
    t.call({"bind", pause_minutes_box, event, "::quillmere::pieces_changed"});
  }
  t.call({pause_minutes_box, "state", "disabled"});
}

std::optional<split::TrackPieceChoice> QuillmereApp::chosen_pieces() {
  switch (std::stoi(tcl_.call({pieces_box, "current"}))) {
    case 1: return split::TrackPieceChoice{split::TrackPieceRule::segment};
    case 2: return split::TrackPieceChoice{split::TrackPieceRule::day};
    case 3: return track_piece_choice("pause=" + tcl_.get_var(pause_minutes_var));
    default: return split::TrackPieceChoice{};
  }
}

void QuillmereApp::pieces_changed() {
  if (const std::optional<split::TrackPieceChoice> pieces = chosen_pieces()) track_list.cut_by(*pieces);
}

bool QuillmereApp::choices_are_good() {
  const std::optional<split::TrackPieceChoice> pieces = chosen_pieces();
  if (!pieces) {
    show_error(texts::bad_pause_minutes);
    return false;
  }
  // Another way of cutting than the list's (minutes typed and not given yet): the list is
  // made anew, cut so, and the person chooses from it before a run.
  if (!(*pieces == track_list.cut())) {
    progress_log.append(texts::cut_changed_line, "warning");
    track_list.cut_by(*pieces);
    return false;
  }
  if (const std::optional<std::string> field = split::unknown_field(tcl_.get_var(name_pattern_var))) {
    show_error(texts::unknown_name_field(*field));
    return false;
  }
  return true;
}
