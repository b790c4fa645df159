// msc-reading as a program: its JSON lines, one per input line and each flushed as written, the
// voice's language, bytes that are not UTF-8, and its errors. Every wait is bounded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/unicode.h"

namespace {

using Clock = std::chrono::steady_clock;
// The default bound on every read and on waiting for the tool to end.
constexpr std::chrono::seconds kPatience{30};

// The tool running as a child process, its standard streams on pipes.
class Tool {
 public:
  // If any pipe cannot be made, pid_ stays -1 and Started reports false; pipes already made are
  // not reused.
  explicit Tool(const std::vector<std::string>& arguments) {
    int in[2];
    int out[2];
    int err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
      return;
    }
    // argv_text owns the strings that argv points into and has to live until execv; the first
    // argument is the tool's path from the build.
    std::vector<std::string> argv_text = {MSC_READING_TOOL};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // The child closes all six original descriptors after dup2. Otherwise its own copy of the
      // stdin write end would keep stdin from ever reaching end of file.
      for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        close(fd);
      }
      execv(argv[0], argv.data());
      // If execv fails, the child leaves at once with 127, without running the test process's exit
      // handlers.
      _exit(127);
    }
    // The parent closes the child's ends, so stdout and stderr reach end of file once the child's
    // copies close.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // With SIGPIPE ignored, writing to a tool that has already exited makes write fail and Write
    // return false, instead of ending the test process.
    signal(SIGPIPE, SIG_IGN);
  }
  // A tool not yet reaped by Finish is killed and reaped here, so no child outlives the test.
  ~Tool() {
    CloseInput();
    if (pid_ > 0 && exit_code_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {out_, err_}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  bool Started() const { return pid_ > 0; }

  // Loops over partial writes and stops with false on the first error or zero-byte write.
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(in_, bytes.data(), bytes.size());
      if (n <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void CloseInput() {
    if (in_ >= 0) {
      close(in_);
      in_ = -1;
    }
  }

  // The next line of standard output, without its line break; nothing when the tool ends the
  // stream first or none comes within `patience`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds patience = kPatience) {
    // The deadline is fixed once, so the total wait is bounded however many chunks arrive.
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
      // Bytes past the first line stay in out_buffer_ for the next ReadLine, or for Finish.
      const std::size_t eol = out_buffer_.find('\n');
      if (eol != std::string::npos) {
        std::string line = out_buffer_.substr(0, eol);
        out_buffer_.erase(0, eol + 1);
        return line;
      }
      if (!ReadSome(out_, out_buffer_, deadline)) {
        return std::nullopt;
      }
    }
  }

  // Closes its input and waits for its end: its exit code (-1 when killed after `patience`),
  // the rest of its standard output and its standard error.
  struct End {
    int exit_code = -1;
    std::string out;
    std::string err;
  };
  End Finish(std::chrono::milliseconds patience = kPatience) {
    // Closing stdin first tells the tool no more lines are coming, so it can reach its end.
    CloseInput();
    const Clock::time_point deadline = Clock::now() + patience;
    // Standard output is drained to its end before standard error, and both share one deadline.
    while (ReadSome(out_, out_buffer_, deadline)) {
    }
    while (ReadSome(err_, err_buffer_, deadline)) {
    }
    End end;
    end.out = out_buffer_;
    end.err = err_buffer_;
    // Polls every 10 ms for the child's exit until the deadline, then kills and reaps it.
    while (exit_code_ == kRunning) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        // Termination by a signal gives -1, the same value as a kill after the deadline.
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exit_code_ = -1;
      } else {
        usleep(10000);
      }
    }
    end.exit_code = exit_code_;
    return end;
  }

 private:
  // A sentinel outside both -1 and the exit statuses 0 to 255, meaning the child has not been
  // reaped.
  static constexpr int kRunning = -1000;

  // Appends what `fd` has to `buffer`; false at its end, on an error or past `deadline`.
  static bool ReadSome(int fd, std::string& buffer, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    // Waits at most the time left. A closed pipe counts as ready, and then read returns 0, which
    // ends the stream.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) {
      return false;
    }
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) {
      return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  int exit_code_ = kRunning;
  std::string out_buffer_;
  std::string err_buffer_;
};

// Runs the tool to its end on `input`.
Tool::End RunTool(const std::vector<std::string>& arguments, std::string_view input) {
  Tool tool(arguments);
  if (!tool.Started()) {
    ADD_FAILURE() << "could not start " << MSC_READING_TOOL;
    return {};
  }
  tool.Write(input);
  return tool.Finish();
}

// A trailing line break gives no empty last line, while "a\n\nb" gives "a", "" and "b"; a \r stays
// in its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return lines;
}

// A JSON value, as far as these tests look into one.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  // Members keep their order and any duplicates; Keys reports them in that order, and operator[]
  // returns the first match.
  std::vector<std::pair<std::string, Json>> members;

  const Json& operator[](std::string_view key) const {
    // A missing key yields a shared null value, so a test can index it without checking first.
    static const Json none;
    for (const auto& [name, value] : members) {
      if (name == key) {
        return value;
      }
    }
    return none;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : members) {
      keys.push_back(member.first);
    }
    return keys;
  }
};

// A strict reader of one JSON text: no trailing commas, no raw control characters or invalid
// UTF-8 inside strings, nothing after the value.
class JsonReader {
 public:
  static std::optional<Json> Read(std::string_view text) {
    JsonReader reader(text);
    Json value;
    if (!reader.Value(value, 0)) {
      return std::nullopt;
    }
    reader.Space();
    // Anything but whitespace after the value makes the whole text rejected.
    return reader.pos_ == text.size() ? std::optional<Json>(std::move(value)) : std::nullopt;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void Space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }
  bool Take(char c) {
    Space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // No whitespace is skipped here; Value has already skipped it.
  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) {
      return false;
    }
    pos_ += word.size();
    return true;
  }

  bool Value(Json& out, int depth) {
    Space();
    // Nesting deeper than 64 levels is rejected.
    if (pos_ >= text_.size() || depth > 64) {
      return false;
    }
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      out.kind = Json::Kind::kObject;
      if (Take('}')) {
        return true;
      }
      do {
        std::pair<std::string, Json> member;
        Space();
        // After a comma a string must follow, so a trailing comma before } fails here.
        if (!String(member.first) || !Take(':') || !Value(member.second, depth + 1)) {
          return false;
        }
        out.members.push_back(std::move(member));
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++pos_;
      out.kind = Json::Kind::kArray;
      if (Take(']')) {
        return true;
      }
      do {
        Json item;
        if (!Value(item, depth + 1)) {
          return false;
        }
        out.items.push_back(std::move(item));
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      out.kind = Json::Kind::kString;
      return String(out.text);
    }
    if (c == 't' || c == 'f') {
      out.kind = Json::Kind::kBool;
      // A boolean is kept in number as 1 or 0.
      out.number = c == 't' ? 1 : 0;
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      // null leaves kind as kNull.
      return Word("null");
    }
    return Number(out);
  }

  bool Number(Json& out) {
    const std::size_t begin = pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        ++pos_;
      }
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') {
      ++pos_;
    }
    // A leading 0 cannot be followed by more digits: in "01" only the 0 is taken, and the leftover
    // 1 makes the text rejected.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    // The comma operator steps past the point, and then at least one digit has to follow it.
    if (pos_ < text_.size() && text_[pos_] == '.' && (++pos_, !digits())) {
      return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
        ++pos_;
      }
      if (!digits()) {
        return false;
      }
    }
    out.kind = Json::Kind::kNumber;
    out.number = std::strtod(std::string(text_.substr(begin, pos_ - begin)).c_str(), nullptr);
    return true;
  }

  bool String(std::string& out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') {
      return false;
    }
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Raw control characters inside a string are rejected; they must be escaped.
      if (static_cast<unsigned char>(c) < 0x20) {
        return false;
      }
      if (c == '\\') {
        if (++pos_ >= text_.size()) {
          return false;
        }
        const char e = text_[pos_++];
        const std::string_view simple = "\"\\/bfnrt";
        const std::string_view meant = "\"\\/\b\f\n\r\t";
        if (const std::size_t k = simple.find(e); k != std::string_view::npos) {
          out.push_back(meant[k]);
        } else if (e == 'u' && pos_ + 4 <= text_.size()) {
          char* end = nullptr;
          const std::string hex(text_.substr(pos_, 4));
          // Exactly four hex digits must be consumed, which the end-pointer check enforces.
          const long value = std::strtol(hex.c_str(), &end, 16);
          if (end != hex.c_str() + 4) {
            return false;
          }
          pos_ += 4;
          msc::text::AppendUtf8(out, static_cast<char32_t>(value));
        } else {
          return false;
        }
        continue;
      }
      // Any other byte must start a valid UTF-8 sequence, which is copied unchanged.
      const msc::text::CodePoint cp = msc::text::ReadUtf8(text_, pos_);
      if (!cp.valid) {
        return false;
      }
      out.append(text_.substr(pos_, cp.length));
      pos_ += cp.length;
    }
    // Reached only when the text ends before the closing quote.
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The tokens of one output line, which must be a JSON object holding only "tokens", each token
// holding exactly start, end, lang, reading and spoken.
std::vector<Json> TokensOf(const std::string& line) {
  const std::optional<Json> document = JsonReader::Read(line);
  if (!document.has_value()) {
    ADD_FAILURE() << "not JSON: " << line;
    return {};
  }
  // Keys are compared in order, so the members must also appear in exactly this order.
  EXPECT_EQ(document->Keys(), std::vector<std::string>{"tokens"}) << line;
  const Json& tokens = (*document)["tokens"];
  EXPECT_EQ(tokens.kind, Json::Kind::kArray) << line;
  for (const Json& token : tokens.items) {
    EXPECT_EQ(token.Keys(), (std::vector<std::string>{"start", "end", "lang", "reading", "spoken"}))
        << line;
  }
  return tokens.items;
}

TEST(ReadingToolTest, WritesTheTokensOfALineAsOneJsonObject) {
  const Tool::End end = RunTool({}, "银行\n");
  EXPECT_EQ(end.exit_code, 0) << end.err;
  // Compares the exact bytes of the output, which fixes the key order, number format and final
  // line break.
  EXPECT_EQ(end.out,
            "{\"tokens\":[{\"start\":0,\"end\":2,\"lang\":\"cmn\",\"reading\":\"yin2 hang2\","
            "\"spoken\":\"yin2 hang2\"}]}\n");
}

TEST(ReadingToolTest, OffsetsCountCodePointsNotBytes) {
  // "“好”，" before the number is five code points but thirteen bytes.
  const Tool::End end = RunTool({}, "“好”，2026年\n");
  ASSERT_EQ(end.exit_code, 0) << end.err;
  const std::vector<std::string> lines = Lines(end.out);
  ASSERT_EQ(lines.size(), 1u) << end.out;
  const std::vector<Json> tokens = TokensOf(lines[0]);
  // The three tokens expected are 好 at [1,2), the year's digits at [4,8) and 年 at [8,9).
  ASSERT_EQ(tokens.size(), 3u) << lines[0];
  EXPECT_EQ(tokens[0]["start"].number, 1);
  EXPECT_EQ(tokens[0]["end"].number, 2);
  const Json& year = tokens[1];
  EXPECT_EQ(year["start"].number, 4);
  EXPECT_EQ(year["end"].number, 8);
  EXPECT_EQ(year["reading"].text, "er4 ling2 er4 liu4");
  EXPECT_EQ(tokens[2]["start"].number, 8);
  EXPECT_EQ(tokens[2]["end"].number, 9);
}

TEST(ReadingToolTest, AnswersEveryLineInOrderEmptyOnesToo) {
  // An empty line and a line of spaces each give an empty token list. A \r before the break is
  // dropped, and a last line without a line break is still answered.
  const Tool::End end = RunTool({}, "你好\n\n   \n银行\r\n再见");
  ASSERT_EQ(end.exit_code, 0) << end.err;
  const std::vector<std::string> lines = Lines(end.out);
  ASSERT_EQ(lines.size(), 5u) << end.out;
  EXPECT_EQ(TokensOf(lines[0])[0]["reading"].text, "ni3 hao3");
  EXPECT_EQ(lines[1], "{\"tokens\":[]}");
  EXPECT_EQ(lines[2], "{\"tokens\":[]}");
  EXPECT_EQ(TokensOf(lines[3])[0]["reading"].text, "yin2 hang2");
  EXPECT_EQ(TokensOf(lines[4])[0]["reading"].text, "zai4 jian4");
}

// The next line is written only after the answer to the previous one arrives, so the tool must
// flush each answer while its input is still open.
TEST(ReadingToolTest, AnswersEachLineBeforeTheNextArrives) {
  Tool tool({});
  ASSERT_TRUE(tool.Started());
  for (const char* line : {"银行\n", "音乐\n"}) {
    ASSERT_TRUE(tool.Write(line));
    const std::optional<std::string> answer = tool.ReadLine();
    ASSERT_TRUE(answer.has_value()) << "no answer to " << line << " while its input was open";
    EXPECT_EQ(TokensOf(*answer).size(), 1u) << *answer;
  }
  EXPECT_EQ(tool.Finish().exit_code, 0);
}

TEST(ReadingToolTest, BytesThatAreNotUtf8StillGiveAJsonLine) {
  // A lone continuation byte, a cut-short sequence, an overlong slash and a NUL among Chinese.
  const std::string input =
      std::string("我\x80有\xE4\xB8") + "3\xC0\xAF" + std::string(1, '\0') + "个\xFF\"\\\n银行\n";
  const Tool::End end = RunTool({}, input);
  ASSERT_EQ(end.exit_code, 0) << end.err;
  const std::vector<std::string> lines = Lines(end.out);
  ASSERT_EQ(lines.size(), 2u) << end.out;
  const std::vector<Json> tokens = TokensOf(lines[0]);
  ASSERT_FALSE(tokens.empty()) << lines[0];
  // 我 is code point 0; the bad byte after it counts as one, so 有 is at 2.
  EXPECT_EQ(tokens[0]["start"].number, 0);
  bool saw_you = false;
  for (const Json& token : tokens) {
    // Looks through all the tokens for 有 at code point 2 read as you3.
    saw_you = saw_you || (token["start"].number == 2 && token["reading"].text == "you3");
  }
  EXPECT_TRUE(saw_you) << lines[0];
  EXPECT_EQ(TokensOf(lines[1])[0]["reading"].text, "yin2 hang2");
}

TEST(ReadingToolTest, ReadsInTheLanguageOfTheVoice) {
  struct VoiceCase {
    const char* voice;
    const char* line;
    const char* lang;
    const char* reading;
  };
  // vixm and VIXM both give a Cantonese reading, so voice names are matched without regard to
  // case; henry is expected to read in English.
  for (const VoiceCase& c :
       {VoiceCase{"vixm", "银行", "yue", "ngan4 hong4"},
        VoiceCase{"VIXM", "你好", "yue", "nei5 hou2"},
        VoiceCase{"xiaoyu", "银行", "cmn", "yin2 hang2"},
        VoiceCase{"henry", "12/12/2026", "en", "the twelfth of December twenty twenty-six"}}) {
    const Tool::End end = RunTool({"--voice", c.voice}, std::string(c.line) + "\n");
    ASSERT_EQ(end.exit_code, 0) << c.voice << ": " << end.err;
    const std::vector<Json> tokens = TokensOf(end.out.substr(0, end.out.find('\n')));
    ASSERT_EQ(tokens.size(), 1u) << c.voice << ": " << end.out;
    EXPECT_EQ(tokens[0]["lang"].text, c.lang) << c.voice;
    EXPECT_EQ(tokens[0]["reading"].text, c.reading) << c.voice;
  }
}

TEST(ReadingToolTest, RefusesWhatItCannotDoWithAMessage) {
  struct ErrorCase {
    std::vector<std::string> arguments;
    const char* said;  // a part of its message
  };
  // Each bad option must give a non-zero exit, a message on standard error that names the option
  // or value, and no output at all.
  for (const ErrorCase& c :
       {ErrorCase{{"--voice", "nobody"}, "nobody"}, ErrorCase{{"--voice"}, "--voice"},
        ErrorCase{{"--lexicon", "/nonexistent/msc-chinese.lex"}, "/nonexistent"},
        ErrorCase{{"--speed", "5"}, "--speed"}}) {
    const Tool::End end = RunTool(c.arguments, "银行\n");
    EXPECT_GT(end.exit_code, 0) << c.arguments[0];
    EXPECT_NE(end.err.find(c.said), std::string::npos) << end.err;
    EXPECT_EQ(end.out, "") << c.arguments[0];
  }
}

TEST(ReadingToolTest, HelpTellsHowToUseIt) {
  // Help is expected on standard output with exit code 0, even though no input is given.
  const Tool::End end = RunTool({"--help"}, "");
  EXPECT_EQ(end.exit_code, 0);
  for (const char* part : {"Usage: msc-reading", "--voice", "--lexicon"}) {
    EXPECT_NE(end.out.find(part), std::string::npos) << end.out;
  }
}

}  // namespace
