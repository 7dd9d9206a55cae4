// The system's descriptions of failures come in the language the user's locale gives to
// messages, as UTF-8, whatever the locale's character set; the process's own locale is not
// the program's to change. The program is started as a user's shell starts it, with the
// locale's variables alone, to make a folder inside one that the user may not write to.
#include <grp.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/texts.h"
#include "gpx_sources.h"
#include "system_messages.h"
#include "temporary_folder.h"
#include "whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* english = "Permission denied";

class SystemMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(temp, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    write_file(temp / "two.gpx", gpx(track("A") + track("B")));
    fs::permissions(temp / "two.gpx", fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    fs::create_directory(temp / "locked");
    fs::permissions(temp / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override { fs::remove_all(temp); }

  // What the program says of the folder it could not make, in an environment of `variables`
  // only, run by an unprivileged user (root may write into any folder).
  std::string message_under(const std::vector<std::string>& variables) const {
    int output[2];
    if (::pipe(output) != 0) return "no pipe";
    const std::string source = (temp / "two.gpx").string(), folder = (temp / "locked" / "out").string();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(output[1], 1);
      ::dup2(output[1], 2);
      ::close(output[0]);
      constexpr uid_t nobody = 65534;
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
        ::_exit(120);
      }
      std::vector<char*> environment;
      for (const std::string& variable : variables) environment.push_back(const_cast<char*>(variable.c_str()));
      environment.push_back(nullptr);
      const char* arguments[] = {QUILLMERE_PROGRAM, "split", source.c_str(), folder.c_str(), nullptr};
      ::execve(QUILLMERE_PROGRAM, const_cast<char**>(arguments), environment.data());
      ::_exit(121);
    }
    ::close(output[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t length; (length = ::read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, length);
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string refusal = texts::folder_not_made("");
    const std::size_t start = said.find(refusal);
    if (start == std::string::npos) return "not refused as expected (status " + std::to_string(status) + "): " + said;
    const std::size_t message = start + refusal.size();
    return said.substr(message, said.find('\n', message) - message);
  }

  const fs::path temp = new_temporary_folder("quillmere-system-messages-");
};

// Whether glibc can say things in Korean here: the locale generated, its catalogue installed.
std::string why_no_korean() {
  const locale_t korean = ::newlocale(LC_MESSAGES_MASK, "ko_KR.UTF-8", static_cast<locale_t>(nullptr));
  if (korean == static_cast<locale_t>(nullptr)) return "the ko_KR.UTF-8 locale is not generated (locale-gen)";
  ::freelocale(korean);
  if (!fs::exists("/usr/share/locale/ko/LC_MESSAGES/libc.mo")) return "glibc's Korean messages are not installed (libc-l10n)";
  return "";
}

}  // namespace

TEST_F(SystemMessagesTest, AreEnglishWhereTheLocaleSaysSoOrIsMissing) {
  for (const std::vector<std::string>& variables : std::vector<std::vector<std::string>>{
           {"LANG=C"},
           {},
           {"LANG=C.UTF-8"},
           {"LANG=xx_XX.UTF-8"},  // no such locale
           {"LC_ALL=C", "LANG=ko_KR.UTF-8"},
           {"LC_MESSAGES=C", "LANG=ko_KR.UTF-8"},
       }) {
    EXPECT_EQ(message_under(variables), english) << ::testing::PrintToString(variables);
  }
}

TEST_F(SystemMessagesTest, AreKoreanUnderAKoreanLocaleForMessages) {
  if (const std::string why = why_no_korean(); !why.empty()) GTEST_SKIP() << why;
  for (const std::vector<std::string>& variables : std::vector<std::vector<std::string>>{
           {"LANG=ko_KR.UTF-8"},
           {"LANG=C", "LC_MESSAGES=ko_KR.UTF-8"},
           {"LC_ALL=ko_KR.UTF-8", "LANG=C"},
       }) {
    const std::string message = message_under(variables);
    EXPECT_TRUE(has_hangul(message)) << ::testing::PrintToString(variables) << ": " << message;
  }
}

// glibc translates into the locale's character set; the program's texts are UTF-8 all the same.
TEST_F(SystemMessagesTest, AreUtf8UnderAKoreanLocaleOfAnotherCharacterSet) {
  if (const std::string why = why_no_korean(); !why.empty()) GTEST_SKIP() << why;
  const fs::path locales = temp / "locales";
  fs::create_directory(locales);
  const std::string make = "localedef -i ko_KR -f EUC-KR '" + (locales / "ko_KR.EUC-KR").string() + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ko_KR.EUC-KR here (the locales package)";
  const std::string message = message_under({"LOCPATH=" + locales.string(), "LANG=ko_KR.EUC-KR"});
  EXPECT_TRUE(has_hangul(message)) << message;
}
