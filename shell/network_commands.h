// Network commands: a file downloaded into a string, and whether the network is up.
#pragma once

void cmd_fileDownload(void* vm);    // URL, result 2: the body, or "" on any failure
void cmd_isNetworkAlive(void* vm);  // result 1: 1 when a network connection is up
