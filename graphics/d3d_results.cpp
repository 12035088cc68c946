// Result names for the renderer's failure messages.
#include "graphics/d3d_results.h"

#include "platform/gpu_constants.h"
#include "runtime/convert.h"
#include "runtime/log.h"

std::string d3dErrorName(int32_t result) {
  switch (result) {
    case kGpuOk: return "D3D_OK";
    case kGpuOkNoAutoGen: return "D3DOK_NOAUTOGEN";
    case kGpuOutOfMemory: return "E_OUTOFMEMORY";
    case kGpuErrOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
    case kGpuErrWasStillDrawing: return "D3DERR_WASSTILLDRAWING";
    case kGpuErrWrongTextureFormat: return "D3DERR_WRONGTEXTUREFORMAT";
    case kGpuErrUnsupportedColorOperation: return "D3DERR_UNSUPPORTEDCOLOROPERATION";
    case kGpuErrUnsupportedColorArg: return "D3DERR_UNSUPPORTEDCOLORARG";
    case kGpuErrUnsupportedAlphaOperation: return "D3DERR_UNSUPPORTEDALPHAOPERATION";
    case kGpuErrUnsupportedAlphaArg: return "D3DERR_UNSUPPORTEDALPHAARG";
    case kGpuErrTooManyOperations: return "D3DERR_TOOMANYOPERATIONS";
    case kGpuErrConflictingTextureFilter: return "D3DERR_CONFLICTINGTEXTUREFILTER";
    case kGpuErrUnsupportedFactorValue: return "D3DERR_UNSUPPORTEDFACTORVALUE";
    case kGpuErrConflictingRenderState: return "D3DERR_CONFLICTINGRENDERSTATE";
    case kGpuErrUnsupportedTextureFilter: return "D3DERR_UNSUPPORTEDTEXTUREFILTER";
    case kGpuErrConflictingTexturePalette: return "D3DERR_CONFLICTINGTEXTUREPALETTE";
    case kGpuErrDriverInternalError: return "D3DERR_DRIVERINTERNALERROR";
    case kGpuErrNotFound: return "D3DERR_NOTFOUND";
    case kGpuErrMoreData: return "D3DERR_MOREDATA";
    case kGpuErrDeviceLost: return "D3DERR_DEVICELOST";
    case kGpuErrDeviceNotReset: return "D3DERR_DEVICENOTRESET";
    case kGpuErrNotAvailable: return "D3DERR_NOTAVAILABLE";
    case kGpuErrInvalidDevice: return "D3DERR_INVALIDDEVICE";
    case kGpuErrInvalidCall: return "D3DERR_INVALIDCALL";
    case kGpuErrDriverInvalidCall: return "D3DERR_DRIVERINVALIDCALL";
  }
  // The cast keeps the 32-bit pattern of negative results, so -1 is shown as FFFFFFFF.
  return "D3DERR_NOTFAUND " + itos16(static_cast<uint32_t>(result));
}

namespace {
// Starts false, so every failure is reported until a loader calls holdBudgetReports(true).
bool s_budgetReportsHeld = false;
}

void holdBudgetReports(bool hold) { s_budgetReportsHeld = hold; }
bool budgetReportsHeld() { return s_budgetReportsHeld; }

void reportDeviceError(const char* operation, int32_t result) {
  // Only out-of-video-memory results are held back. Every other code is still reported while held.
  if (result == kGpuErrOutOfVideoMemory && s_budgetReportsHeld) return;
  // The operation text is joined to the name with no separator, so callers end it with a space, as
  // in "CreateDevice ".
  reportError(std::string(operation) + d3dErrorName(result));
}
