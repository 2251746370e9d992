/*
 * Reads colour text into an 8-bit colour and writes an 8-bit colour back as hwb, lab, lch, oklab
 * or oklch text. readCssColour picks a form from the leading characters and length; function
 * syntax goes through tokens, then arguments, then the reader for that function, which converts to
 * sRGB and rounds to channels. Readers whose spaces reach beyond sRGB hand over to mapped, which
 * reduces chroma in OKLCH until the colour fits. A failure at any stage is an empty optional
 * passed straight up. The functions share nothing but constants, so calls may come in any order.
 */
#include "colormodel/csscolour.h"

#include "colormodel/cssnames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace tintwell {

namespace {

// ---- Colour spaces ---------------------------------------------------------------------------
// CSS Color 4's matrices and transfer functions. Linear-light sRGB and Display P3 go to CIE XYZ on
// D65; Lab sits on D50, reached by Bradford's adaptation; OKLab is reached from XYZ on D65.

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Each row of m is dotted with v, so v is a column vector and nested calls apply the innermost
// matrix first: times(A, times(B, v)) is B, then A.
Vec3 times(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The middle row sums to 1, so sRGB white (1, 1, 1) has Y = 1. kXyzToLinearSrgb is the inverse of
// this matrix; change one without the other and colours no longer read back as written.
constexpr Mat3 kLinearSrgbToXyz{{{506752.0 / 1228815, 87881.0 / 245763, 12673.0 / 70218},
                                 {87098.0 / 409605, 175762.0 / 245763, 12673.0 / 175545},
                                 {7918.0 / 409605, 87881.0 / 737289, 1001167.0 / 1053270}}};
constexpr Mat3 kXyzToLinearSrgb{{{12831.0 / 3959, -329.0 / 214, -1974.0 / 3959},
                                 {-851781.0 / 878810, 1648619.0 / 878810, 36519.0 / 878810},
                                 {705.0 / 12673, -2585.0 / 12673, 705.0 / 667}}};
constexpr Mat3 kLinearP3ToXyz{{{608311.0 / 1250200, 189793.0 / 714400, 198249.0 / 1000160},
                               {35783.0 / 156275, 247089.0 / 357200, 198249.0 / 2500400},
                               {0.0, 32229.0 / 714400, 5220557.0 / 5000800}}};
// This and kD50ToD65 are inverses of each other. Lab writing uses the first and Lab reading the
// second, so the two must stay a pair.
constexpr Mat3 kD65ToD50{{{1.0479297925449969, 0.022946870601609652, -0.05019226628920524},
                          {0.02962780877005599, 0.9904344267538799, -0.017073799063418826},
                          {-0.009243040646204504, 0.015055191490298152, 0.7518742814281371}}};
constexpr Mat3 kD50ToD65{{{0.955473421488075, -0.02309845494876471, 0.06325924320057072},
                          {-0.0283697093338637, 1.0099953980813041, 0.021041441191917323},
                          {0.012314014864481998, -0.020507649298898964, 1.330365926242124}}};
// kXyzToLms and kLmsToXyz undo each other, as do kLmsToOklab and kOklabToLms. The cube root or
// cube is applied between the two steps, so the matrices of one direction cannot be merged into
// one.
constexpr Mat3 kXyzToLms{{{0.8190224379967030, 0.3619062600528904, -0.1288737815209879},
                          {0.0329836539323885, 0.9292868615863434, 0.0361446663506424},
                          {0.0481771893596242, 0.2642395317527308, 0.6335478284694309}}};
constexpr Mat3 kLmsToOklab{{{0.2104542683093140, 0.7936177747023054, -0.0040720430116193},
                            {1.9779985324311684, -2.4285922420485799, 0.4505937096174110},
                            {0.0259040424655478, 0.7827717124575296, -0.8086757549230774}}};
constexpr Mat3 kLmsToXyz{{{1.2268798758459243, -0.5578149944602171, 0.2813910456659647},
                          {-0.0405757452148008, 1.1122868032803170, -0.0717110580655164},
                          {-0.0763729366746601, -0.4214933324022432, 1.5869240198367816}}};
// The first column is all ones, so with a = b = 0 all three LMS values equal the lightness, which
// is what makes such a colour neutral.
constexpr Mat3 kOklabToLms{{{1.0, 0.3963377773761749, 0.2158037573099136},
                            {1.0, -0.1055613458156586, -0.0638541728258133},
                            {1.0, -0.0894841775298119, -1.2914855480194092}}};
// X and Z for Y = 1, worked out from the chromaticity x = 0.3457, y = 0.3585: about 0.9643, 1 and
// 0.8251.
constexpr Vec3 kD50White{0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};

// The sRGB transfer (Display P3 shares it), extended to negative values by symmetry.
double toLinear(double v)
{
    const double magnitude = std::abs(v);
    // The power is taken of the magnitude and the sign put back, since std::pow of a negative base
    // with a fractional exponent is NaN. For example, -0.5 becomes about -0.214. Values outside
    // 0..1 must survive here, because gamut mapping needs to see how far out they are.
    return magnitude <= 0.04045 ? v / 12.92 : std::copysign(std::pow((magnitude + 0.055) / 1.055, 2.4), v);
}
double fromLinear(double v)
{
    const double magnitude = std::abs(v);
    // The inverse of toLinear. The two thresholds are the same point seen from each side: 0.04045
    // / 12.92 is about 0.0031308.
    return magnitude <= 0.0031308 ? v * 12.92 : std::copysign(1.055 * std::pow(magnitude, 1 / 2.4) - 0.055, v);
}
Vec3 toLinear(const Vec3& v) { return {toLinear(v[0]), toLinear(v[1]), toLinear(v[2])}; }
Vec3 fromLinear(const Vec3& v) { return {fromLinear(v[0]), fromLinear(v[1]), fromLinear(v[2])}; }

// Slope of the straight part of the Lab curve, about 903.3. Multiplied by kLabEpsilon it gives
// exactly 8, the lightness at which labToXyzD65 changes branch.
constexpr double kLabKappa = 24389.0 / 27;
constexpr double kLabEpsilon = 216.0 / 24389;

Vec3 labToXyzD65(const Vec3& lab)
{
    // Undoes the last line of xyzD65ToLab: f1 comes from lightness alone, and a and b are offsets
    // from it. With a = b = 0 all three are equal; lightness 50 gives 66 / 116, about 0.569, and
    // so Y of about 0.184.
    const double f1 = (lab[0] + 16) / 116;
    const double f0 = lab[1] / 500 + f1;
    const double f2 = f1 - lab[2] / 200;
    // The threshold applies to the cubed value, as kLabEpsilon is a limit on the XYZ ratio and not
    // on f. Below it the straight branch also takes negative f, which strong a or b values can
    // produce.
    const double x = std::pow(f0, 3) > kLabEpsilon ? std::pow(f0, 3) : (116 * f0 - 16) / kLabKappa;
    const double y = lab[0] > kLabKappa * kLabEpsilon ? std::pow(f1, 3) : lab[0] / kLabKappa;
    const double z = std::pow(f2, 3) > kLabEpsilon ? std::pow(f2, 3) : (116 * f2 - 16) / kLabKappa;
    // The ratios are relative to the D50 white, so they must be scaled by it before the adaptation
    // to D65; the matrix works on absolute XYZ.
    return times(kD50ToD65, {x * kD50White[0], y * kD50White[1], z * kD50White[2]});
}

Vec3 xyzD65ToLab(const Vec3& xyzD65)
{
    // Adapting to D50 comes first, because the division by kD50White below is what turns white
    // into 1, 1, 1 and so into lightness 100 with a = b = 0.
    const Vec3 xyz = times(kD65ToD50, xyzD65);
    Vec3 f{};
    for (int i = 0; i < 3; ++i) {
        const double v = xyz[i] / kD50White[i];
        // Both branches meet at kLabEpsilon: the cube root of 216 / 24389 is 6 / 29, and the
        // straight part gives (8 + 16) / 116, the same value.
        f[i] = v > kLabEpsilon ? std::cbrt(v) : (kLabKappa * v + 16) / 116;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

Vec3 oklabToXyzD65(const Vec3& oklab)
{
    Vec3 lms = times(kOklabToLms, oklab);
    // Plain multiplication keeps the sign, so out-of-gamut colours with negative LMS values pass
    // through intact.
    for (double& v : lms)
        v = v * v * v;
    return times(kLmsToXyz, lms);
}

Vec3 xyzD65ToOklab(const Vec3& xyz)
{
    Vec3 lms = times(kXyzToLms, xyz);
    // std::cbrt accepts negative input, where std::pow with 1.0 / 3 would give NaN.
    for (double& v : lms)
        v = std::cbrt(v);
    return times(kLmsToOklab, lms);
}

Vec3 srgbToOklab(const Vec3& srgb) { return xyzD65ToOklab(times(kLinearSrgbToXyz, toLinear(srgb))); }
// The result is not clamped: channels below 0 or above 1 mean the colour lies outside sRGB, and
// callers test for that.
Vec3 oklabToSrgb(const Vec3& oklab) { return fromLinear(times(kXyzToLinearSrgb, oklabToXyzD65(oklab))); }

constexpr double kDegree = std::numbers::pi / 180;

// Polar (lightness, chroma, hue in degrees) from and to rectangular (lightness, a, b).
Vec3 rectangular(const Vec3& polar)
{
    return {polar[0], polar[1] * std::cos(polar[2] * kDegree), polar[1] * std::sin(polar[2] * kDegree)};
}
Vec3 polar(const Vec3& rect)
{
    // std::atan2 gives -180..180 degrees, so negative angles are moved up by a full turn. A colour
    // with a = b = 0 gets hue 0, but a grey carrying rounding noise gets an arbitrary hue with a
    // tiny chroma.
    double hue = std::atan2(rect[2], rect[1]) / kDegree;
    if (hue < 0)
        hue += 360;
    return {rect[0], std::hypot(rect[1], rect[2]), hue};
}

// HSL to sRGB, hue in degrees, saturation and lightness 0..1.
Vec3 hslToSrgb(double hue, double saturation, double lightness)
{
    // std::fmod keeps the sign of its first argument, so -30 stays -30 and needs the 360 added to
    // become 330.
    hue = std::fmod(hue, 360);
    if (hue < 0)
        hue += 360;
    // One formula serves all three channels, shifted by n: 0 for red, 8 for green, 4 for blue. Hue
    // 120 with saturation 1 and lightness 0.5 has a = 0.5; red has k = 4 and gives 0.5 - 0.5 = 0,
    // green has k = 0 and gives 0.5 + 0.5 = 1, blue has k = 8 and gives 0, which is pure green.
    const auto channel = [&](double n) {
        const double k = std::fmod(n + hue / 30, 12);
        const double a = saturation * std::min(lightness, 1 - lightness);
        return lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {channel(0), channel(8), channel(4)};
}

Vec3 hwbToSrgb(double hue, double whiteness, double blackness)
{
    // When the two shares fill the whole colour no hue is left, and they are scaled to add up to
    // 1: 0.6 and 0.9 give a grey of 0.4. The sum is at least 1 here, so the division cannot be by
    // zero.
    if (whiteness + blackness >= 1) {
        const double grey = whiteness / (whiteness + blackness);
        return {grey, grey, grey};
    }
    Vec3 rgb = hslToSrgb(hue, 1, 0.5);
    // Squeezes the pure hue's 0..1 into whiteness..(1 - blackness). With whiteness 0.2 and
    // blackness 0.3, a channel of 0 becomes 0.2 and a channel of 1 becomes 0.7.
    for (double& v : rgb)
        v = v * (1 - whiteness - blackness) + whiteness;
    return rgb;
}

// ---- Gamut mapping ---------------------------------------------------------------------------

// A hair of tolerance, so that a colour on sRGB's edge whose arithmetic strays by a rounding
// error counts as inside.
constexpr double kGamutTolerance = 1e-6;
// Half an 8-bit step: a colour no further out than this rounds to the same channels as its
// clipped self, and is not told as mapped.
constexpr double kHalfStep = 0.5 / 255;

// The tolerance widens the range at both ends. The function serves two purposes: with
// kGamutTolerance it decides whether mapping is needed, with kHalfStep whether the mapping is
// reported.
bool insideSrgb(const Vec3& srgb, double tolerance)
{
    return std::ranges::all_of(srgb, [tolerance](double v) { return v >= -tolerance && v <= 1 + tolerance; });
}

Vec3 clipped(const Vec3& srgb)
{
    return {std::clamp(srgb[0], 0.0, 1.0), std::clamp(srgb[1], 0.0, 1.0), std::clamp(srgb[2], 0.0, 1.0)};
}

// Plain distance between two OKLab colours. Both arguments must be rectangular OKLab, not polar
// and not sRGB.
double deltaEOK(const Vec3& first, const Vec3& second)
{
    return std::hypot(first[0] - second[0], first[1] - second[1], first[2] - second[2]);
}

// CSS Color 4's mapping into sRGB: white above OKLab lightness 1, black below 0; in gamut as it
// is; else the OKLCH chroma is searched down until the clipped colour lies within a just
// noticeable difference (deltaEOK 0.02) of the reduced one, and the clipped colour is taken.
Vec3 gamutMapped(const Vec3& srgb, const Vec3& oklab)
{
    // srgb and oklab must describe the same colour. Lightness is tested before the gamut, so a
    // colour at either end becomes plain white or black whatever its chroma.
    if (oklab[0] >= 1)
        return {1, 1, 1};
    if (oklab[0] <= 0)
        return {0, 0, 0};
    if (insideSrgb(srgb, kGamutTolerance))
        return srgb;
    constexpr double jnd = 0.02;
    constexpr double epsilon = 0.0001;
    // Lightness and hue stay fixed in current through the whole search; only the chroma, element
    // 1, changes.
    Vec3 current = polar(oklab);
    double low = 0;
    double high = current[1];
    bool lowInGamut = true;
    Vec3 clip = clipped(srgb);
    // If clipping the untouched colour is already below the noticeable difference, no chroma needs
    // to be given up and the search is skipped.
    if (deltaEOK(srgbToOklab(clip), oklab) < jnd)
        return clip;
    // Each pass halves the interval, so the loop is bounded: a starting chroma of 0.4 takes 12
    // passes to get down to 0.0001.
    while (high - low > epsilon) {
        const double chroma = (low + high) / 2;
        current[1] = chroma;
        const Vec3 currentLab = rectangular(current);
        const Vec3 currentRgb = oklabToSrgb(currentLab);
        // While low is still a chroma inside the gamut, an inside midpoint just moves low up. Once
        // low has moved to a colour outside the gamut but close enough to its clipped self, the
        // test is skipped and only the distance steers the search.
        if (lowInGamut && insideSrgb(currentRgb, kGamutTolerance)) {
            low = chroma;
            continue;
        }
        clip = clipped(currentRgb);
        const double e = deltaEOK(srgbToOklab(clip), currentLab);
        if (e < jnd) {
            // Stops as soon as the distance is just under the limit, between 0.0199 and 0.02: a
            // higher chroma would gain next to nothing.
            if (jnd - e < epsilon)
                return clip;
            lowInGamut = false;
            low = chroma;
        } else {
            // Clipping would still shift the colour noticeably at this chroma, so the upper bound
            // comes down.
            high = chroma;
        }
    }
    // This is the clip of the last midpoint tried outside the gamut, or of the input if there was
    // none; passes that take the inside branch leave it unchanged.
    return clip;
}

int eightBits(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

ColorValue colourOf(const Vec3& srgb) { return rgb(eightBits(srgb[0]), eightBits(srgb[1]), eightBits(srgb[2])); }

// The channels stay gamma-encoded; callers that need linear light apply toLinear themselves.
Vec3 srgbOf(ColorValue colour) { return {red(colour) / 255.0, green(colour) / 255.0, blue(colour) / 255.0}; }

// A colour in sRGB that may lie outside it, with its OKLab coordinates where they are known
// without a further conversion.
CssColourReading mapped(const Vec3& srgb, const std::optional<Vec3>& oklab = std::nullopt)
{
    CssColourReading reading;
    // The report uses the wider tolerance. A channel of 1.001 is within half a step (about
    // 0.00196) and is not reported, though it still goes through gamutMapped below.
    reading.gamutMapped = !insideSrgb(srgb, kHalfStep);
    // Given OKLab coordinates rule out this short cut: the lightness they hold may be at an end of
    // the range, and gamutMapped has to see it.
    if (!oklab && insideSrgb(srgb, kGamutTolerance)) {
        // Lightness at or beyond white's or black's, inside sRGB, is white or black already.
        reading.colour = colourOf(srgb);
        return reading;
    }
    reading.colour = colourOf(gamutMapped(srgb, oklab ? *oklab : srgbToOklab(srgb)));
    return reading;
}

// ---- Reading ---------------------------------------------------------------------------------

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only text is lowered, so lowerWord must be passed in lower case already. The size test comes
// first and keeps std::equal within lowerWord.
bool sameWord(std::string_view text, std::string_view lowerWord)
{
    return text.size() == lowerWord.size()
           && std::equal(text.begin(), text.end(), lowerWord.begin(), [](char a, char b) { return lowered(a) == b; });
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A hyphen may start a name, so tokens must look for a signed number before it looks for a name.
// With digits and hyphens allowed inside, "srgb-linear" and "display-p3" are one word each.
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

// Gives 0..15 for either letter case, or -1 for a character that is no hex digit; readHash relies
// on the negative value.
int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    c = lowered(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// One piece of a function's arguments. The value of a percentage is kept as written, so 50% holds
// 50 until numberOrPercentage scales it. unit is a view into the text being read and must not
// outlive it.
struct Token
{
    enum Kind { Number, Percentage, Dimension, Name, Comma, Slash };
    Kind kind = Number;
    double value = 0;
    std::string_view unit; ///< a dimension's unit, or a name
    bool integer = false;  ///< a number written without a point or exponent
};

// Splits a function's arguments into CSS tokens: numbers (with a percent sign or a unit),
// names, commas and slashes; white space only separates. Nothing for anything else.
std::optional<std::vector<Token>> tokens(std::string_view text)
{
    std::vector<Token> result;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == ',' || c == '/') {
            Token separator;
            separator.kind = c == ',' ? Token::Comma : Token::Slash;
            result.push_back(separator);
            ++i;
            continue;
        }
        // A sign belongs to a number only if a digit, or a point and a digit, follows: "-.5" is a
        // number, while "-x" falls through to the name branch.
        const bool signedNumber =
            (c == '+' || c == '-') && i + 1 < text.size()
            && (isDigit(text[i + 1]) || (text[i + 1] == '.' && i + 2 < text.size() && isDigit(text[i + 2])));
        const bool number = isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1])) || signedNumber;
        if (number) {
            const std::size_t start = i;
            if (c == '+' || c == '-')
                ++i;
            bool integer = true;
            while (i < text.size() && isDigit(text[i]))
                ++i;
            // A point is taken only with a digit after it. In "5." the point is left over, no
            // branch accepts it, and the whole text is refused.
            if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
                integer = false;
                ++i;
                while (i < text.size() && isDigit(text[i]))
                    ++i;
            }
            // Looks ahead with j before moving i, because the "e" may begin a unit instead: "1e3"
            // is a number, "1em" is 1 with the unit "em".
            if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                    ++j;
                if (j < text.size() && isDigit(text[j])) {
                    integer = false;
                    i = j;
                    while (i < text.size() && isDigit(text[i]))
                        ++i;
                }
            }
            std::string_view digits = text.substr(start, i - start);
            // std::from_chars accepts a leading minus but not a plus.
            if (digits.front() == '+')
                digits.remove_prefix(1);
            Token token;
            token.integer = integer;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), token.value);
            // The whole run must be consumed and the value must fit a double, so "1e999" is
            // refused here and not turned into infinity.
            if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(token.value))
                return std::nullopt;
            // The percent sign must touch the number. In "50 %" it stands alone, which no branch
            // accepts.
            if (i < text.size() && text[i] == '%') {
                token.kind = Token::Percentage;
                ++i;
            } else if (i < text.size() && isNameStart(text[i])) {
                const std::size_t unitStart = i;
                while (i < text.size() && isNameChar(text[i]))
                    ++i;
                token.kind = Token::Dimension;
                token.unit = text.substr(unitStart, i - unitStart);
            }
            result.push_back(token);
            continue;
        }
        if (isNameStart(c)) {
            const std::size_t start = i;
            while (i < text.size() && isNameChar(text[i]))
                ++i;
            Token token;
            token.kind = Token::Name;
            token.unit = text.substr(start, i - start);
            result.push_back(token);
            continue;
        }
        // Parentheses end up here too, so nested functions such as calc() are refused.
        return std::nullopt;
    }
    return result;
}

bool isNone(const Token& token) { return token.kind == Token::Name && sameWord(token.unit, "none"); }

// A number or a percentage (percentFull being what 100% stands for), or none as 0.
std::optional<double> numberOrPercentage(const Token& token, double percentFull, bool noneAllowed)
{
    // A plain number ignores percentFull. Nothing is clamped here; the range is each caller's
    // business.
    if (token.kind == Token::Number)
        return token.value;
    if (token.kind == Token::Percentage)
        return token.value / 100 * percentFull;
    if (noneAllowed && isNone(token))
        return 0.0;
    return std::nullopt;
}

// A hue in degrees: a number, an angle in deg, grad, rad or turn, or none as 0.
std::optional<double> hue(const Token& token, bool noneAllowed)
{
    // The angle is not brought into 0..360: hslToSrgb wraps it, and the sine and cosine in
    // rectangular repeat by themselves. Example: 100grad and 0.25turn both give 90. A percentage
    // is no hue and gives nothing.
    if (token.kind == Token::Number)
        return token.value;
    if (token.kind == Token::Dimension) {
        if (sameWord(token.unit, "deg"))
            return token.value;
        if (sameWord(token.unit, "grad"))
            return token.value * 0.9;
        if (sameWord(token.unit, "rad"))
            return token.value / kDegree;
        if (sameWord(token.unit, "turn"))
            return token.value * 360;
    }
    if (noneAllowed && isNone(token))
        return 0.0;
    return std::nullopt;
}

// The arguments of a function: three components and an optional alpha, separated either by
// commas throughout (legacy) or by spaces with "/" before the alpha (modern).
struct Arguments
{
    std::vector<Token> components;
    std::optional<Token> alpha;
    // Set when commas were used, and it makes later steps stricter: "none" is refused, rgb may not
    // mix numbers with percentages, and hsl needs percentages.
    bool legacy = false;
};

std::optional<Arguments> arguments(const std::vector<Token>& list, bool legacyAllowed)
{
    Arguments result;
    // A single comma makes the whole list legacy, so a mixture such as "1, 2 3" fails the legacy
    // checks and is not read as the modern form.
    const bool commas = std::ranges::any_of(list, [](const Token& t) { return t.kind == Token::Comma; });
    if (commas) {
        if (!legacyAllowed)
            return std::nullopt;
        result.legacy = true;
        // value , value , value [, alpha]
        if (list.size() != 5 && list.size() != 7)
            return std::nullopt;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // In a legacy list the commas sit at the odd positions: "1,2,3" is 5 tokens and
            // "1,2,3,0.5" is 7. A comma anywhere else, or a missing one, refuses the list.
            const bool separator = i % 2 == 1;
            if (separator != (list[i].kind == Token::Comma) || list[i].kind == Token::Slash || isNone(list[i]))
                return std::nullopt;
        }
        result.components = {list[0], list[2], list[4]};
        if (list.size() == 7)
            result.alpha = list[6];
        return result;
    }
    // value value value [/ alpha]
    if (list.size() != 3 && list.size() != 5)
        return std::nullopt;
    // Commas are already ruled out, so a slash is the only separator that could stand among the
    // components. Whether a name or a dimension fits is left to the reader of each function.
    for (std::size_t i = 0; i < 3; ++i) {
        if (list[i].kind == Token::Slash)
            return std::nullopt;
    }
    result.components = {list[0], list[1], list[2]};
    if (list.size() == 5) {
        if (list[3].kind != Token::Slash || list[4].kind == Token::Slash)
            return std::nullopt;
        result.alpha = list[4];
    }
    return result;
}

// The alpha, 0..1 (clamped); 1 where none was given. Nothing for a token that is no alpha.
std::optional<double> alphaOf(const Arguments& args)
{
    if (!args.alpha)
        return 1.0;
    // "none" as alpha counts as 0, and only in the modern form. A percentage is taken of 1, so 50%
    // is 0.5.
    const std::optional<double> alpha = numberOrPercentage(*args.alpha, 1, !args.legacy);
    if (!alpha)
        return std::nullopt;
    return std::clamp(*alpha, 0.0, 1.0);
}

std::optional<CssColourReading> withAlpha(CssColourReading reading, const Arguments& args)
{
    // An alpha that cannot be read voids the whole reading, even when the colour itself was fine.
    // A valid one below 1 is only noted, as the resulting colour is opaque.
    const std::optional<double> alpha = alphaOf(args);
    if (!alpha)
        return std::nullopt;
    reading.alphaDropped = *alpha < 1;
    return reading;
}

std::optional<CssColourReading> readRgb(const Arguments& args)
{
    Vec3 srgb{};
    if (args.legacy) {
        // All numbers or all percentages.
        const Token::Kind kind = args.components[0].kind;
        if (kind != Token::Number && kind != Token::Percentage)
            return std::nullopt;
        if (!std::ranges::all_of(args.components, [kind](const Token& t) { return t.kind == kind; }))
            return std::nullopt;
    }
    // The modern form may mix kinds, as each component is scaled by itself: 127.5 and 50% both
    // give 0.5. Values out of range are clamped, so 300 counts as 255 and no gamut mapping is
    // involved.
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> v = numberOrPercentage(args.components[i], 255, !args.legacy);
        if (!v)
            return std::nullopt;
        srgb[i] = std::clamp(*v / 255, 0.0, 1.0);
    }
    return withAlpha({colourOf(srgb)}, args);
}

std::optional<CssColourReading> readHslOrHwb(const Arguments& args, bool hwb)
{
    const std::optional<double> h = hue(args.components[0], !args.legacy);
    std::optional<double> second;
    std::optional<double> third;
    if (args.legacy) {
        // The legacy form takes percentages only.
        if (args.components[1].kind != Token::Percentage || args.components[2].kind != Token::Percentage)
            return std::nullopt;
    }
    // Allowing "none" here does not loosen the legacy form, whose kinds were checked just above.
    // With 100 as the full value, 40 and 40% mean the same.
    second = numberOrPercentage(args.components[1], 100, true);
    third = numberOrPercentage(args.components[2], 100, true);
    if (!h || !second || !third)
        return std::nullopt;
    const double s = std::clamp(*second / 100, 0.0, 1.0);
    const double t = std::clamp(*third / 100, 0.0, 1.0);
    // With both shares clamped to 0..1 the result lies within sRGB, so it can be rounded directly
    // without going through mapped.
    return withAlpha({colourOf(hwb ? hwbToSrgb(*h, s, t) : hslToSrgb(*h, s, t))}, args);
}

// Lab, LCH, OKLab and OKLCH: lightness (100% = lightnessFull, clamped to 0..lightnessFull), then
// a and b or chroma (100% = chromaFull; chroma clamped at 0) and hue.
std::optional<CssColourReading> readLabLike(const Arguments& args, bool ok, bool polarForm)
{
    // What 100% means depends on the space: oklch(50% 50% 90) reads as lightness 0.5, chroma 0.2
    // and hue 90, while 50% chroma in lch is 75 and 50% of a or b in lab is 62.5.
    const double lightnessFull = ok ? 1 : 100;
    const double chromaFull = ok ? 0.4 : (polarForm ? 150 : 125);
    const std::optional<double> l = numberOrPercentage(args.components[0], lightnessFull, true);
    const std::optional<double> second = numberOrPercentage(args.components[1], chromaFull, true);
    const std::optional<double> third =
        polarForm ? hue(args.components[2], true) : numberOrPercentage(args.components[2], chromaFull, true);
    if (!l || !second || !third)
        return std::nullopt;
    Vec3 coordinates{std::clamp(*l, 0.0, lightnessFull), *second, *third};
    if (polarForm) {
        // Must come before the conversion to a and b, where a negative chroma would turn into the
        // opposite hue.
        coordinates[1] = std::max(coordinates[1], 0.0);
        coordinates = rectangular(coordinates);
    }
    CssColourReading reading;
    if (ok) {
        // The coordinates as written go along, so that gamutMapped tests the exact lightness:
        // oklab at 100% is 1 and becomes white, without depending on a conversion there and back.
        reading = mapped(oklabToSrgb(coordinates), coordinates);
    } else {
        const Vec3 xyz = labToXyzD65(coordinates);
        // Both the sRGB and the OKLab values come from the same XYZ, which spares decoding the
        // sRGB channels again.
        reading = mapped(fromLinear(times(kXyzToLinearSrgb, xyz)), xyzD65ToOklab(xyz));
    }
    return withAlpha(reading, args);
}

std::optional<CssColourReading> readColorFunction(std::vector<Token> list)
{
    // The first token names the colour space. It is removed from this function's own copy of the
    // list, after which the rest has the shape arguments expects; commas are refused.
    if (list.empty() || list[0].kind != Token::Name)
        return std::nullopt;
    const std::string_view space = list[0].unit;
    list.erase(list.begin());
    const std::optional<Arguments> args = arguments(list, false);
    if (!args)
        return std::nullopt;
    Vec3 values{};
    for (int i = 0; i < 3; ++i) {
        // Nothing is clamped: a component such as 1.2 is legal and means a colour beyond the
        // space's edge, which mapped then brings in.
        const std::optional<double> v = numberOrPercentage(args->components[i], 1, true);
        if (!v)
            return std::nullopt;
        values[i] = *v;
    }
    CssColourReading reading;
    // mapped wants gamma-encoded sRGB. Values in srgb are that already, srgb-linear needs encoding
    // only, and display-p3 is decoded, taken through XYZ to linear sRGB and encoded again.
    if (sameWord(space, "srgb"))
        reading = mapped(values);
    else if (sameWord(space, "srgb-linear"))
        reading = mapped(fromLinear(values));
    else if (sameWord(space, "display-p3"))
        reading = mapped(fromLinear(times(kXyzToLinearSrgb, times(kLinearP3ToXyz, toLinear(values)))));
    else
        return std::nullopt;
    return withAlpha(reading, *args);
}

// QColor(r, g, b): three integers 0..255, as the copy form writes them.
std::optional<CssColourReading> readQColorCall(const std::vector<Token>& list)
{
    // Reuses the comma form and then insists on it: spaces as separators or a fourth value are
    // refused.
    const std::optional<Arguments> args = arguments(list, true);
    if (!args || !args->legacy || args->alpha)
        return std::nullopt;
    std::array<int, 3> channels{};
    for (int i = 0; i < 3; ++i) {
        const Token& t = args->components[i];
        // The integer flag refuses "255.0" and "1e2" although their values would fit, and makes
        // the cast below exact.
        if (t.kind != Token::Number || !t.integer || t.value < 0 || t.value > 255)
            return std::nullopt;
        channels[i] = static_cast<int>(t.value);
    }
    return CssColourReading{rgb(channels[0], channels[1], channels[2])};
}

std::optional<CssColourReading> readFunction(std::string_view name, std::string_view inside)
{
    const std::optional<std::vector<Token>> list = tokens(inside);
    if (!list)
        return std::nullopt;
    // These two come before the shared call to arguments because their lists differ: color has a
    // leading name, which would make it one token too long, and qcolor has rules of its own.
    if (sameWord(name, "color"))
        return readColorFunction(*list);
    if (sameWord(name, "qcolor"))
        return readQColorCall(*list);
    // Only these four accept commas; hwb, lab, lch, oklab and oklch exist in the space-separated
    // form alone.
    const bool legacyAllowed =
        sameWord(name, "rgb") || sameWord(name, "rgba") || sameWord(name, "hsl") || sameWord(name, "hsla");
    const std::optional<Arguments> args = arguments(*list, legacyAllowed);
    if (!args)
        return std::nullopt;
    if (sameWord(name, "rgb") || sameWord(name, "rgba"))
        return readRgb(*args);
    if (sameWord(name, "hsl") || sameWord(name, "hsla"))
        return readHslOrHwb(*args, false);
    if (sameWord(name, "hwb"))
        return readHslOrHwb(*args, true);
    if (sameWord(name, "lab"))
        return readLabLike(*args, false, false);
    if (sameWord(name, "lch"))
        return readLabLike(*args, false, true);
    if (sameWord(name, "oklab"))
        return readLabLike(*args, true, false);
    if (sameWord(name, "oklch"))
        return readLabLike(*args, true, true);
    return std::nullopt;
}

std::optional<CssColourReading> readHash(std::string_view digits)
{
    std::array<int, 8> values{};
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        values[i] = hexDigit(digits[i]);
        if (values[i] < 0)
            return std::nullopt;
    }
    const bool shortForm = digits.size() <= 4;
    // A short digit is doubled by multiplying by 17, as 17 is 0x11: "f" is 255 and "8" is 136. So
    // "#f80" gives 255, 136, 0.
    const auto channel = [&](int k) { return shortForm ? values[k] * 17 : values[2 * k] * 16 + values[2 * k + 1]; };
    CssColourReading reading{rgb(channel(0), channel(1), channel(2))};
    // The length test must come first. Without alpha digits channel(3) would read the zeros the
    // array was filled with, and every such colour would be told as having lost its alpha.
    reading.alphaDropped = (digits.size() == 4 || digits.size() == 8) && channel(3) < 255;
    return reading;
}

bool allDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, isDigit); }

// "255,128,0", spaces around the parts allowed: three integers 0..255.
std::optional<CssColourReading> readChannels(std::string_view text)
{
    std::array<int, 3> channels{};
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',');
        // The first two parts must end in a comma and the third must not: "1,2" fails at the
        // second part, "1,2,3,4" at the third.
        if ((comma == std::string_view::npos) != (i == 2))
            return std::nullopt;
        const std::string_view part = trimmed(text.substr(0, comma));
        // Digits only and at most three of them, so std::stoi can neither throw nor overflow. A
        // space inside a part, as in "1 2", is refused.
        if (!allDigits(part) || part.size() > 3)
            return std::nullopt;
        channels[i] = std::stoi(std::string(part));
        if (channels[i] > 255)
            return std::nullopt;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return CssColourReading{rgb(channels[0], channels[1], channels[2])};
}

} // namespace

std::optional<CssColourReading> readCssColour(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    if (text.front() == '#')
        return readHash(text.substr(1));
    // The length of 8 leaves exactly six digits after "0x", so readHash takes them as three pairs
    // without alpha. This test has to precede the one for a leading digit, which would send the
    // text to readChannels.
    if (text.size() == 8 && text[0] == '0' && lowered(text[1]) == 'x') {
        const std::optional<CssColourReading> swapped = readHash(text.substr(2));
        if (!swapped)
            return std::nullopt;
        // Red in the high byte: the digits read as "#rrggbb" give the channels in order.
        return swapped;
    }
    // A bare number is taken as the ColorValue itself, not as hex pairs. At most 8 digits keep
    // std::stoi within int; anything above kWhite is refused.
    if (allDigits(text)) {
        if (text.size() > 8)
            return std::nullopt;
        const int value = std::stoi(std::string(text));
        if (value > kWhite)
            return std::nullopt;
        return CssColourReading{value};
    }
    // Text that starts with a digit and is neither form above can only be a channel list.
    if (isDigit(text.front()))
        return readChannels(text);
    const auto nameEnd = std::ranges::find_if_not(text, isNameChar);
    const std::string_view name(text.begin(), nameEnd);
    if (name.empty())
        return std::nullopt;
    if (nameEnd == text.end()) {
        if (sameWord(name, "transparent"))
            return CssColourReading{kBlack, true};
        if (const std::optional<ColorValue> named = cssNamedColour(name))
            return CssColourReading{*named};
        return std::nullopt;
    }
    // The parenthesis must follow the name directly, so "rgb (1 2 3)" is refused, and nothing may
    // follow the closing one.
    if (*nameEnd != '(' || text.back() != ')')
        return std::nullopt;
    const std::size_t open = name.size();
    // The two different parentheses just tested stand at different places, so the length cannot go
    // below zero: "rgb()" has 5 - 3 - 2 = 0 characters inside.
    return readFunction(name, text.substr(open + 1, text.size() - open - 2));
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

// The value with the given decimals, trailing zeros and a lone point left out, "-0" written "0".
std::string decimal(double value, int decimals)
{
    // Trimmed in the buffer and copied once: GCC 12 warns falsely (-Wrestrict) of a short string
    // assigned to one it has just shortened.
    char buffer[64];
    // Unlike printf, std::to_chars ignores the locale, so the decimal point is always a point. If
    // the number did not fit the buffer, the text would come out empty.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    const char* last = error == std::errc() ? end : buffer;
    // Zeros are cut only when there is a point, or a whole number such as 100 would become 1.
    // "12.50" becomes "12.5" and "3.00" becomes "3".
    if (std::find(static_cast<const char*>(buffer), last, '.') != last) {
        while (last > buffer && last[-1] == '0')
            --last;
        if (last > buffer && last[-1] == '.')
            --last;
    }
    const std::string_view text(buffer, static_cast<std::size_t>(last - buffer));
    // A tiny negative such as -0.001 at two decimals is trimmed from "-0.00" to "-0". cssFormText
    // also counts on a zero chroma being exactly "0".
    return text == "-0" ? std::string(1, '0') : std::string(text);
}

// "name(first second third)", built by appending.
std::string functional(std::string_view name, const std::string& first, const std::string& second,
                       const std::string& third)
{
    std::string text(name);
    text += '(';
    text += first;
    text += ' ';
    text += second;
    text += ' ';
    text += third;
    text += ')';
    return text;
}

// A hue that rounds to 360 at these decimals is written 0.
std::string hueText(double hue, int decimals)
{
    const double scale = std::pow(10, decimals);
    // Compares after rounding, not before: 359.96 at one decimal gives 3600 against 3600 and is
    // written 0, while 359.94 stays 359.9.
    if (std::round(hue * scale) >= 360 * scale)
        hue = 0;
    return decimal(hue, decimals);
}

// The fewest decimals with which every 8-bit colour written reads back as itself (the
// round-trip test over all colours holds them to it).
constexpr int kHwbHueDecimals = 1;
constexpr int kHwbPercentDecimals = 1;
// Used for lightness, a and b in lab, and also for lightness and chroma in lch.
constexpr int kLabDecimals = 2;
constexpr int kLchHueDecimals = 2;
// Shared by oklab and oklch. The OKLab forms need more decimals than the Lab ones because their
// lightness runs to 1 and not to 100.
constexpr int kOklabLightnessDecimals = 4;
constexpr int kOklabDecimals = 5;
constexpr int kOklchChromaDecimals = 5;
constexpr int kOklchHueDecimals = 2;

} // namespace

// Decodes to linear light, goes to XYZ on D65 and lets xyzD65ToLab adapt to D50. The result is
// unrounded; cssFormText does the rounding as it writes.
ColourCoordinates labOf(ColorValue colour)
{
    const Vec3 lab = xyzD65ToLab(times(kLinearSrgbToXyz, toLinear(srgbOf(colour))));
    return {lab[0], lab[1], lab[2]};
}

ColourCoordinates oklabOf(ColorValue colour)
{
    const Vec3 oklab = srgbToOklab(srgbOf(colour));
    return {oklab[0], oklab[1], oklab[2]};
}

std::string cssFormText(ColorValue colour, CssForm form)
{
    // Keeps the low 24 bits, so that nothing above them can reach the text.
    colour &= 0xFF'FFFF;
    switch (form) {
    case CssForm::Hwb: {
        const int r = red(colour);
        const int g = green(colour);
        const int b = blue(colour);
        const int max = std::max({r, g, b});
        const int min = std::min({r, g, b});
        const int delta = max - min;
        // Stays 0 for greys, where delta is 0 and the divisions below would fail.
        double h = 0;
        if (delta != 0) {
            // h counts sixths of the circle from the largest channel. Adding 6 before std::fmod
            // keeps it positive when blue exceeds green: 255, 0, 128 gives -0.502 + 6 = 5.498, and
            // times 60 about 329.9 degrees.
            if (max == r)
                h = std::fmod(static_cast<double>(g - b) / delta + 6, 6);
            else if (max == g)
                h = static_cast<double>(b - r) / delta + 2;
            else
                h = static_cast<double>(r - g) / delta + 4;
            h *= 60;
        }
        // Dividing by 2.55 turns 0..255 into a percentage. Whiteness comes from the smallest
        // channel and blackness from the largest: a smallest of 51 gives 20%, a largest of 204
        // gives 100 - 80 = 20%.
        std::string whiteness = decimal(min / 2.55, kHwbPercentDecimals);
        whiteness += '%';
        std::string blackness = decimal(100 - max / 2.55, kHwbPercentDecimals);
        blackness += '%';
        return functional("hwb", hueText(h, kHwbHueDecimals), whiteness, blackness);
    }
    case CssForm::Lab: {
        const ColourCoordinates lab = labOf(colour);
        return functional("lab", decimal(lab.first, kLabDecimals), decimal(lab.second, kLabDecimals),
                          decimal(lab.third, kLabDecimals));
    }
    case CssForm::Lch: {
        const ColourCoordinates lab = labOf(colour);
        const Vec3 lch = polar({lab.first, lab.second, lab.third});
        // The chroma is turned into text first and compared as text, because a grey's chroma is
        // rarely exactly 0 and its hue is then rounding noise. If the chroma is written as "0", so
        // is the hue.
        const std::string chroma = decimal(lch[1], kLabDecimals);
        return functional("lch", decimal(lch[0], kLabDecimals), chroma,
                          chroma == "0" ? std::string("0") : hueText(lch[2], kLchHueDecimals));
    }
    case CssForm::Oklab: {
        const ColourCoordinates lab = oklabOf(colour);
        return functional("oklab", decimal(lab.first, kOklabLightnessDecimals), decimal(lab.second, kOklabDecimals),
                          decimal(lab.third, kOklabDecimals));
    }
    case CssForm::Oklch: {
        const ColourCoordinates lab = oklabOf(colour);
        const Vec3 lch = polar({lab.first, lab.second, lab.third});
        // As for lch, but with five decimals: a chroma below 0.000005 is written "0" and takes hue
        // 0 with it.
        const std::string chroma = decimal(lch[1], kOklchChromaDecimals);
        return functional("oklch", decimal(lch[0], kOklabLightnessDecimals), chroma,
                          chroma == "0" ? std::string("0") : hueText(lch[2], kOklchHueDecimals));
    }
    }
    // Reached only for a form value that none of the cases covers; the text is then empty.
    return {};
}

} // namespace tintwell
