// Reading the text of a key as a number.
#include "retrieval/key_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace rx {
namespace {

constexpr int kMinExponent = -37;
constexpr int kMaxExponent = 36;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text handed to the conversion: at most the 37 characters of a number
// and the exponent written out again.
struct Plain {
    std::array<char, 48> ch{};
    std::size_t len = 0;
    void push(char c) { ch[len++] = c; }
    const char* end() const { return ch.data() + len; }
};

} // namespace

bool ReadNumber(std::string_view text, float& value) {
    if (text.size() >= kNumberTextLimit) return false;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    // The mantissa goes to the conversion without a leading '+', the exponent
    // as its value, so that its leading zeros and sign cannot reach the
    // conversion in a form it reads differently.
    Plain plain;
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-') plain.push('-');
        ++i;
    }
    bool digits = false, point = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
        if (text[i] == '.') {
            if (point) return false;
            point = true;
        } else {
            digits = true;
        }
        plain.push(text[i]);
    }
    if (!digits) return false;
    if (i < text.size()) {
        if (text[i] != 'E' && text[i] != 'e') return false;
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        if (i == text.size()) return false;
        int exponent = 0;
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i])) return false;
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > -kMinExponent) return false;
        }
        if (negative) exponent = -exponent;
        if (exponent < kMinExponent || exponent > kMaxExponent) return false;
        plain.push('e');
        if (exponent < 0) plain.push('-');
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 10) plain.push(static_cast<char>('0' + magnitude / 10));
        plain.push(static_cast<char>('0' + magnitude % 10));
    }

    float result = 0;
    const char* end = plain.end();
    const auto [ptr, ec] = std::from_chars(plain.ch.data(), end, result);
    if (ec == std::errc::result_out_of_range) {
        // Too large for the type is not a number; too small is the nearest
        // value the type holds, which the wider reading gives.
        double wide = 0;
        std::from_chars(plain.ch.data(), end, wide);
        if (std::fabs(wide) > std::numeric_limits<float>::max()) return false;
        result = static_cast<float>(wide);
    } else if (ec != std::errc{} || ptr != end) {
        return false;
    }
    value = result;
    return true;
}

} // namespace rx
