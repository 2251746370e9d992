// Arbitrary bytes into the leading-number reader, which reads the decimal box and each part of the
// channel form. Whatever the text, it returns without a sanitizer report, and the value equals
// the C library's correctly rounded strtod of the number found at the start once the tabs are
// taken out: an optional sign, digits with at most one decimal point; no exponent, no radix prefix,
// no leading blanks. A text that starts with no such number reads as 0.

#include "colormodel/modcolor.h"

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tintwell;

namespace {

double slowLeadingNumber(std::string_view text)
{
    std::string plain;
    for (const char c : text) {
        if (c != '\t')
            plain += c;
    }
    std::size_t end = 0;
    if (end < plain.size() && (plain[end] == '+' || plain[end] == '-'))
        ++end;
    bool digitSeen = false;
    bool pointSeen = false;
    for (; end < plain.size(); ++end) {
        const unsigned char c = static_cast<unsigned char>(plain[end]);
        if (std::isdigit(c)) {
            digitSeen = true;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
    }
    if (!digitSeen)
        return 0.0;
    const std::string number = plain.substr(0, end);
    return std::strtod(number.c_str(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // strtod reads the decimal point of the C locale, which is the reader's "." too.
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = modColor::leadingNumber(text);
    // == makes 0 and -0 alike: both are the number zero.
    if (!(value == slowLeadingNumber(text)))
        std::abort();
    return 0;
}
