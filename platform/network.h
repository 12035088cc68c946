// The network services scripts may use: one HTTP(S) download into memory, and whether the
// machine has a live network connection.
#pragma once
#include <cstdint>
#include <string>

// Fetches `url` (http or https) with one GET request. On success `body` holds the whole
// body and the result is its declared length; on any failure the result is 0 and `body`
// holds one of the fixed English error texts ("InternetCrackUrl Error", "HttpSendRequest
// Error", "HttpQueryInfo Error", "File Size 0" ...). Blocks the caller for the transfer.
uint32_t httpGet(const char* url, std::string& body);

// Non-zero when a running interface other than loopback has an address.
int checkNetworkAlive();
