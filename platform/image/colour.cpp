// Colour conversion to sRGB through LittleCMS: the source profile from the file's own, or made
// from its code points or PNG chunks; the destination LittleCMS's sRGB. Profiles that describe
// sRGB itself (most cameras embed one) are told apart and not converted.

#include "platform/image/colour.h"

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Profiles larger than any real one (a few hundred KiB with large tables) are not parsed.
constexpr size_t kMaxProfileBytes = 4 * 1024 * 1024;

struct Chromaticities {
    cmsCIExyY white;
    cmsCIExyYTRIPLE primaries;
};

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};
constexpr Chromaticities kBt709{kD65, {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}};

// The primaries of the H.273 code points whose pictures we meet; nothing for the others.
std::optional<Chromaticities> primariesOf(int code)
{
    switch (code) {
    case 1:  // BT.709, sRGB
    case 2:  // unspecified: as sRGB
        return kBt709;
    case 5:  // BT.470 B/G, BT.601 625 lines
        return Chromaticities{kD65, {{0.640, 0.330, 1}, {0.290, 0.600, 1}, {0.150, 0.060, 1}}};
    case 6:  // BT.601 525 lines, SMPTE 170M
    case 7:  // SMPTE 240M
        return Chromaticities{kD65, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}};
    case 9:  // BT.2020, BT.2100
        return Chromaticities{kD65, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}};
    case 11:  // SMPTE 431 (DCI-P3, its own white)
        return Chromaticities{{0.314, 0.351, 1},
                              {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    case 12:  // SMPTE 432 (Display P3)
        return Chromaticities{kD65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    default:
        return std::nullopt;
    }
}

cmsToneCurve* srgbCurve()
{
    const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

cmsToneCurve* gammaCurve(double gamma)
{
    return cmsBuildGamma(nullptr, gamma);
}

// The curve from stored values to light of the H.273 transfer code points we meet; nothing for
// the others (PQ and HLG want tone mapping, which is not done here).
cmsToneCurve* transferOf(int code)
{
    switch (code) {
    case 1:  // BT.709, and the BT.601 and BT.2020 curves, which are the same
    case 6:
    case 14:
    case 15: {
        const cmsFloat64Number p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 2:
    case 13:
        return srgbCurve();
    case 4:
        return gammaCurve(2.2);
    case 5:
        return gammaCurve(2.8);
    case 8:
        return gammaCurve(1.0);
    default:
        return nullptr;
    }
}

cmsHPROFILE rgbProfile(const Chromaticities& c, cmsToneCurve* curve)
{
    if (!curve)
        return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&c.white, &c.primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

// A grey profile: its curve on all three channels, whose equal values stay neutral.
cmsHPROFILE rgbFromGrey(cmsHPROFILE grey)
{
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(grey, cmsSigGrayTRCTag));
    return curve ? rgbProfile(kBt709, cmsDupToneCurve(curve)) : nullptr;
}

// Whether the profile maps the primaries and the curve as sRGB does, to a fraction of a level.
bool isSrgb(cmsHPROFILE profile)
{
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    bool same = true;
    for (cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, tag));
        same = same && a && b && std::fabs(a->X - b->X) < 2e-3 && std::fabs(a->Y - b->Y) < 2e-3 &&
            std::fabs(a->Z - b->Z) < 2e-3;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* a = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        const auto* b = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, tag));
        for (int v = 0; same && a && b && v <= 255; v += 5)
            same = std::fabs(cmsEvalToneCurveFloat(a, float(v / 255.0)) -
                             cmsEvalToneCurveFloat(b, float(v / 255.0))) < 0.4f / 255;
        same = same && a && b;
    }
    cmsCloseProfile(srgb);
    return same;
}

// The embedded profile, for RGB (or grey, made RGB) pictures; nothing where it is sRGB itself.
cmsHPROFILE profileFromIcc(const std::vector<uint8_t>& icc)
{
    if (icc.size() < 132 || icc.size() > kMaxProfileBytes)
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (!profile)
        return nullptr;
    if (cmsGetColorSpace(profile) == cmsSigGrayData) {
        cmsHPROFILE rgb = rgbFromGrey(profile);
        cmsCloseProfile(profile);
        profile = rgb;
    }
    if (profile && (cmsGetColorSpace(profile) != cmsSigRgbData || isSrgb(profile))) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

// PNG's gamma and chromaticities; a gamma of about 1/2.2 with sRGB's primaries is taken for sRGB,
// as libpng takes it.
cmsHPROFILE profileFromPngChunks(const ColourDescription& d)
{
    const double* c = d.chromaticities;
    const bool chromaticities = c[0] > 0 && c[1] > 0;
    if (d.gamma == 0 && !chromaticities)
        return nullptr;
    Chromaticities primaries = kBt709;
    if (chromaticities)
        primaries = {{c[0], c[1], 1}, {{c[2], c[3], 1}, {c[4], c[5], 1}, {c[6], c[7], 1}}};
    const bool srgbPrimaries = !chromaticities ||
        (std::fabs(c[0] - 0.3127) < 0.001 && std::fabs(c[2] - 0.64) < 0.001 &&
         std::fabs(c[5] - 0.6) < 0.001 && std::fabs(c[7] - 0.06) < 0.001);
    const bool srgbGamma = d.gamma == 0 || (d.gamma >= 45000 && d.gamma <= 46000);
    if (srgbPrimaries && srgbGamma)
        return nullptr;
    cmsToneCurve* curve = d.gamma ? gammaCurve(100000.0 / d.gamma) : srgbCurve();
    return rgbProfile(primaries, curve);
}

// The code points of AVIF, HEIF and JPEG XL; nothing for sRGB's and those we do not know.
cmsHPROFILE profileFromCodePoints(const ColourDescription& d)
{
    const bool srgbPrimaries = d.primaries == 1 || d.primaries == 2;
    const bool srgbTransfer = d.transfer == 13 || d.transfer == 2;
    if (srgbPrimaries && srgbTransfer)
        return nullptr;
    const std::optional<Chromaticities> primaries = primariesOf(d.primaries);
    if (!primaries)
        return nullptr;
    return rgbProfile(*primaries, transferOf(d.transfer));
}

cmsHPROFILE sourceProfile(const ColourDescription& d)
{
    if (!d.icc.empty())
        return profileFromIcc(d.icc);
    if (d.srgb)
        return nullptr;
    if (cmsHPROFILE png = profileFromPngChunks(d))
        return png;
    return profileFromCodePoints(d);
}

// LittleCMS's complaints about a damaged profile are its answer, not a message for the user.
void quiet(cmsContext, cmsUInt32Number, const char*)
{
}

}  // namespace

ColourConversion::ColourConversion(const ColourDescription& description, ColourLayout layout)
{
    static const bool silenced = (cmsSetLogErrorHandler(quiet), true);
    (void)silenced;
    if (description.icc.empty() && description.srgb == false && description.gamma == 0 &&
        description.chromaticities[0] == 0 &&
        (description.primaries == 1 || description.primaries == 2) &&
        (description.transfer == 13 || description.transfer == 2))
        return;
    cmsHPROFILE source = sourceProfile(description);
    if (!source)
        return;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsUInt32Number format = layout == ColourLayout::Rgba ? TYPE_RGBA_8 : TYPE_BGRA_8;
    transform_ = cmsCreateTransform(source, format, srgb, format, INTENT_PERCEPTUAL,
                                    cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
}

ColourConversion::~ColourConversion()
{
    if (transform_)
        cmsDeleteTransform(transform_);
}

void ColourConversion::convertRow(uint8_t* row, int width) const
{
    if (transform_ && width > 0)
        cmsDoTransform(transform_, row, row, cmsUInt32Number(width));
}

void ColourConversion::convertPixels(uint32_t* pixels, size_t count) const
{
    static_assert(sizeof(uint32_t) == 4);
    for (size_t done = 0; transform_ && done < count;) {
        const size_t piece = std::min<size_t>(count - done, 1u << 20);
        cmsDoTransform(transform_, pixels + done, pixels + done, cmsUInt32Number(piece));
        done += piece;
    }
}
