// One HTTP(S) GET into memory over libcurl, with short fixed time-outs and no redirects.
// A peer that stalls is dropped after 2 s without a byte, and one that stays below 1 KiB/s
// for 30 s; a live transfer may take as long as it needs.
#include <chrono>
#include <cstring>

#include "platform/curl_library.h"
#include "platform/network.h"

namespace {

// The loaded library; httpGet checks that it is there before anything uses it.
const CurlLibrary& lib() { return *curlLibrary(); }

constexpr size_t kUrlPartLimit = 1024;              // one buffer per URL part
constexpr curl_off_t kLargestBody = 64 * 1024 * 1024;  // larger declared bodies are refused
constexpr long kConnectTimeoutMs = 2000;
constexpr auto kStallTime = std::chrono::milliseconds(2000);
constexpr int kStallCheckMs = 50;  // how often a silent transfer looks at its clock
constexpr curl_off_t kSlowBytesPerSecond = 1024;
constexpr long kSlowMs = 30000;

const char kCrackUrlError[] = "InternetCrackUrl Error";
const char kOpenError[] = "InternetOpen Error";
const char kOpenRequestError[] = "HttpOpenRequest Error";
const char kSendRequestError[] = "HttpSendRequest Error";
const char kQueryInfoError[] = "HttpQueryInfo Error";
const char kFileSizeZero[] = "File Size 0";

struct Transfer {
  CURL* curl = nullptr;
  std::string* body = nullptr;
  curl_off_t declared = -1;  // the response's content length, -1 until the body starts
  curl_off_t stored = 0;
  const char* failure = nullptr;  // set when a callback stops the transfer
  // Start of the slow stretch: the time and the bytes then.
  std::chrono::steady_clock::time_point paceTime = std::chrono::steady_clock::now();
  curl_off_t paceBytes = 0;
  // When the last header or body bytes came (the request going out counts as the first).
  std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
};

// A transfer keeps pace while at least 1 KiB per second has come since the mark, which
// then moves up; one that falls behind for 30 s is stopped. (runTransfer watches the 2 s
// stall.)
int watchPace(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  Transfer& t = *static_cast<Transfer*>(user);
  const auto now = std::chrono::steady_clock::now();
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.paceTime).count();
  if ((received - t.paceBytes) * 1000 >= kSlowBytesPerSecond * ms) {
    t.paceTime = now;
    t.paceBytes = received;
    return 0;
  }
  return ms >= kSlowMs ? 1 : 0;
}

// The declared length is known once the first body bytes arrive; a body without one
// (chunked) or one too large to hold is stopped before anything is stored.
size_t storeBody(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  t.lastByte = std::chrono::steady_clock::now();
  if (t.declared < 0) {
    curl_off_t length = -1;
    if (lib().easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
      t.failure = kQueryInfoError;
      return CURL_WRITEFUNC_ERROR;
    }
    if (length > kLargestBody) {
      t.failure = kSendRequestError;
      return CURL_WRITEFUNC_ERROR;
    }
    t.declared = length;
    t.body->assign(static_cast<size_t>(length), '\0');
  }
  const curl_off_t room = t.declared - t.stored;
  const size_t kept = static_cast<curl_off_t>(bytes) < room ? bytes : static_cast<size_t>(room);
  if (kept) std::memcpy(t.body->data() + t.stored, data, kept);
  t.stored += static_cast<curl_off_t>(kept);
  return bytes;
}

size_t noteHeader(char*, size_t size, size_t count, void* user) {
  static_cast<Transfer*>(user)->lastByte = std::chrono::steady_clock::now();
  return size * count;
}

// Splits the URL; only http and https with every part within its buffer are taken, and
// credentials are dropped so that they are never sent.
CURLU* parseUrl(const char* url) {
  if (!url || std::strlen(url) >= 4 * kUrlPartLimit) return nullptr;
  CURLU* parts = lib().url();
  if (!parts) return nullptr;
  char* scheme = nullptr;
  bool good = lib().url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
              lib().url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
  lib().free(scheme);
  for (CURLUPart part : {CURLUPART_HOST, CURLUPART_PATH, CURLUPART_QUERY}) {
    char* text = nullptr;
    if (!good) break;
    if (lib().url_get(parts, part, &text, 0) == CURLUE_OK && std::strlen(text) >= kUrlPartLimit) good = false;
    lib().free(text);
  }
  if (good)
    good = lib().url_set(parts, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
           lib().url_set(parts, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
           lib().url_set(parts, CURLUPART_FRAGMENT, nullptr, 0) == CURLUE_OK;
  if (!good) {
    lib().url_cleanup(parts);
    return nullptr;
  }
  return parts;
}

bool configure(CURL* curl, CURLU* parts, Transfer& t, curl_slist* headers) {
  return lib().easy_setopt(curl, CURLOPT_CURLU, parts) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchPace) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_XFERINFODATA, &t) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_WRITEFUNCTION, storeBody) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_HEADERFUNCTION, noteHeader) == CURLE_OK &&
         lib().easy_setopt(curl, CURLOPT_HEADERDATA, &t) == CURLE_OK;
}

// Whether the request has gone out: until then the connect time-out watches the transfer.
bool requestSent(CURL* curl) {
  curl_off_t us = 0;
  return lib().easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &us) == CURLE_OK && us > 0;
}

// Runs the transfer to its end, or stops it once no byte has come for 2 s. libcurl's own
// low-speed check averages over its window and notices a stall only seconds later, so the
// transfer is driven here and looks at the time of its last byte between waits.
CURLcode runTransfer(CURL* curl, Transfer& t) {
  CURLM* multi = lib().multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (lib().multi_add_handle(multi, curl) != CURLM_OK) {
    lib().multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  CURLcode result = CURLE_OPERATION_TIMEDOUT;
  for (bool done = false; !done;) {
    int running = 0;
    if (lib().multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    int queued = 0;
    while (CURLMsg* m = lib().multi_info_read(multi, &queued)) {
      if (m->msg == CURLMSG_DONE) {
        result = m->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (!requestSent(curl)) t.lastByte = now;
    else if (now - t.lastByte >= kStallTime) break;
    lib().multi_poll(multi, nullptr, 0, kStallCheckMs, nullptr);
  }
  lib().multi_remove_handle(multi, curl);
  lib().multi_cleanup(multi);
  return result;
}

uint32_t fail(std::string& body, const char* text) {
  body = text;
  return 0;
}

}  // namespace

uint32_t httpGet(const char* url, std::string& body) {
  // Without the library nothing can be opened, as when the system refuses a session.
  if (!curlLibrary()) return fail(body, kOpenError);
  CURLU* parts = parseUrl(url);
  if (!parts) return fail(body, kCrackUrlError);
  CURL* curl = lib().easy_init();
  if (!curl) {
    lib().url_cleanup(parts);
    return fail(body, kOpenError);
  }
  // No accept types and a fresh copy from the server, never from a cache on the way.
  curl_slist* headers = lib().slist_append(nullptr, "Accept:");
  curl_slist* more = headers ? lib().slist_append(headers, "Cache-Control: no-cache") : nullptr;
  if (more) headers = more;

  Transfer t;
  t.curl = curl;
  t.body = &body;
  uint32_t result = 0;
  if (!more || !configure(curl, parts, t, headers)) {
    fail(body, kOpenRequestError);
  } else {
    const CURLcode done = runTransfer(curl, t);
    if (t.failure) {
      fail(body, t.failure);
    } else if (done != CURLE_OK) {
      // Resolve, connect, TLS, a stall, or a body that ended short of its length.
      fail(body, kSendRequestError);
    } else if (t.declared < 0) {
      // No body bytes came: either the length is missing or it is 0.
      curl_off_t length = -1;
      if (lib().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        fail(body, kQueryInfoError);
      else
        fail(body, length == 0 ? kFileSizeZero : kSendRequestError);
    } else if (t.declared == 0) {
      fail(body, kFileSizeZero);
    } else if (t.stored < t.declared) {
      fail(body, kSendRequestError);
    } else {
      result = static_cast<uint32_t>(t.declared);
    }
  }
  lib().slist_free_all(headers);
  lib().easy_cleanup(curl);
  lib().url_cleanup(parts);
  return result;
}
