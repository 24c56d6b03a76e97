/*
 * Checks both ends of a line-based stream. LineSplitter takes bytes in reads of any size through
 * append, hands out complete lines through nextLine, and gives up an unfinished last line through
 * finalLine once input has ended. Lines over its limit come out only as a marker with an id for
 * the refusal. LineWriter turns an answer into exactly one line and writes it whole to a
 * descriptor, or reports failure; its tests use real sockets and pipes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "LineSplitter.h"
#include "LineWriter.h"

namespace tesselwick {
namespace {

// Drains the lines that are complete so far; an unfinished one stays in the splitter for the next
// append.
std::vector<std::string> allLines(LineSplitter& splitter) {
  std::vector<std::string> lines;
  while (auto line = splitter.nextLine()) lines.push_back(line->text);
  return lines;
}

TEST(LineSplitterTest, CutsLinesAcrossReadsAndDropsTheirEndings) {
  LineSplitter splitter;
  splitter.append("{\"id\":1}\r\n  {\"id\"");
  EXPECT_EQ(allLines(splitter), (std::vector<std::string>{"{\"id\":1}"}));
  // Finishes the line the first read left open, so its leading spaces must still be there. A
  // carriage return is dropped only right before the line feed; the one in a\rb stays.
  splitter.append(":2}\n\n\r\n \t \na\rb\n");
  EXPECT_EQ(allLines(splitter), (std::vector<std::string>{"  {\"id\":2}", "", "", " \t ", "a\rb"}));
  splitter.append("last");
  EXPECT_EQ(allLines(splitter), std::vector<std::string>{});
  EXPECT_EQ(splitter.finalLine()->text, "last");
  // finalLine hands its text out once; a second call finds nothing.
  EXPECT_EQ(splitter.finalLine(), std::nullopt);
}

// An over-long line shows as "cut:" and the id to refuse it with ("-" for none).
std::string shown(const LineSplitter::Line& line) {
  return line.overLong ? "cut:" + line.refusalID.value_or("-") : line.text;
}

std::vector<std::string> linesAndCuts(LineSplitter& splitter) {
  std::vector<std::string> lines;
  while (auto line = splitter.nextLine()) lines.push_back(shown(*line));
  return lines;
}

// An over-long line is handed out once it has passed the limit and its id is known, which may
// be only at its end; the lines after it wait for it.
TEST(LineSplitterTest, LineOverTheLimitIsHandedOutOnceItsIdIsKnownAndItsRestIsOnlyScanned) {
  using Lines = std::vector<std::string>;
  // One append, and what nextLine must yield before the following append.
  struct Read {
    std::string bytes;
    Lines linesAfter;
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
    std::optional<std::string> finalLine;
  };
  // The limit is 8 bytes without the line ending. A ninth byte alone does not cut the line yet, as
  // it might be the carriage return of an ending: "123456789" yields nothing until the input ends,
  // while "1234567890" is cut at once. The id null stands for a line whose id can't be read, and
  // "-" for a notification, which gets no refusal.
  const Case cases[] = {
      {"at the limit", {{"12345678\n", {"12345678"}}}, std::nullopt},
      {"at the limit with a carriage return", {{"12345678\r", {}}, {"\n", {"12345678"}}}, std::nullopt},
      {"one byte over", {{"123456789\nnext\n", {"cut:null", "next"}}}, std::nullopt},
      {"one byte over with a carriage return", {{"123456789\r\nnext", {"cut:null"}}}, "next"},
      {"cut before its end arrives",
       {{"1234567890", {"cut:null"}}, {"more\rof it", {}}, {"tail\nnext\n", {"next"}}},
       std::nullopt},
      {"end of input while skipping", {{"1234567890", {"cut:null"}}, {"rest", {}}}, std::nullopt},
      {"last line over the limit", {{"123456789", {}}}, "cut:null"},
      {"id at the start", {{R"({"id":3,"p":")", {"cut:3"}}, {"xx\"}\nnext\n", {"next"}}}, std::nullopt},
      {"id after the limit",
       {{R"({"p":"xxxxxx)", {}}, {R"(xxx","id":)", {}}, {"\"z\"}\r\nnext\n", {"cut:\"z\"", "next"}}},
       std::nullopt},
      {"id after the limit in one read", {{"{\"p\":\"xxxxxxxxx\",\"id\":4}\nnext\n", {"cut:4", "next"}}},
       std::nullopt},
      {"notification", {{R"({"p":"xxxxxx)", {}}, {"x\"}\nnext\n", {"cut:-", "next"}}}, std::nullopt},
      {"id cut by the end of input", {{R"({"p":"xxxxxx","id":12)", {}}}, "cut:null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineSplitter splitter(8);
    for (const auto& read : c.reads) {
      splitter.append(read.bytes);
      EXPECT_EQ(linesAndCuts(splitter), read.linesAfter) << "after " << read.bytes;
    }
    // A line already handed out as cut must not show up again here, even if the input ended before
    // its line feed.
    const auto last = splitter.finalLine();
    EXPECT_EQ(last ? std::optional(shown(*last)) : std::nullopt, c.finalLine);
  }
}

TEST(LineSplitterTest, BlankMeansOnlySpacesAndTabs) {
  EXPECT_TRUE(LineSplitter::isBlank(""));
  EXPECT_TRUE(LineSplitter::isBlank(" \t  "));
  EXPECT_FALSE(LineSplitter::isBlank("  {}"));
  EXPECT_FALSE(LineSplitter::isBlank("\r"));
  EXPECT_FALSE(LineSplitter::isBlank("\xc2\xa0"));  // a no-break space is not a space here
}

TEST(LineWriterTest, AnswerWithLineBreaksBecomesOneLine) {
  EXPECT_EQ(LineWriter::asOneLine("{\"a\":1}"), "{\"a\":1}\n");
  // Each line break byte becomes one space, so \r\n and two spaces of indent make four spaces. The
  // escaped \n inside the string is a backslash and a letter and stays as it is.
  EXPECT_EQ(LineWriter::asOneLine("{\r\n  \"a\": \"x\\ny\"\n}\n"), "{    \"a\": \"x\\ny\" } \n");
  EXPECT_EQ(LineWriter::asOneLine(""), "\n");
}

// A slow reader on a small non-blocking socket forces short writes and EAGAIN.
TEST(LineWriterTest, WritesALargeAnswerWholeThroughShortWrites) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  int small = 4096;
  ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  // One MiB is far more than the socket's buffer takes at once, and the line break at 1000 has to
  // arrive as a space.
  std::string answer(1 << 20, 'x');
  answer[1000] = '\n';
  std::string received;
  // The reader has to run alongside writeLine, which could otherwise never finish once the buffer
  // is full.
  std::thread reader([&] {
    char buffer[1500];
    ssize_t count;
    while ((count = ::read(ends[1], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<size_t>(count));
      std::this_thread::yield();
    }
  });
  LineWriter writer(ends[0]);
  EXPECT_TRUE(writer.writeLine(answer));
  ::close(ends[0]);
  // Closing the writing end gives the reader its end of file and so ends its loop. This thread may
  // look at received only after the join.
  reader.join();
  ::close(ends[1]);
  answer[1000] = ' ';
  EXPECT_EQ(received.size(), answer.size() + 1);
  EXPECT_EQ(received, answer + "\n");
}

// Writing to a pipe without a reader raises SIGPIPE, which would end the test process by default;
// ignored, it leaves the write to fail with EPIPE. The second check uses a descriptor that was
// never valid.
TEST(LineWriterTest, ReportsADescriptorThatFails) {
  ::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  EXPECT_FALSE(LineWriter(ends[1]).writeLine("{}"));
  ::close(ends[1]);
  EXPECT_FALSE(LineWriter(-1).writeLine("{}"));
}

}  // namespace
}  // namespace tesselwick
