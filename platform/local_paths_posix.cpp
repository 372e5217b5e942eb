#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/internal/path_text_parts.hpp"
#include "platform/local_paths.hpp"
#include "text/ascii.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = text::ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

// The path of a file:// URI (RFC 8089): "file:///p", or "file://localhost/p".
std::expected<std::string, std::string> path_of_uri(std::string_view uri) {
  std::string_view rest = uri.substr(7);
  // Ten characters are matched but nine removed, so that the slash stays as the start of the path.
  if (text::starts_with_ignoring_ascii_case(rest, "localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::unexpected("it names a file on another computer");
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '?' || rest[i] == '#') break;
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    // Both digits must lie inside the text: in "/a%2" the "%" is at 2 and the size is 4, so both
    // become -1 and the escape is refused.
    const int high = i + 2 < rest.size() ? hex_digit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? hex_digit(rest[i + 2]) : -1;
    if (high < 0 || low < 0) return std::unexpected("its %-escapes are damaged");
    const char c = static_cast<char>(high * 16 + low);
    // A zero byte would end the path early once it reaches stat as a C string.
    if (c == '\0') return std::unexpected("its %-escapes are damaged");
    path.push_back(c);
    i += 2;
  }
  return path;
}

}  // namespace

std::expected<fs::path, std::string> local_path(std::string_view argument) {
  std::string path;
  if (text::starts_with_ignoring_ascii_case(argument, "file://")) {
    auto decoded = path_of_uri(argument);
    if (!decoded) return std::unexpected(decoded.error());
    path = std::move(*decoded);
  } else if (argument.find("://") != std::string_view::npos &&
             argument.find('/') > argument.find("://")) {
    return std::unexpected("it is an address, not a folder on this computer");
  } else if (argument == "~" || argument.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::unexpected("there is no home folder");
    path = std::string(home) + std::string(argument.substr(1));
  } else {
    path = std::string(argument);
  }
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return std::unexpected(error.message());
  return absolute.lexically_normal();
}

StartFolder start_folder(std::string_view argument) {
  if (argument.empty()) return {};
  // A Windows path is the program's own path text.
  if (path_text_parts::has_drive_letter(argument)) return {std::string(argument), ""};
  const auto path = local_path(argument);
  if (!path) return {std::nullopt, std::string(argument) + ": " + path.error()};
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder.
  if (::stat(path->c_str(), &st) != 0) {
    const std::string why =
        errno == ENOENT || errno == ENOTDIR ? "there is no such folder" : std::strerror(errno);
    return {std::nullopt, path->string() + ": " + why};
  }
  fs::path folder = *path;
  if (!S_ISDIR(st.st_mode)) folder = folder.parent_path();
  std::string text = folder.string();
  // "/a/b/" and "/a/b" are the same folder; the run adds its own separator.
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return {std::move(text), ""};
}

}  // namespace platform
