// wvsprintfA / wsprintfA: the small printf of USER. Conversions c, d, i, u,
// x, X, s and %%, with the flags '-', '0' and '#', a width, a precision and
// the size prefixes 'h' and 'l'. Like the system's, it never stores more than
// 1,024 bytes, the terminating zero included.
#include <string_view>

#include <windows.h>

namespace {

constexpr int kMaxOutput = 1024;

class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void Put(char c) {
        if (length_ < kMaxOutput - 1) buffer_[length_++] = c;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    int Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int length_ = 0;
};

struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
};

// Inlined into the one loop, as PutNumber: a call each would cost as much as
// the characters they put.
[[gnu::always_inline]] inline void PutPadded(Output& out, const Conversion& conv, const char* body, int length,
                                             std::string_view prefix = {}) {
    int padding = conv.width - length - static_cast<int>(prefix.size());
    if (padding < 0) padding = 0;
    if (!conv.left && !conv.zero) out.Repeat(' ', padding);
    for (char c : prefix) out.Put(c);
    if (!conv.left && conv.zero) out.Repeat('0', padding);
    for (int i = 0; i < length; ++i) out.Put(body[i]);
    if (conv.left) out.Repeat(' ', padding);
}

[[gnu::always_inline]] inline void PutNumber(Output& out, Conversion conv, unsigned long long magnitude,
                                             bool negative, int base, bool upper) {
    // The digits are written from the end of the buffer backwards, each base
    // by a constant, so that no digit costs a division instruction.
    char body[32];
    char* const end = body + sizeof body;
    char* first = end;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    if (base == 10) {
        do {
            *--first = set[magnitude % 10];
            magnitude /= 10;
        } while (magnitude != 0);
    } else {
        do {
            *--first = set[magnitude % 16];
            magnitude /= 16;
        } while (magnitude != 0);
    }
    int minimum = conv.precision < 0 ? 1 : conv.precision;
    if (minimum > 24) minimum = 24;
    while (end - first < minimum) *--first = '0';
    std::string_view prefix = negative ? "-" : "";
    if (base == 16 && conv.alternate) prefix = upper ? "0X" : "0x";
    if (conv.precision >= 0) conv.zero = false;
    PutPadded(out, conv, first, static_cast<int>(end - first), prefix);
}

// "00" to "99", for the two-digit fields of times and dates.
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (size_t i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} kDigitPairs;

// A format of plain characters and "%02d" fields of 0 to 99 - the clock's
// time, "%02d:%02d:%02d" - put in one pass with nothing to parse. -1 for any
// other format or value, or an output near the limit; what it wrote by then
// is what the general pass writes there too, reading the arguments again
// from the first.
int PutPlain(char* buffer, const char* format, va_list args) {
    int length = 0;
    const char* p = format;
    for (; *p != '\0' && length <= kMaxOutput - 3; ++p) {
        if (*p != '%') {
            buffer[length++] = *p;
            continue;
        }
        if (p[1] != '0' || p[2] != '2' || p[3] != 'd') break;
        auto value = static_cast<size_t>(static_cast<unsigned>(va_arg(args, int)));
        if (value > 99) break;
        buffer[length] = kDigitPairs.text[2 * value];
        buffer[length + 1] = kDigitPairs.text[2 * value + 1];
        length += 2;
        p += 3;
    }
    if (*p != '\0') return -1;
    buffer[length] = '\0';
    return length;
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
    if (buffer == nullptr) return -1;
    Output out(buffer);
    if (format == nullptr) return out.Finish();
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        ++p;
        Conversion conv;
        for (;; ++p) {
            if (*p == '-') conv.left = true;
            else if (*p == '0') conv.zero = true;
            else if (*p == '#') conv.alternate = true;
            else break;
        }
        while (*p >= '0' && *p <= '9' && conv.width < 1000) conv.width = conv.width * 10 + (*p++ - '0');
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            conv.precision = 0;
            while (*p >= '0' && *p <= '9' && conv.precision < 1000)
                conv.precision = conv.precision * 10 + (*p++ - '0');
            while (*p >= '0' && *p <= '9') ++p;
        }
        bool shortSize = false;
        if (*p == 'l') ++p;
        else if (*p == 'h') shortSize = true, ++p;
        switch (*p) {
            case '\0':
                return out.Finish();
            case 'c': {
                char c = static_cast<char>(va_arg(args, int));
                PutPadded(out, conv, &c, 1);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) s = "(null)";
                int length = 0;
                while (s[length] != '\0' && (conv.precision < 0 || length < conv.precision) &&
                       length < kMaxOutput)
                    ++length;
                PutPadded(out, conv, s, length);
                break;
            }
            case 'd':
            case 'i': {
                long long value = va_arg(args, int);
                if (shortSize) value = static_cast<short>(value);
                bool negative = value < 0;
                unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                        : static_cast<unsigned long long>(value);
                PutNumber(out, conv, magnitude, negative, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                unsigned long long value = va_arg(args, unsigned int);
                if (shortSize) value = static_cast<unsigned short>(value);
                PutNumber(out, conv, value, false, *p == 'u' ? 10 : 16, *p == 'X');
                break;
            }
            default:
                out.Put(*p);  // "%%" and unknown conversions print the character
                break;
        }
    }
    return out.Finish();
}

// The system's own variadic signature, called by the program.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) {  // NOLINT(cert-dcl50-cpp)
    // The plain pass first and then, for any other format, the general one
    // with the arguments started again: a copy of them made straight after
    // va_start would wait for its stores to land.
    va_list args;
    if (buffer != nullptr && format != nullptr) {
        va_start(args, format);
        int plain = PutPlain(buffer, format, args);
        va_end(args);
        if (plain >= 0) return plain;
    }
    va_start(args, format);
    int length = wvsprintfA(buffer, format, args);
    va_end(args);
    return length;
}
