#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/frontends/headless/headless_front_end.h"
#include "hosts/shared/picture/picture.h"
#include "hosts/shared/process/new_file_name.h"
#include "hosts/shared/process/output_file.h"
#include "pc/graph.h"
#include "png_read.h"

namespace headless {
namespace {

using namespace frontend;
namespace fs = std::filesystem;

class HeadlessOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zentorix-output-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir / "ro.txt", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }

  std::string Path(const char* name) const { return (dir / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  }

  fs::path dir;
};

TEST_F(HeadlessOutputFile, AppearsUnderItsNameOnlyWhenCommitted) {
  const std::string path = Path("t.txt");
  { std::ofstream(path) << "old"; }
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  file.Write("new\n", 4);
  EXPECT_EQ(Contents(path), "old") << "the target is untouched while the run goes on";
  EXPECT_EQ(FilesInDir(), 1u) << "the new file has no name until it is complete";

  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Contents(path), "new\n");
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file is left";
}

TEST_F(HeadlessOutputFile, AbandonedFileLeavesTheTargetAsItWas) {
  const std::string path = Path("t.txt");
  {
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    file.Write("partial", 7);
  }  // destroyed without a commit
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(FilesInDir(), 0u);
}

TEST_F(HeadlessOutputFile, PathsThatCannotBeWrittenAreRefusedAtOpen) {
  { std::ofstream(Path("ro.txt")) << "keep"; }
  fs::permissions(Path("ro.txt"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir / "sub");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {Path("missing/t.txt"),
       "cannot write " + Path("missing/t.txt") + ": No such file or directory"},
      {Path("sub"), Path("sub") + " is a directory"},
      {Path("ro.txt"), Path("ro.txt") + " is read-only"},
  };
  for (const auto& c : cases) {
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.Open(c.path, error)) << c.path;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(Contents(Path("ro.txt")), "keep");
  EXPECT_EQ(FilesInDir(), 2u);
}

// Commits "new" over a file that holds "old"; the target path may be a link.
void Replace(const std::string& path) {
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit(error)) << error;
}

TEST_F(HeadlessOutputFile, ReplacedFileKeepsItsModeAndOwnerAndPartsItsHardLinks) {
  const std::string path = Path("t.txt");
  { std::ofstream(path) << "old"; }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);  // 0600
  Replace(path);
  EXPECT_EQ(Contents(path), "new");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // Other names keep the old contents, and the notice says so before the
  // run: a rewrite in place could be cut by a kill or a full disk.
  { std::ofstream(path) << "old"; }
  fs::create_hard_link(path, Path("second.txt"));
  for (const auto& [links, notice] :
       {std::pair<int, std::string>{1, " has another name (a hard link), which keeps"},
        {2, " has 2 other names (hard links), which keep"}}) {
    if (links == 2) fs::create_hard_link(Path("second.txt"), Path("third.txt"));
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path("second.txt"), error)) << error;
    EXPECT_EQ(file.Notice(),
              Path("second.txt") + notice + " the old contents; this name gets the new ones");
    file.Write("new", 3);
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(Contents(Path("second.txt")), "new");
    EXPECT_EQ(fs::hard_link_count(Path("second.txt")), 1u);
    EXPECT_EQ(Contents(path), "old") << "the other name keeps the old contents";
    fs::remove(Path("second.txt"));
    fs::create_hard_link(path, Path("second.txt"));
  }
  fs::remove(Path("second.txt"));
  fs::remove(Path("third.txt"));

  if (geteuid() == 0) {  // only root can give a file away and take it back
    fs::remove(Path("second.txt"));
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    Replace(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

TEST_F(HeadlessOutputFile, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkStays) {
  fs::create_directory(dir / "real");
  { std::ofstream(Path("real/t.txt")) << "old"; }
  fs::create_symlink("real/t.txt", Path("link.txt"));
  fs::create_symlink("real/absent.txt", Path("dangling.txt"));
  Replace(Path("link.txt"));
  Replace(Path("dangling.txt"));
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Contents(Path("real/t.txt")), "new");
  EXPECT_TRUE(fs::is_symlink(Path("dangling.txt")));
  EXPECT_EQ(Contents(Path("real/absent.txt")), "new") << "the file is made where the link points";

  // Until the commit the target keeps its old contents.
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(Path("link.txt"), error)) << error;
  file.Write("newer", 5);
  EXPECT_EQ(Contents(Path("real/t.txt")), "new");
  file.Abandon();
  EXPECT_EQ(Contents(Path("real/t.txt")), "new");
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir / "real"), {})), 2u);
}

// Where a new file has a name (systems without unnamed files, or the moment
// it is linked into place), a run that was killed leaves it; the next run
// that writes the same target removes it, and nothing else: not one whose
// writer still holds it (whatever its process id says: a writer in another
// PID namespace has an id that means nothing here), not one for another
// target, and none of the user's own files, whatever their names look like.
TEST_F(HeadlessOutputFile, OnlyNewFilesOfEndedRunsForTheSameTargetAreRemoved) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const auto named = [](const char* format, pid_t pid) {
    char name[96];
    std::snprintf(name, sizeof name, format, static_cast<long>(pid));
    return std::string(name);
  };
  const struct {
    std::string name;
    bool held;  // its writer is at work and holds it
    bool removed;
  } cases[] = {
      {named(".zentorix-new.%lx.0badf00d.t.txt", child), false, true},
      {named(".zentorix-new.%lx.00000001.t.txt", getpid()), false, true},  // an id reused
      {named(".zentorix-new.%lx.00000002.t.txt", child), true, false},     // another namespace
      {named(".zentorix-new.%lx.00000004.t.txt", getppid()), true, false},
      {named(".zentorix-new.%lx.00000003.u.txt", child), false, false},  // another target
      {named(".zentorix-new.%lx.0003.t.txt", child), false, false},
      {named(".zentorix-new.%lX.0BADF00D.t.txt", child), false, false},
      {named(".zt%lx.0001.t.txt", child), false, false},
      {".ztab.cfg", false, false},
      {".ztc0ffee.txt", false, false},
      {".ztnot-ours", false, false},
  };
  std::vector<int> holds;
  for (const auto& c : cases) {
    std::ofstream(Path(c.name.c_str())) << "keep";
    if (!c.held) continue;
    holds.push_back(open(Path(c.name.c_str()).c_str(), O_RDONLY));
    ASSERT_EQ(flock(holds.back(), LOCK_EX), 0);
  }
  Replace(Path("t.txt"));
  for (const auto& c : cases) {
    EXPECT_EQ(!fs::exists(Path(c.name.c_str())), c.removed) << c.name;
  }
  for (const int fd : holds) close(fd);
}

// A file with a second hard link whose name is swapped for a link to
// another file during the run: the name gets the new contents, and neither
// the other file nor the other name is written.
TEST_F(HeadlessOutputFile, NameSwappedDuringTheRunWritesNoOtherFile) {
  const std::string target = Path("out.trace");
  { std::ofstream(target) << "old"; }
  fs::create_hard_link(target, Path("out.link"));
  { std::ofstream(Path("victim.txt")) << "precious"; }
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(target, error)) << error;
  file.Write("new", 3);
  fs::remove(target);
  fs::create_symlink("victim.txt", target);
  EXPECT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Contents(Path("victim.txt")), "precious");
  EXPECT_EQ(Contents(Path("out.link")), "old");
  EXPECT_EQ(Contents(target), "new");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(FilesInDir(), 3u) << "nothing left behind";
}

TEST(KeptFileName, TakesTheMarkBeforeTheExtension) {
  struct Case {
    const char* base;
    int n;
    const char* kept;
  };
  const Case cases[] = {
      {"session.mouse", 1, "session-kept.mouse"}, {"session.mouse", 2, "session-kept-2.mouse"},
      {"shot.png", 3, "shot-kept-3.png"},         {"NAME", 1, "NAME-kept"},
      {".profile", 1, ".profile-kept"},           {"a.tar.gz", 1, "a.tar-kept.gz"},
      {"trailing.", 1, "trailing-kept."},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptFileName(c.base, c.n), c.kept) << c.base;
  const std::string longest(kMaxFileName - 4, 'x');
  const std::string kept = KeptFileName(longest + ".png", 12);
  EXPECT_EQ(kept.size(), kMaxFileName);
  EXPECT_TRUE(kept.ends_with("x-kept-12.png")) << kept;
}

// A finished file whose target's name cannot be taken (a folder was put
// there during the run) is kept beside it under a free name, never over a
// file that is there.
TEST_F(HeadlessOutputFile, FinishedFileThatCannotTakeItsNameIsKeptBesideIt) {
  struct Case {
    const char* target;
    std::vector<const char*> taken;  // files there before
    const char* kept;
  };
  const Case cases[] = {
      {"session.mouse", {}, "session-kept.mouse"},
      {"shot.png", {"shot-kept.png"}, "shot-kept-2.png"},
      {"NAME", {"NAME-kept", "NAME-kept-2"}, "NAME-kept-3"},
  };
  for (const Case& c : cases) {
    for (const char* taken : c.taken) std::ofstream(Path(taken)) << "mine";
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.Open(Path(c.target), error)) << error;
    file.Write("new contents", 12);
    fs::create_directory(Path(c.target));
    EXPECT_FALSE(file.Commit(error));
    EXPECT_EQ(error, Path(c.target) +
                         " not written: Is a directory; the new contents are kept in " +
                         Path(c.kept));
    EXPECT_EQ(Contents(Path(c.kept)), "new contents") << c.target;
    for (const char* taken : c.taken) EXPECT_EQ(Contents(Path(taken)), "mine") << taken;
    EXPECT_EQ(FilesInDir(), c.taken.size() + 2) << "the folder, the kept file and the user's own";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST_F(HeadlessOutputFile, LongestFileNameCanBeReplaced) {
  for (const size_t length : {254u, 255u}) {
    const std::string path = Path(std::string(length, 'n').c_str());
    { std::ofstream(path) << "old"; }
    Replace(path);
    EXPECT_EQ(Contents(path), "new") << length;
    fs::remove(path);
  }
}

TEST_F(HeadlessOutputFile, SameFileComparesFilesNotNames) {
  { std::ofstream(Path("a.txt")) << "a"; }
  fs::create_symlink("a.txt", Path("link.txt"));
  fs::create_hard_link(Path("a.txt"), Path("hard.txt"));
  fs::create_directory(dir / "sub");
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {Path("a.txt"), Path("sub/../a.txt"), true},
      {Path("a.txt"), Path("link.txt"), true},
      {Path("a.txt"), Path("hard.txt"), true},
      {Path("new.txt"), Path("sub/../new.txt"), true},  // neither there yet
      {Path("a.txt"), Path("new.txt"), false},
      {Path("new.txt"), Path("other.txt"), false},
      {"/dev/null", "/dev/null", false},  // a device takes any number of writers
  };
  for (const auto& c : cases) EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A full disk: the device takes no byte, and the error shows when the buffer
// is flushed.
TEST_F(HeadlessOutputFile, FullDeviceFailsTheCommitWithTheReason) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open("/dev/full", error)) << error;
  EXPECT_TRUE(file.WrittenInPlace()) << "a device is written in place";
  FileTraceSink sink(file);
  sink.TraceLine("ClearDevice");
  EXPECT_FALSE(file.Commit(error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST_F(HeadlessOutputFile, TraceSinkWritesOneLinePerCall) {
  const std::string path = Path("t.txt");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  FileTraceSink sink(file);
  sink.TraceLine("ClearDevice");
  sink.TraceLine("OutTextXY 0 0 \"0\"");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Contents(path), "ClearDevice\nOutTextXY 0 0 \"0\"\n");
}

TEST_F(HeadlessOutputFile, PngHoldsEveryPixelInItsPaletteColourAsEightBitRgb) {
  Picture picture;
  picture.width = 5;
  picture.height = 4;
  for (int i = 0; i < 20; ++i) picture.indices.push_back(static_cast<uint8_t>(i));  // 16..19 wrap

  const std::string path = Path("p.png");
  OutputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  ASSERT_TRUE(CommitPng(file, picture, pc::kEgaPalette, error)) << error;

  const PngFile png = ReadPng(path);
  ASSERT_TRUE(png.error.empty()) << png.error;
  EXPECT_EQ(png.width, 5u);
  EXPECT_EQ(png.height, 4u);
  EXPECT_EQ(png.bitDepth, 8);
  EXPECT_EQ(png.colourType, 2) << "truecolour RGB, no alpha";
  ASSERT_EQ(png.rgb.size(), 60u);
  for (size_t i = 0; i < 20; ++i) {
    const uint32_t colour = pc::kEgaPalette[i % 16];
    const uint32_t got =
        (uint32_t{png.rgb[3 * i]} << 16) | (uint32_t{png.rgb[3 * i + 1]} << 8) | png.rgb[3 * i + 2];
    EXPECT_EQ(got, colour) << "pixel " << i;
  }
}

TEST(HeadlessPicture, EmptyOrMisshapenPictureIsNotWritten) {
  Picture wrongSize;
  wrongSize.width = 2;
  wrongSize.height = 2;
  wrongSize.indices = {0, 1, 2};
  for (const Picture& picture : {Picture{}, wrongSize}) {
    std::string error;
    EXPECT_FALSE(WritePng(nullptr, picture, pc::kEgaPalette, error));
    EXPECT_EQ(error, "no picture to write");
  }
}

}  // namespace
}  // namespace headless
