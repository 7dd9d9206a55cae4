#include <string>

#include <gtest/gtest.h>

#include "text/text.h"

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case { const char* input; const char* trimmed; };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n\v\fx\n", "x"},
      {"\u3000한글\u00A0", "한글"},            // ideographic and no-break space
      {"\u2028x\u2029\u0085", "x"},           // line and paragraph separators, next line
      {"\u200Bx\u200B", "\u200Bx\u200B"},     // zero-width space is not white space
      {"   ", ""},
      {"", ""},
      {" \xff ", "\xff"},                     // invalid bytes are kept, not dropped
  };
  for (const Case& c : cases) EXPECT_EQ(text::trim_white_space(c.input), c.trimmed) << c.input;
}

TEST(DecimalDigits, AcceptsDigitsOfAnyScript) {
  EXPECT_TRUE(text::is_decimal_digits("0123"));
  EXPECT_TRUE(text::is_decimal_digits("\u0663\u0661"));  // Arabic-Indic
  EXPECT_TRUE(text::is_decimal_digits("\uFF11"));        // full-width one
  EXPECT_FALSE(text::is_decimal_digits(""));
  EXPECT_FALSE(text::is_decimal_digits("1x"));
  EXPECT_FALSE(text::is_decimal_digits("\u00B2"));       // superscript two is No, not Nd
}

TEST(Nfc, ComposesTheTextBetweenInvalidBytesEachOnItsOwn) {
  struct Case { std::string input, composed; };
  const Case cases[] = {
      {"Cafe\u0301", "Caf\u00E9"},
      {"\u1112\u1161\u11AB", "\uD55C"},
      {"e\u0301\xff" "a\u0308", "\u00E9\xff\u00E4"},
      {"e\xff\u0301", "e\xff\u0301"},  // a mark after an invalid byte has nothing to join
      {"\u212B", "\u00C5"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::nfc(c.input), c.composed) << c.input;
  EXPECT_TRUE(text::composes("\u1112", "\u1161"));
  EXPECT_FALSE(text::composes("\u1112", "a"));
}
