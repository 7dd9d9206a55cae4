// Whether bytes of a source are already exactly what the writer would write for them: a
// track in that form is copied as it stands instead of being written event by event. Its
// names' prefixes are those chosen for the file, each attribute is preceded by one space
// and quoted in double quotes, an empty element is "<x />", nothing is escaped otherwise
// than the writer escapes it, and there is no carriage return, comment, processing
// instruction, CDATA section or namespace declaration.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace split {

class WriterForm {
 public:
  // `prefixes`: the prefixes that the source binds as the file does; `unprefixed` whether a
  // name without a prefix is written without one.
  WriterForm(std::vector<std::string> prefixes, bool unprefixed)
      : prefixes_(std::move(prefixes)), unprefixed_(unprefixed) {}

  // Checks the next bytes, which end where a tag starts or at the end of the track's bytes;
  // false once some bytes are not in the writer's form.
  bool holds(std::string_view bytes);

 private:
  // The tag at `tag`, which the bytes up to `end` hold whole: its length, or 0 where it is
  // not in the writer's form.
  std::size_t tag_length(const char* tag, const char* end);
  bool name_holds(std::string_view name, bool attribute) const;

  const std::vector<std::string> prefixes_;
  const bool unprefixed_;
  bool after_start_tag_ = false;  // nothing came yet after an open start tag
};

}  // namespace split
