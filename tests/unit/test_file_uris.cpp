#include <gtest/gtest.h>

#include "app/file_uris.h"

TEST(FileUris, DecodeLocalFilePathsExactly) {
  struct Case { const char* uri_list; std::vector<std::string> paths; };
  const Case cases[] = {
      // as file managers send them: percent-encoded UTF-8, CR LF after each line
      {"file:///home/me/%ED%95%9C%20%ED%8A%B8%EB%9E%99.gpx\r\n", {"/home/me/한 트랙.gpx"}},
      {"file:///a%25b%2fc%5B1%5D%7b%24x%7D.gpx\r\nfile:///d/\r\n", {"/a%b/c[1]{$x}.gpx", "/d/"}},
      {"file:///%F0%9F%92%A5\n", {"/💥"}},                               // four bytes, LF alone
      {"FILE://LocalHost/x\r\nfile:/y\r\nfile://localhost/z", {"/x", "/y", "/z"}},
      {"# a comment\r\n\r\nfile:///x\r\n", {"/x"}},
      // unescaped, as some sources send them: taken as they stand
      {"file:///a b 100%.gpx\r\nfile:///한%2.gpx\r\n", {"/a b 100%.gpx", "/한%2.gpx"}},
      // not a local file, or not UTF-8: left out, the others kept
      {"http://host/x.gpx\r\nfile://other/x.gpx\r\nfile:///ok\r\n", {"/ok"}},
      {"file:relative\r\nfile://\r\nfile://localhost\r\nfile:\r\n", {}},
      {"file:///%FF.gpx\r\nfile:///%ED%A0%80\r\nfile:///a%00b\r\nfile:///%C3%A9\r\n", {"/é"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(local_paths_of_uri_list(c.uri_list), c.paths) << c.uri_list;
}
