#include "platform/PictureLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PictureData.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using testing::PictureFixture;

class PictureLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pennaro-loader-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Put(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path dir_;
};

TEST_F(PictureLoader, JpegFilesKeepTheirBytesByExtension) {
  const std::string jpeg = PictureFixture("tiny.jpg");
  ASSERT_FALSE(jpeg.empty());
  for (const char* name : {"a.jpg", "b.jpeg", "C.JPG", "d.JpEg"}) {
    SCOPED_TRACE(name);
    auto g = LoadPictureFile(Put(name, jpeg));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Kind(), TGraphicKind::JPEGImage);
    EXPECT_EQ(static_cast<const TJPEGImage&>(*g).Bytes(), jpeg);
    EXPECT_EQ(g->Width(), 16);
    EXPECT_EQ(g->Height(), 8);
  }
}

TEST_F(PictureLoader, BitmapFilesAreDecoded) {
  auto g = LoadPictureFile(Put("x.BMP", PictureFixture("rgb24.bmp")));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->Kind(), TGraphicKind::Bitmap);
  const auto& b = static_cast<const TBitmap&>(*g);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(b.Pixel(2, 1), 0x123456u);
}

TEST_F(PictureLoader, TheBytesDecideWhatAPictureNameHolds) {
  struct Case {
    const char* name;
    const char* fixture;
    TGraphicKind kind;
    int width, height;
  };
  // Linked pictures are often saved under another format's extension.
  const Case cases[] = {
      {"p.png", "tiny.png", TGraphicKind::PNGImage, 0, 0},  {"P.PNG", "tiny.png", TGraphicKind::PNGImage, 0, 0},
      {"g.gif", "tiny.gif", TGraphicKind::PNGImage, 0, 0},  {"png.jpg", "tiny.png", TGraphicKind::PNGImage, 0, 0},
      {"png.bmp", "tiny.png", TGraphicKind::PNGImage, 0, 0}, {"gif.jpeg", "tiny.gif", TGraphicKind::PNGImage, 0, 0},
      {"jpeg.png", "tiny.jpg", TGraphicKind::JPEGImage, 16, 8}, {"bmp.gif", "rgb24.bmp", TGraphicKind::Bitmap, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = PictureFixture(c.fixture);
    ASSERT_FALSE(bytes.empty());
    auto g = LoadPictureFile(Put(c.name, bytes));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Kind(), c.kind);
    EXPECT_GT(g->Width(), 0);
    if (c.width > 0) {
      EXPECT_EQ(g->Width(), c.width);
      EXPECT_EQ(g->Height(), c.height);
    }
  }
}

TEST_F(PictureLoader, EverythingElseIsNotLoadable) {
  // Only picture names are read: a metafile or a picture under another name stays unread.
  EXPECT_EQ(LoadPictureFile(Put("m.wmf", PictureFixture("vector.wmf"))), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("e.emf", PictureFixture("vector.emf"))), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("noextension", PictureFixture("tiny.jpg"))), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("picture.txt", PictureFixture("tiny.png"))), nullptr);
  // The dot of a folder name is no extension.
  fs::create_directories(dir_ / "pics.jpg");
  EXPECT_EQ(LoadPictureFile(Put("pics.jpg/file", PictureFixture("tiny.jpg"))), nullptr);
  EXPECT_EQ(LoadPictureFile((dir_ / "missing.jpg").string()), nullptr);
  EXPECT_EQ(LoadPictureFile(""), nullptr);
  // Data that is no raster picture, or does not load, under a picture name.
  EXPECT_EQ(LoadPictureFile(Put("text.jpg", "not a jpeg")), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("wmf.png", PictureFixture("vector.wmf"))), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("cut.png", PictureFixture("tiny.png").substr(0, 40))), nullptr);
  EXPECT_EQ(LoadPictureFile(Put("empty.bmp", "")), nullptr);
}

TEST_F(PictureLoader, OnlyRegularFilesAreRead) {
  // A folder, and a FIFO that would block a reader forever.
  fs::create_directories(dir_ / "folder.jpg");
  EXPECT_EQ(LoadPictureFile((dir_ / "folder.jpg").string()), nullptr);
  const std::string fifo = (dir_ / "pipe.jpg").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadPictureFile(fifo), nullptr);
  // A link to a regular file is followed.
  const std::string target = Put("real.jpg", PictureFixture("tiny.jpg"));
  fs::create_symlink(target, dir_ / "link.jpg");
  EXPECT_NE(LoadPictureFile((dir_ / "link.jpg").string()), nullptr);
}

TEST_F(PictureLoader, AFileLargerThanAPictureMayBeIsNotRead) {
  // A JPEG header, then a hole: 2 GB that take no disk and, unread, no memory.
  const std::string big = Put("big.jpg", PictureFixture("tiny.jpg"));
  fs::resize_file(big, std::uintmax_t{2} << 30);
  EXPECT_EQ(LoadPictureFile(big), nullptr);
  const std::string limit = Put("limit.jpg", PictureFixture("tiny.jpg"));
  fs::resize_file(limit, static_cast<std::uintmax_t>(kMaxPictureFileBytes));
  EXPECT_NE(LoadPictureFile(limit), nullptr);  // a JPEG's bytes after its frame header are not looked at
}

TEST_F(PictureLoader, TheFolderTreeOfAFile) {
  fs::create_directories(dir_ / "doc" / "pics");
  fs::create_directories(dir_ / "doc2");
  const std::string doc = (dir_ / "doc").string();
  Put("doc/pics/a.jpg", "x");
  Put("doc2/b.jpg", "x");
  Put("c.jpg", "x");
  fs::create_symlink(dir_ / "c.jpg", dir_ / "doc" / "out.jpg");
  fs::create_symlink(dir_ / "doc" / "pics" / "a.jpg", dir_ / "doc" / "in.jpg");
  struct Case {
    std::string file;
    bool inside;
  };
  const Case cases[] = {
      {doc + "/pics/a.jpg", true},      {doc + "/pics/../pics/a.jpg", true}, {doc + "/in.jpg", true},
      {doc + "/../c.jpg", false},       {doc + "/out.jpg", false},           {(dir_ / "doc2/b.jpg").string(), false},
      {doc + "/pics/missing.jpg", false}, {doc, false},                      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInFolderTree(c.file, doc), c.inside) << c.file;
    EXPECT_EQ(IsInFolderTree(c.file, doc + "/"), c.inside) << c.file;
  }
  EXPECT_FALSE(IsInFolderTree(doc + "/pics/a.jpg", ""));
}

}  // namespace
}  // namespace pennaro
