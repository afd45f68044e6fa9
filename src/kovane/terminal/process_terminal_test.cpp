/*
 * Runs ProcessTerminal against real descriptors: a pipe for input and files in memory for output.
 * Draining a file shows what has reached the descriptor, so a test can tell written text from text
 * still buffered. The fixture owns the descriptors, and each terminal is a local of its test, so
 * it is destroyed, and flushes, while they are still open.
 */
#include "kovane/terminal/process_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "support/test_context.hpp"

namespace kovane::terminal {
namespace {

// A pipe whose ends close with the object.
struct Pipe {
  // -1 marks an end that is not open.
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    // A constructor cannot use ASSERT_EQ, which returns a value from the function, so a failure
    // throws.
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeWrite();
    ::close(read);
  }
  void closeWrite() {
    // Forgetting the number makes a second call harmless: the destructor calls this again, and by
    // then the number may belong to another descriptor.
    if (write >= 0) ::close(write);
    write = -1;
  }
  // Expects the whole text to go out in one write. Nothing reads the pipe meanwhile, so only texts
  // that fit its buffer can be put without blocking.
  void put(std::string_view text) const {
    ASSERT_EQ(::write(write, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
};

// A file in memory that stands for a redirected output; drain() takes what
// was written since the last call.
struct Capture {
  int write = ::memfd_create("output", MFD_CLOEXEC);
  off_t taken = 0;
  ~Capture() { ::close(write); }
  std::string drain() {
    std::string data;
    char buffer[65536];
    for (;;) {
      // pread leaves the file's own offset alone. The terminal writes at that offset through the
      // same descriptor, so a plain read or a seek here would disturb where its next text lands.
      ssize_t n = ::pread(write, buffer, sizeof buffer, taken);
      if (n <= 0) return data;
      data.append(buffer, static_cast<std::size_t>(n));
      taken += n;
    }
  }
};

// A descriptor reading `text` from its start: more than a pipe holds.
int inputOf(const std::string& text) {
  // Writing leaves the offset at the end of the file, so it has to go back to 0 before a reader
  // gets the descriptor. A short write counts as a failure too.
  int fd = ::memfd_create("input", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("memfd");
  }
  ::lseek(fd, 0, SEEK_SET);
  // The caller closes the descriptor.
  return fd;
}

class ProcessTerminalTest : public ::testing::Test {
 protected:
  testing::FakeEnvironment environment;
  Pipe in;
  Capture out;
};

TEST_F(ProcessTerminalTest, PipedOutputWaitsForAFlushOrTheOtherStream) {
  Capture err;
  ProcessTerminal terminal(environment, in.read, out.write, err.write);
  terminal.write(Stream::Out, "one ");
  terminal.write(Stream::Out, "two\n");
  EXPECT_EQ(out.drain(), "");
  // Changing streams pushes out what standard output had pending, while the warning itself stays
  // in the buffer until the flush.
  terminal.write(Stream::Err, "warning\n");
  EXPECT_EQ(out.drain(), "one two\n");
  EXPECT_EQ(err.drain(), "");
  terminal.flush();
  EXPECT_EQ(err.drain(), "warning\n");
}

TEST_F(ProcessTerminalTest, KeepsTheOrderOfBothStreamsOnOneFile) {
  // Both streams share one file, as with 2>&1, so text that overtakes the other stream would show
  // up as a changed order.
  ProcessTerminal terminal(environment, in.read, out.write, out.write);
  terminal.write(Stream::Out, "a");
  terminal.write(Stream::Err, "b");
  terminal.write(Stream::Err, "c");
  terminal.write(Stream::Out, "d");
  terminal.flush();
  EXPECT_EQ(out.drain(), "abcd");
}

TEST_F(ProcessTerminalTest, WritesLargeChunksWithoutAFlush) {
  ProcessTerminal terminal(environment, in.read, out.write, out.write);
  std::string block(1000, 'x');
  // 65 blocks make 65000 bytes, which stay pending. The 66th brings them to 66000 and everything
  // goes out, including the block that crossed the limit.
  for (int index = 0; index < 65; ++index) terminal.write(Stream::Out, block);
  EXPECT_EQ(out.drain(), "");
  terminal.write(Stream::Out, block);
  EXPECT_EQ(out.drain().size(), 66000u);
}

TEST_F(ProcessTerminalTest, FlushesBeforeReadingAndOnDestruction) {
  // The answer is already in the pipe, so readLine does not block.
  in.put("answer\n");
  {
    ProcessTerminal terminal(environment, in.read, out.write, out.write);
    terminal.write(Stream::Err, "Question: ");
    EXPECT_EQ(terminal.readLine(), "answer");
    // No flush was asked for: the question is in the file because reading flushed it first.
    EXPECT_EQ(out.drain(), "Question: ");
    terminal.write(Stream::Out, "left over");
  }
  EXPECT_EQ(out.drain(), "left over");
}

TEST_F(ProcessTerminalTest, WritesFromManyThreadsStayWhole) {
  ProcessTerminal terminal(environment, in.read, out.write, out.write);
  std::vector<std::thread> threads;
  // Even threads write to standard output and odd ones to standard error, so changes of stream
  // happen between threads as well. Both end in one file, where a single drain sees all 800 lines.
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&terminal, thread] {
      for (int line = 0; line < 200; ++line) {
        std::string text = "thread " + std::to_string(thread) + " line " + std::to_string(line) + "\n";
        terminal.write(thread % 2 == 0 ? Stream::Out : Stream::Err, text);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  terminal.flush();
  std::string all = out.drain();
  // The line number due next from each thread. Threads may interleave freely, but the lines of one
  // thread must keep their order.
  std::vector<int> next(4, 0);
  std::size_t position = 0;
  while (position < all.size()) {
    std::size_t end = all.find('\n', position);
    ASSERT_NE(end, std::string::npos);
    int thread = 0, line = 0;
    // A line torn by another thread would not yield both numbers here.
    ASSERT_EQ(std::sscanf(all.c_str() + position, "thread %d line %d\n", &thread, &line), 2)
        << all.substr(position, end - position);
    EXPECT_EQ(line, next[static_cast<std::size_t>(thread)]++);
    position = end + 1;
  }
  // The order check alone would pass if a thread's last lines were lost; the totals catch that.
  EXPECT_EQ(next, (std::vector<int>{200, 200, 200, 200}));
}

TEST_F(ProcessTerminalTest, ReadsLinesWithoutTheirEnds) {
  // Exactly at the limit, 65536 bytes, so it must come back whole even though "\r\n" follows: the
  // line end does not count.
  std::string longLine(maxLineLength, 'a');
  std::string tooLong(maxLineLength + 5000, 'b');
  // One input covers both kinds of line end, an empty line, a line at the limit, one 5000 bytes
  // beyond it, and a last line without an end.
  int input = inputOf("one\r\ntwo\n\n" + longLine + "\r\n" + tooLong + "\r\nafter\nlast");
  ProcessTerminal terminal(environment, input, out.write, out.write);
  EXPECT_EQ(terminal.readLine(), "one");
  EXPECT_EQ(terminal.readLine(), "two");
  EXPECT_EQ(terminal.readLine(), "");
  EXPECT_EQ(terminal.readLine(), longLine);
  auto cut = terminal.readLine();
  ASSERT_TRUE(cut);
  // The one extra byte, 65537 in all, tells the caller that the line was cut.
  EXPECT_EQ(cut->size(), maxLineLength + 1);
  // Getting "after" shows that the rest of the long line was skipped up to its end and not
  // returned as another line.
  EXPECT_EQ(terminal.readLine(), "after");
  EXPECT_EQ(terminal.readLine(), "last");
  // The end of input is reported only after the unfinished last line was handed over, and it holds
  // for bytes as well as lines.
  EXPECT_EQ(terminal.readLine(), std::nullopt);
  EXPECT_EQ(terminal.readByte(), std::nullopt);
  ::close(input);
}

TEST_F(ProcessTerminalTest, BytesAndLinesShareTheInput) {
  in.put("ab\ncd\n");
  // With the write end open, the last readByte would wait for more input instead of seeing the
  // end.
  in.closeWrite();
  ProcessTerminal terminal(environment, in.read, out.write, out.write);
  EXPECT_EQ(terminal.readLine(), "ab");
  // readLine may have taken more from the pipe than its own line, so the byte must come from what
  // it left over, and the next line goes on after that byte.
  EXPECT_EQ(terminal.readByte(), 'c');
  EXPECT_EQ(terminal.readLine(), "d");
  EXPECT_EQ(terminal.readByte(), std::nullopt);
}

TEST_F(ProcessTerminalTest, PipesAreNoTerminalsAndGetNoColour) {
  ProcessTerminal terminal(environment, in.read, out.write, out.write);
  EXPECT_FALSE(terminal.isTerminal(Stream::In));
  EXPECT_FALSE(terminal.isTerminal(Stream::Out));
  EXPECT_FALSE(terminal.colourEnabled());
  EXPECT_EQ(terminal.width(Stream::Out), 0);
  // Raw mode on a pipe changes nothing and writes no cursor codes.
  { auto raw = terminal.enterRawMode(); }
  // Brings out anything still buffered, so that the empty file proves that nothing was written.
  terminal.flush();
  EXPECT_EQ(out.drain(), "");
}

}  // namespace
}  // namespace kovane::terminal
