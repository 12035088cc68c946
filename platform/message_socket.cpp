// The message socket over an AF_UNIX datagram socket.
#include "platform/message_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxPayload = 64 * 1024;

int g_socket = -1;
std::string g_path;

bool socketAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A name that answers belongs to a running program; one that refuses is left over.
bool nameInUse(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return true;
  const bool alive = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return alive;
}

}  // namespace

int platformOpenMessageSocket(const char* windowClass) {
  if (g_socket >= 0) return 1;
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || !*folder || !windowClass || !*windowClass) return 0;
  std::string name = windowClass;
  for (char& c : name)
    if (c == '/') c = '_';  // a class name is one file name
  std::string path = std::string(folder) + (std::string(folder).back() == '/' ? "" : "/") + name;
  sockaddr_un address;
  if (!socketAddress(path, &address)) return 0;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || st.st_uid != getuid() || nameInUse(address)) return 0;
    unlink(path.c_str());
  }
  const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return 0;
  // Made with mode 0600 from the start: no moment in which others may write to it.
  const mode_t previous = umask(0177);
  const int bound = bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(previous);
  if (bound != 0) {
    close(s);
    return 0;
  }
  g_socket = s;
  g_path = path;
  return 1;
}

bool platformReceiveMessages(std::string* payloads) {
  if (g_socket < 0) return false;
  std::vector<char> buffer(kMaxPayload + 1);
  bool any = false;
  payloads->clear();
  for (;;) {
    // MSG_TRUNC gives the datagram's real length: a longer one is dropped whole.
    const ssize_t n = recv(g_socket, buffer.data(), buffer.size(), MSG_TRUNC);
    if (n < 0) break;
    if (static_cast<size_t>(n) > kMaxPayload) continue;
    if (any) payloads->push_back(',');
    payloads->append(buffer.data(), static_cast<size_t>(n));
    any = true;
  }
  return any;
}

void platformCloseMessageSocket() {
  if (g_socket < 0) return;
  close(g_socket);
  unlink(g_path.c_str());
  g_socket = -1;
  g_path.clear();
}
