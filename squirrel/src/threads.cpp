// Cooperative threads: newthread, suspend and the thread methods.
#include "native.h"

void RegisterThreadLib(SQVM *, SQTable *) {}

void RegisterThreadDelegate(SQSharedState *, SQTable *) {}
