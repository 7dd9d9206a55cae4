#include <gtest/gtest.h>

#include "QuillmereApp.h"

TEST(SanitizeFilename, MakesAStemFromAnyName) {
  struct Case { const char* name; const char* stem; };
  const Case cases[] = {
      {"Morning Ride", "Morning Ride"},
      {"a/b:c", "a_b_c"},
      {"\\/*?:\"<>|", "_________"},
      {"..hidden..", "hidden"},
      {". x .", " x "},                 // white space inside the full stops stays
      {"  .x.  ", "x"},
      {"   ", "unnamed_track"},
      {"...", "unnamed_track"},
      {"", "unnamed_track"},
      {"a\nb\tc", "a\nb\tc"},           // control characters inside are not replaced
      {"\n산책 💥\u3000", "산책 💥"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuillmereApp::sanitize_filename(c.name), c.stem) << c.name;
}
