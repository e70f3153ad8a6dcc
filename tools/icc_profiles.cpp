// Colour profiles and reference conversions through LittleCMS.

#include "tools/icc_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

// Takes over the profile and closes it, so callers must not use the handle afterwards. The first
// save has no buffer and only reports the length; the second fills a vector of that size.
std::vector<uint8_t> bytesOf(cmsHPROFILE profile)
{
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    std::vector<uint8_t> bytes(length);
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    return bytes;
}

}  // namespace

std::vector<uint8_t> RgbProfile(const RgbPrimaries& p, double gamma)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE xy{
        {p.red[0], p.red[1], 1}, {p.green[0], p.green[1], 1}, {p.blue[0], p.blue[1], 1}};
    // The parameters g, a, b, c, d of LittleCMS's curve type 4: (a x + b) to the power g from d
    // upwards, and c x below it. At x = 1 the sum a + b is 1, so white stays 1.
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve =
        gamma > 0 ? cmsBuildGamma(nullptr, gamma) : cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &xy, curves);
    // All three channels share this one curve, so it is freed once, and only after the profile has
    // been built from it.
    cmsFreeToneCurve(curve);
    return bytesOf(profile);
}

std::vector<uint8_t> SrgbProfile()
{
    return bytesOf(cmsCreate_sRGBProfile());
}

uint32_t ConvertedToSrgb(const std::vector<uint8_t>& icc, uint32_t colour)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The double formats take and give channels from 0 to 1, hence the division by 255 on the way
    // in.
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    double in[3] = {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                    (colour & 0xFF) / 255.0};
    double out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    uint32_t result = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        result |= uint32_t(std::lround(std::clamp(out[c], 0.0, 1.0) * 255)) << (16 - 8 * c);
    return result;
}
