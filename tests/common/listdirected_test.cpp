// List-directed reads: what each form of input gives the targets, and where
// a read stops.
#include "common/listdirected.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testsupport.hpp"

namespace {

using listdirected::Input;
using listdirected::ReadResult;

// Three integers, a real and a text, preset so that "unchanged" shows.
struct Targets {
  int a = -1;
  int b = -2;
  int c = -3;
  float x = -4.0F;
  std::string w = "old";
};

struct Case {
  const char* text;  // the file
  int status;        // sign of the read status
  std::size_t reached;
  int a, b, c;
  float x;
  const char* w;
  int line;  // where the read stopped
};

TEST(ListDirected, TableOfCases) {
  const Case cases[] = {
      {"7 8 9 1.5 'x' words\n", 0, 5, 7, 8, 9, 1.5F, "x", 1},
      {"7 8 9 words\n", 1, 3, 7, 8, 9, -4.0F, "old", 1},              // a word where the real should be
      {"5 /\n6 7 8 9 'z'\n", 0, 1, 5, -2, -3, -4.0F, "old", 1},       // the slash leaves the rest
      {"3*1 1.5 w\n", 0, 5, 1, 1, 1, 1.5F, "w", 1},                  // a repeat count
      {"1 2 3 3*1.5\n", 0, 5, 1, 2, 3, 1.5F, "1.5", 1},              // a repeat runs over the targets
      {"1,,3 , 2.5e1, 'two words, one comma'\n", 0, 5, 1, -2, 3, 25.0F, "two words, one comma", 1},
      {",2\n\n  3, 4.25\n\"it's\" rest\n", 0, 5, -1, 2, 3, 4.25F, "it's", 4},  // empty fields, blank line
      {"2*, 5 1d2 \"a \"\"q\"\"\"\n", 0, 5, -1, -2, 5, 100.0F, "a \"q\"", 1},
      {"1 2\n3\n", -1, 3, 1, 2, 3, -4.0F, "old", 2},                 // the file ends first
      {"1 2.5 3 4 5\n", 1, 1, 1, -2, -3, -4.0F, "old", 1},            // a real for an integer
      {"1 2 3 4 'open\n", 1, 4, 1, 2, 3, 4.0F, "old", 1},             // an unclosed quote
      {"1 2 3 1e39 w\n", 1, 3, 1, 2, 3, -4.0F, "old", 1},             // beyond single precision
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Input in;
    ASSERT_EQ(in.Open(dir.Write("in.txt", c.text)), 0);
    Targets t;
    const ReadResult r = in.Read({&t.a, &t.b, &t.c, &t.x, &t.w});
    EXPECT_EQ((r.status > 0) - (r.status < 0), c.status);
    EXPECT_EQ(r.reached, c.reached);
    EXPECT_EQ(t.a, c.a);
    EXPECT_EQ(t.b, c.b);
    EXPECT_EQ(t.c, c.c);
    EXPECT_EQ(t.x, c.x);
    EXPECT_EQ(t.w, c.w);
    EXPECT_EQ(r.line, c.line);
  }
}

// A slash inside an unquoted word ends the word and the read: a text target
// keeps the part before it, and the result gives the whole word so that a
// reader of names can refuse the cut name. A quoted word, a slash after a
// whole word and a slash after a number cut nothing.
TEST(ListDirected, AWordCutByASlashIsReported) {
  struct SlashCase {
    const char* text;
    const char* w;
    const char* cutWord;
  };
  const SlashCase cases[] = {
      {"./a.txt rest\n", ".", "./a.txt"},
      {"dir/sub/a.txt,x\n", "dir", "dir/sub/a.txt"},
      {"a.txt/ rest\n", "a.txt", ""},
      {"'./a.txt'\n", "./a.txt", ""},
  };
  testsupport::TempDir dir;
  for (const SlashCase& c : cases) {
    SCOPED_TRACE(c.text);
    Input in;
    ASSERT_EQ(in.Open(dir.Write("in.txt", c.text)), 0);
    std::string w = "old";
    const ReadResult r = in.Read({&w});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(r.cutWord, c.cutWord);
  }
  Input in;
  ASSERT_EQ(in.Open(dir.Write("in.txt", "5/x\n")), 0);
  int i = 0;
  std::string w = "old";
  const ReadResult r = in.Read({&i, &w});
  EXPECT_EQ(i, 5);
  EXPECT_EQ(w, "old");
  EXPECT_TRUE(r.cutWord.empty());
}

TEST(ListDirected, ReadsStartOnTheNextLineAndReportTheBadValue) {
  testsupport::TempDir dir;
  Input in;
  ASSERT_EQ(in.Open(dir.Write("in.txt", "1 2 3\n! a comment line\n4 /\nT .false. x\nabc\n")), 0);
  int i = 0;
  ASSERT_TRUE(in.Read({&i}).ok());
  EXPECT_EQ(i, 1);  // the rest of the line is passed over
  EXPECT_TRUE(in.Read({}).ok());  // a read of nothing passes over one line
  ReadResult r = in.Read({&i});
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(i, 4);
  bool p = false;
  bool q = true;
  ASSERT_TRUE(in.Read({&p, &q}).ok());
  EXPECT_TRUE(p);
  EXPECT_FALSE(q);
  r = in.Read({&i});
  EXPECT_GT(r.status, 0);
  EXPECT_EQ(r.value, "abc");
  EXPECT_EQ(r.expected, "integer");
  EXPECT_EQ(r.line, 5);
  EXPECT_EQ(in.Skip(1), freeform::kReadEnd);

  const auto out = testsupport::Capture([&] { in.Untested(r, "the count of groups"); });
  EXPECT_EQ(out.exitStatus, zlt::kExitUntested);
  EXPECT_NE(out.stopMessage.find("line 5"), std::string::npos);
  EXPECT_NE(out.stopMessage.find("'abc' is not a valid integer"), std::string::npos);
  EXPECT_NE(out.stopMessage.find("the count of groups"), std::string::npos);
}

TEST(ListDirected, ListTargetsAndMissingFiles) {
  testsupport::TempDir dir;
  Input in;
  EXPECT_NE(in.Open(dir.file("none.txt")), 0);
  EXPECT_NE(in.Open(dir.path().string()), 0);  // a folder
  ASSERT_EQ(in.Open(dir.Write("in.txt", "1 2\n3 4 5\n")), 0);
  std::vector<int> values(3, 0);
  ASSERT_TRUE(in.Read(listdirected::TargetsFor(values)).ok());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

}  // namespace
