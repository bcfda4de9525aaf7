/*
 * Helpers for the tool tests. RunTool starts a tool as a child process, captures its standard
 * output and error in temporary files and returns them with the exit code. EncodePng and
 * EncodeJpeg turn an RGBA image into file bytes through stb_image_write, with Append collecting
 * its output. PixelOf reads one pixel of a 24-bit bottom-up bitmap, and Inflate unpacks a
 * compressed block.
 */
#include "ToolTestKit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "storage/Packer.h"
#include "support/TestKit.h"
#include "toolkit/Bytes.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

extern char** environ;

TToolRun RunTool(const std::string& program, const std::vector<std::string>& args) {
  TTempDir dir;
  const std::string out = dir.File("out"), err = dir.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child are opened onto the files, so all of its output is captured
  // whatever its size.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn takes non-const char pointers. The strings stay alive in program and args until
  // the child has been started.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  TToolRun run;
  // If the spawn fails, or the child ends by a signal, Status keeps its initial value while Out
  // and Err are still read from the files.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.Out = ReadFileBytes(out);
  run.Err = ReadFileBytes(err);
  return run;
}

namespace {

// stb_image_write may call this several times, and each chunk is appended to the std::string
// passed as context.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

std::string EncodePng(const TRgbaImage& image) {
  std::string file;
  stbi_write_png_to_func(Append, &file, image.Width, image.Height, 4, image.Pixels.data(),
                         image.Width * 4);
  return file;
}

std::string EncodeJpeg(const TRgbaImage& image) {
  std::string file;
  // 100 is the JPEG quality, the least lossy setting.
  stbi_write_jpg_to_func(Append, &file, image.Width, image.Height, 4, image.Pixels.data(), 100);
  return file;
}

std::array<int, 3> PixelOf(const std::string& bmp, int x, int y) {
  const auto width = static_cast<int>(GetLe(bmp, 18, 4));
  const auto height = static_cast<int>(GetLe(bmp, 22, 4));
  // Rows are padded to a multiple of 4 bytes. For width 3: (9 + 3) / 4 × 4 = 12.
  const int stride = (width * 3 + 3) / 4 * 4;
  // Rows are stored bottom-up, so image row y lies at stored row height − 1 − y. This holds only
  // for a positive height.
  const auto at = static_cast<std::size_t>(54 + (height - 1 - y) * stride + x * 3);
  const auto byte = [&](std::size_t i) {
    // at() throws when the pixel lies outside the bytes.
    return static_cast<int>(static_cast<unsigned char>(bmp.at(i)));
  };
  return {byte(at), byte(at + 1), byte(at + 2)};
}

std::string Inflate(const std::string& block) {
  std::string out;
  // A failed unpack returns an empty string, which looks the same as an empty block.
  if (!Decompress(block.data(), block.size(), out)) out.clear();
  return out;
}
