/*
 * Lines given to a FileTraceSink must be in the output file after its commit, in call order, each
 * ended by one newline.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "hosts/frontends/headless/headless_front_end.h"
#include "hosts/shared/process/output_file.h"

namespace headless {
namespace {

namespace fs = std::filesystem;

TEST(HeadlessTraceFile, TraceSinkWritesOneLinePerCall) {
  const fs::path dir =
      fs::temp_directory_path() / ("zentorix-trace-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string path = (dir / "t.txt").string();
  frontend::OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  FileTraceSink sink(file);
  sink.TraceLine("ClearDevice");
  sink.TraceLine("OutTextXY 0 0 \"0\"");
  ASSERT_TRUE(file.Commit(error)) << error;
  // Binary mode stops the stream translating line ends, so a stray carriage return would fail the
  // comparison.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "ClearDevice\nOutTextXY 0 0 \"0\"\n");
  std::error_code ec;
  // With an error code passed, a failed removal does not throw and so cannot fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace headless
