// Names of the DirectSound result codes that sound reports carry.
#include <cstdint>
#include <string>

#include "runtime/convert.h"
#include "sound/sound_device.h"

namespace {

// Pairs a result code, held as an unsigned 32-bit value, with its DirectSound name.
struct ResultName {
  uint32_t code;
  const char* name;
};

// The codes are unique, and the lookup walks the table linearly.
constexpr ResultName kResultNames[] = {
    {0x00000000, "DS_OK"},
    {0x0878000A, "DS_NO_VIRTUALIZATION"},
    {0x80004001, "DSERR_UNSUPPORTED"},
    {0x80004002, "DSERR_NOINTERFACE"},
    {0x80004005, "DSERR_GENERIC"},
    {0x80040110, "DSERR_NOAGGREGATION"},
    {0x80070005, "DSERR_ACCESSDENIED"},
    {0x8007000E, "DSERR_OUTOFMEMORY"},
    {0x80070057, "DSERR_INVALIDPARAM"},
    {0x8878000A, "DSERR_ALLOCATED"},
    {0x8878001E, "DSERR_CONTROLUNAVAIL"},
    {0x88780032, "DSERR_INVALIDCALL"},
    {0x88780046, "DSERR_PRIOLEVELNEEDED"},
    {0x88780064, "DSERR_BADFORMAT"},
    {0x88780078, "DSERR_NODRIVER"},
    {0x88780082, "DSERR_ALREADYINITIALIZED"},
    {0x88780096, "DSERR_BUFFERLOST"},
    {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
    {0x887800AA, "DSERR_UNINITIALIZED"},
    {0x887800B4, "DSERR_BUFFERTOOSMALL"},
    {0x887800BE, "DSERR_DS8_REQUIRED"},
    {0x887800C8, "DSERR_SENDLOOP"},
    {0x887800D2, "DSERR_BADSENDBUFFERGUID"},
    {0x887800DC, "DSERR_FXUNAVAILABLE"},
    {0x88781161, "DSERR_OBJECTNOTFOUND"},
};

}  // namespace

std::string dsResultName(int32_t result) {
  // The signed result is taken as unsigned, so negative failure codes such as 0x80004005 match the
  // table entries.
  const uint32_t code = static_cast<uint32_t>(result);
  for (const ResultName& entry : kResultNames)
    if (entry.code == code) return entry.name;
  // An unknown code gets a fixed prefix and the code as itos16 renders it, so the report still
  // carries the raw value.
  return "DSERR_NOTFAUND " + itos16(code);
}
