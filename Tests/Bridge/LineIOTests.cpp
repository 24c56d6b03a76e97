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

std::vector<std::string> allLines(LineSplitter& splitter) {
  std::vector<std::string> lines;
  while (auto line = splitter.nextLine()) lines.push_back(line->text);
  return lines;
}

TEST(LineSplitterTest, CutsLinesAcrossReadsAndDropsTheirEndings) {
  LineSplitter splitter;
  splitter.append("{\"id\":1}\r\n  {\"id\"");
  EXPECT_EQ(allLines(splitter), (std::vector<std::string>{"{\"id\":1}"}));
  splitter.append(":2}\n\n\r\n \t \na\rb\n");
  EXPECT_EQ(allLines(splitter), (std::vector<std::string>{"  {\"id\":2}", "", "", " \t ", "a\rb"}));
  splitter.append("last");
  EXPECT_EQ(allLines(splitter), std::vector<std::string>{});
  EXPECT_EQ(splitter.finalLine()->text, "last");
  EXPECT_EQ(splitter.finalLine(), std::nullopt);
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
  std::string answer(1 << 20, 'x');
  answer[1000] = '\n';
  std::string received;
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
  reader.join();
  ::close(ends[1]);
  answer[1000] = ' ';
  EXPECT_EQ(received.size(), answer.size() + 1);
  EXPECT_EQ(received, answer + "\n");
}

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
