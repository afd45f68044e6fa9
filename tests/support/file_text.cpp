/*
 * Reads and writes whole files in binary mode, so that tests compare the exact bytes on disk.
 */
#include "support/file_text.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kovane::testing {

std::string readText(const std::filesystem::path& path) {
  // If the open fails, the iterator starts at its end and the result is empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kovane::testing
