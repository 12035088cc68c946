/* Compiled as C: the plug-in header is valid C, declares every C-linkage export (each
   address below needs a declaration) and keeps its records' 64-bit layout. Loading the
   plug-in (RTLD_NOW) fails when the engine does not export one of these names. */
#include <stddef.h>

#include "plugins/engine_plugin.h"

_Static_assert(sizeof(EngineImage) == 296, "image record size");
_Static_assert(offsetof(EngineImage, left) == 256, "image placement offset");
_Static_assert(offsetof(EngineImage, pixelCount) == 280, "image pixel count offset");
_Static_assert(offsetof(EngineImage, pixels) == 288, "image pixels offset");
_Static_assert(sizeof(EngineSquirrelMember) == 32, "class member size");
_Static_assert(offsetof(EngineSquirrelMember, typeMask) == 24, "class member type mask offset");

#define EXPORT(name) (const void*)&name

/* The 107 C-linkage exports, by family; the 21 string forms are in family_plugin.cpp. */
__attribute__((used)) const void* const kCExports[] = {
    /* Number and string conversions: the 21 buffer forms. */
    EXPORT(atod10), EXPORT(atof10), EXPORT(atoi10), EXPORT(atoi16), EXPORT(atoi32), EXPORT(atoll10),
    EXPORT(atoul10), EXPORT(atoull10), EXPORT(atoull16), EXPORT(atoull32), EXPORT(dtoa10), EXPORT(ftoa10),
    EXPORT(itoa10), EXPORT(itoa16), EXPORT(itoa32), EXPORT(lltoa10), EXPORT(ttoa10), EXPORT(ulltoa10),
    EXPORT(ulltoa16), EXPORT(ulltoa32), EXPORT(ultoa10),
    /* Hashes. */
    EXPORT(crc32_hash), EXPORT(crc32_hash2), EXPORT(crc64_hash), EXPORT(crc64_hash2),
    /* Text conversion. */
    EXPORT(sjis_to_utf16), EXPORT(sjis_to_utf8), EXPORT(sjis_to_utf8_s), EXPORT(utf16_to_sjis),
    EXPORT(utf16_to_utf8), EXPORT(utf8_to_sjis), EXPORT(utf8_to_utf16),
    /* Fast maths and copy: a function and six slots. */
    EXPORT(atan2_fast), EXPORT(sin_simd), EXPORT(cos_simd), EXPORT(sincos_simd), EXPORT(sqrt_simd),
    EXPORT(rsqrt_simd), EXPORT(memcpy_simd),
    /* Plug-in support. */
    EXPORT(freeMemory), EXPORT(getErrorCmd), EXPORT(getFileMemory), EXPORT(getScreenWidth), EXPORT(getScreenHeight),
    EXPORT(getVMLua), EXPORT(getVMSquirrel),
    /* Image record and files. */
    EXPORT(createImage), EXPORT(freeImage), EXPORT(loadImage), EXPORT(loadHeader), EXPORT(loadTags),
    EXPORT(loadImageData), EXPORT(saveImage),
    /* Resize and rotate. */
    EXPORT(resizeImage), EXPORT(resizeImage2), EXPORT(rotateImage), EXPORT(rotateImage2),
    /* Blending; composite, copy, erase, difference. */
    EXPORT(blendImage), EXPORT(compositeImage), EXPORT(copyImage), EXPORT(eraseImage), EXPORT(differenceImage),
    /* Colour operations. */
    EXPORT(bcImage), EXPORT(colImage), EXPORT(colorImage), EXPORT(color2colorImage), EXPORT(grayscalImage),
    EXPORT(hslImage), EXPORT(negaposiImage),
    /* Blur and mosaic. */
    EXPORT(blurImage), EXPORT(mosaicImage),
    /* Transparency, clip, trim, flip. */
    EXPORT(DurtyTransparency), EXPORT(clippingImage), EXPORT(clippingImage2), EXPORT(trimmingImage),
    EXPORT(trimmingImage2), EXPORT(flipHorizontalImage), EXPORT(flipHorizontalImage2), EXPORT(flipVerticalImage),
    EXPORT(flipVerticalImage2),
    /* Input. */
    EXPORT(getCursorPos), EXPORT(getDisplayPos), EXPORT(getPushKey), EXPORT(setCursorPos), EXPORT(nowMessage),
    /* Script support. */
    EXPORT(errorc), EXPORT(errord), EXPORT(loadFile), EXPORT(sq_const_int), EXPORT(sq_register_class),
    EXPORT(sq_register_func),
    /* Direct3D access. */
    EXPORT(getDirect3D9), EXPORT(writeTexture2), EXPORT(writeTexture3),
    /* Sound. */
    EXPORT(getDirectSound), EXPORT(getVolumeMute), EXPORT(getSoundFlag), EXPORT(getSoundMaster),
    EXPORT(getSoundMovie), EXPORT(getSoundBgm), EXPORT(getSoundSe), EXPORT(getSoundSysSe), EXPORT(getSoundVo),
    EXPORT(getSoundSysVo), EXPORT(sd), EXPORT(sd_status), EXPORT(sd_stop),
};
_Static_assert(sizeof kCExports / sizeof kCExports[0] == 107, "C-linkage export count");
