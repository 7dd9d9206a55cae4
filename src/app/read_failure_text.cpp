/*
 * Words a read failure in two parts: read_error_text says what went wrong and, where known, at
 * which place, and cause_sentence adds a hint for the causes that have one. A file that is not a
 * regular one is worded by the first and gets an empty string from the second.
 */
#include "app/read_failure_text.h"

#include "app/texts.h"

namespace {

const char* what_broke_text(xml::ReadError::Break broken) {
  using Break = xml::ReadError::Break;
  switch (broken) {
    case Break::ends_early: return texts::ends_early;
    case Break::tag_mismatch: return texts::tag_mismatch;
    case Break::unknown_prefix: return texts::unknown_prefix;
    case Break::bad_character: return texts::bad_character;
    case Break::duplicate_attribute: return texts::duplicate_attribute;
    case Break::undefined_entity: return texts::undefined_entity;
    case Break::after_end: return texts::after_end;
    case Break::encoding: return texts::unreadable_encoding;
    // These two share the general text after the switch. As there is no default, a compiler can
    // warn when a new value is not handled.
    case Break::none:
    case Break::malformed: break;
  }
  return texts::malformed;
}

}  // namespace

std::string read_error_text(const xml::ReadError& error) {
  if (error.cause() == xml::ReadError::Cause::not_regular_file) return texts::not_regular_file;
  if (error.position().line == 0) return error.what();
  return texts::broken_at(what_broke_text(error.what_broke()), error.what(), error.position().line,
                          error.position().column);
}

std::string cause_sentence(const xml::ReadError& error) {
  switch (error.cause()) {
    case xml::ReadError::Cause::unknown_encoding: return texts::unknown_encoding(error.encoding());
    case xml::ReadError::Cause::not_utf8: return texts::maybe_not_utf8;
    case xml::ReadError::Cause::still_being_written: return texts::still_being_written;
    case xml::ReadError::Cause::other:
    case xml::ReadError::Cause::not_regular_file: break;
  }
  return {};
}
