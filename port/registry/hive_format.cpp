// The hive file's text: parsing it into the tree and writing the tree back.
// The layout follows the registry's own export files, which people already
// know how to read and edit: a [key path] line opens a key, "name"=data lines
// give its values. Whatever a line cannot hold as it is, is escaped, so every
// name and every byte of data comes back exactly.
#include "registry/hive.h"

#include <algorithm>
#include <iterator>

namespace port::reg {
namespace {

// Version 2 is version 1 with an end line: a copy cut short lacks it, and
// is refused rather than read as a smaller hive.
constexpr std::string_view kSignaturePrefix = "win32-port hive ";
constexpr std::string_view kSignature1 = "win32-port hive 1";
constexpr std::string_view kSignature2 = "win32-port hive 2";
static_assert(kHiveVersion == 2, "the signature written is that of version 2");
constexpr std::string_view kEndLine = "; end of hive";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t kBytesPerLine = 25;
const char kHex[] = "0123456789abcdef";

// Quoted names and strings: these bytes are written as a backslash and a letter.
struct Escape {
    char raw;
    char letter;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

void AppendHex(std::string& out, uint8_t byte) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte written as two hex digits at s[at], or -1.
int HexPair(std::string_view s, size_t at) {
    if (s.size() < 2 || at > s.size() - 2) return -1;
    int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Trailing blanks and a CR are never part of a line: editors add and drop them.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool ParseHexNumber(std::string_view s, DWORD& out) {
    if (s.empty() || s.size() > 8) return false;
    out = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return false;
        out = (out << 4) | static_cast<DWORD>(d);
    }
    return true;
}

// Two-digit hex bytes separated by commas, blanks allowed around each.
bool ParseHexList(std::string_view list, std::vector<uint8_t>& out) {
    list = TrimLeft(TrimRight(list));
    if (list.empty()) return true;
    out.reserve(out.size() + list.size() / 3 + 1);
    for (;;) {
        // Two digits and a comma, as the layer writes them, without a search.
        int pair = HexPair(list, 0);
        if (pair >= 0 && (list.size() == 2 || list[2] == ',')) {
            out.push_back(static_cast<uint8_t>(pair));
            if (list.size() == 2) return true;
            list.remove_prefix(3);
            continue;
        }
        size_t comma = list.find(',');
        std::string_view item = TrimLeft(TrimRight(list.substr(0, comma)));
        int byte = item.size() == 2 ? HexPair(item, 0) : -1;
        if (byte < 0) return false;
        out.push_back(static_cast<uint8_t>(byte));
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

bool IsPlain(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return c != '"' && c != '\\' && (u >= 0x20 || c == '\t');
}

// A quoted string from s[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
    for (++pos; pos < s.size(); ++pos) {
        // Plain bytes a run at a time: a hive may hold texts of many MiB.
        size_t run = pos;
        while (run < s.size() && IsPlain(s[run])) ++run;
        out.append(s.substr(pos, run - pos));
        if ((pos = run) >= s.size()) return false;
        if (s[pos] == '"') {
            ++pos;
            return true;
        }
        if (s[pos] != '\\') return false;  // control bytes are always escaped
        if (++pos >= s.size()) return false;
        if (s[pos] == 'x') {
            int byte = HexPair(s, pos + 1);
            if (byte < 0) return false;
            out.push_back(static_cast<char>(byte));
            pos += 2;
            continue;
        }
        const Escape* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                       [&](const Escape& x) { return x.letter == s[pos]; });
        if (e == std::end(kEscapes)) return false;
        out.push_back(e->raw);
    }
    return false;
}

// The text between [ and ]: names separated by backslashes, %HH escapes.
bool ParseKeyPath(std::string_view inside, Path& path) {
    if (inside.empty()) return true;  // [] is the root
    std::string name;
    for (size_t i = 0; i <= inside.size(); ++i) {
        if (i == inside.size() || inside[i] == '\\') {
            if (name.empty() || name.size() > kMaxKeyName) return false;
            path.push_back(std::move(name));
            name.clear();
            continue;
        }
        unsigned char c = static_cast<unsigned char>(inside[i]);
        if (c < 0x20 && c != '\t') return false;
        if (c != '%') {
            // Plain bytes a run at a time.
            size_t run = i + 1;
            while (run < inside.size() && inside[run] != '\\' && inside[run] != '%' &&
                   (static_cast<unsigned char>(inside[run]) >= 0x20 || inside[run] == '\t'))
                ++run;
            name.append(inside.substr(i, run - i));
            i = run - 1;
            continue;
        }
        int byte = HexPair(inside, i + 1);
        if (byte < 0) return false;
        name.push_back(static_cast<char>(byte));
        i += 2;
    }
    return path.size() <= kMaxDepth;
}

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = TrimRight(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return true;
    }

    // "name"=data or @=data.
    bool ParseValue(std::string_view line, Value& value) {
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!ParseQuoted(line, pos, value.name) || value.name.size() > kMaxValueName) {
            return false;
        }
        std::string_view rest = TrimLeft(line.substr(pos));
        if (rest.empty() || rest[0] != '=') return false;
        rest = TrimLeft(rest.substr(1));
        if (!rest.empty() && rest[0] == '"') {
            std::string text;
            size_t end = 0;
            if (!ParseQuoted(rest, end, text) || end != rest.size()) return false;
            value.type = REG_SZ;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
            return true;
        }
        if (rest.starts_with("dword:")) {
            DWORD n = 0;
            if (!ParseHexNumber(rest.substr(6), n)) return false;
            value.type = REG_DWORD;
            value.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
            return true;
        }
        if (rest.starts_with("hex:")) {
            value.type = REG_BINARY;
            return ParseHexData(rest.substr(4), value.data);
        }
        if (rest.starts_with("hex(")) {
            size_t close = rest.find(')');
            if (close == std::string_view::npos ||
                !ParseHexNumber(rest.substr(4, close - 4), value.type))
                return false;
            if (close + 1 >= rest.size() || rest[close + 1] != ':') return false;
            return ParseHexData(rest.substr(close + 2), value.data);
        }
        return false;
    }

  private:
    // A hex list may go on over following lines, each but the last ending in '\'.
    bool ParseHexData(std::string_view first, std::vector<uint8_t>& out) {
        if (first.empty() || first.back() != '\\') return ParseHexList(first, out);
        std::string joined(first.substr(0, first.size() - 1));
        std::string_view line;
        for (;;) {
            if (!NextLine(line)) return false;
            line = TrimLeft(line);
            bool more = !line.empty() && line.back() == '\\';
            joined.append(more ? line.substr(0, line.size() - 1) : line);
            if (!more) return ParseHexList(joined, out);
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool IsPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

void AppendQuoted(std::string& out, std::string_view s) {
    out.push_back('"');
    while (!s.empty()) {
        // Printable bytes a run at a time: most names and texts are nothing else.
        size_t run = 0;
        while (run < s.size() && IsPrintable(static_cast<unsigned char>(s[run])) &&
               s[run] != '\\' && s[run] != '"')
            ++run;
        out.append(s.substr(0, run));
        if (run == s.size()) break;
        char c = s[run];
        s.remove_prefix(run + 1);
        const Escape* e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                       [&](const Escape& x) { return x.raw == c; });
        if (e != std::end(kEscapes)) {
            out.push_back('\\');
            out.push_back(e->letter);
        } else {
            out += "\\x";
            AppendHex(out, static_cast<unsigned char>(c));
        }
    }
    out.push_back('"');
}

bool IsPlainInKeyName(unsigned char c) {
    return IsPrintable(c) && c != '%' && c != '[' && c != ']' && c != '\\';
}

void AppendKeyName(std::string& out, std::string_view name) {
    while (!name.empty()) {
        size_t run = 0;
        while (run < name.size() && IsPlainInKeyName(static_cast<unsigned char>(name[run]))) ++run;
        out.append(name.substr(0, run));
        if (run == name.size()) break;
        out.push_back('%');
        AppendHex(out, static_cast<unsigned char>(name[run]));
        name.remove_prefix(run + 1);
    }
}

void AppendData(std::string& out, const Value& v) {
    const std::vector<uint8_t>& d = v.data;
    if (v.type == REG_DWORD && d.size() == 4) {
        out += "dword:";
        for (int i = 3; i >= 0; --i) AppendHex(out, d[i]);
        return;
    }
    if (v.type == REG_SZ && !d.empty() && d.back() == 0) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
        return;
    }
    out += "hex";
    if (v.type != REG_BINARY) {
        out.push_back('(');
        char digits[9];
        int n = 0;
        for (DWORD t = v.type; n == 0 || t != 0; t >>= 4) digits[n++] = kHex[t & 15];
        while (n > 0) out.push_back(digits[--n]);
        out.push_back(')');
    }
    out.push_back(':');
    // Written in place, a line of bytes at a time, into room made once: data
    // may be MiB long. Every byte gets its comma, and the last loses it.
    if (d.empty()) return;
    size_t start = out.size();
    out.resize(start + 3 * d.size() + 4 * (d.size() / kBytesPerLine));
    char* p = out.data() + start;
    for (size_t i = 0; i < d.size();) {
        for (size_t end = std::min(d.size(), i + kBytesPerLine); i < end; ++i) {
            p[0] = kHex[d[i] >> 4];
            p[1] = kHex[d[i] & 15];
            p[2] = ',';
            p += 3;
        }
        if (i < d.size()) p = std::copy_n("\\\n  ", 4, p);
    }
    out.resize(static_cast<size_t>(p - out.data()) - 1);
}

// The root has no [line] of its own unless it holds values.
void AppendKey(std::string& out, std::string& path, const Key& key, bool root) {
    if (!root || !key.values.empty()) {
        out += "\n[";
        out += path;
        out += "]\n";
    }
    for (const Value& v : key.values) {
        if (v.name.empty())
            out.push_back('@');
        else
            AppendQuoted(out, v.name);
        out.push_back('=');
        AppendData(out, v);
        out.push_back('\n');
    }
    for (const Key& sub : key.subkeys) {
        size_t mark = path.size();
        if (!root) path.push_back('\\');
        AppendKeyName(path, sub.name);
        AppendKey(out, path, sub, false);
        path.resize(mark);
    }
}

}  // namespace

std::optional<Key> ParseHive(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Key{};  // an emptied file is an empty hive
    Parser parser(text);
    std::string_view line;
    if (!parser.NextLine(line) || (line != kSignature1 && line != kSignature2))
        return std::nullopt;
    bool needsEnd = line == kSignature2;
    std::string_view last;  // the last line that is not blank
    Key root;
    Key* current = nullptr;
    while (parser.NextLine(line)) {
        line = TrimLeft(line);
        if (line.empty()) continue;
        last = line;
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            Path path;
            if (line.back() != ']' || line.size() < 2 ||
                !ParseKeyPath(line.substr(1, line.size() - 2), path))
                return std::nullopt;
            bool created = false;
            current = &MakePath(root, path, created);
            continue;
        }
        Value value;
        if (current == nullptr || (line[0] != '@' && line[0] != '"') ||
            !parser.ParseValue(line, value) || value.data.size() > kMaxData)
            return std::nullopt;
        SetValue(*current, std::move(value));  // a name given twice: the later line counts
    }
    if (needsEnd && last != kEndLine) return std::nullopt;
    return root;
}

unsigned LaterHiveVersion(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    std::string_view line = TrimRight(text.substr(0, text.find('\n')));
    if (!line.starts_with(kSignaturePrefix)) return 0;
    line.remove_prefix(kSignaturePrefix.size());
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0 || line[0] == '0' || (digits < line.size() && !IsBlank(line[digits]))) return 0;
    constexpr size_t kMostDigits = 9;  // a larger number is later than any we know, all the same
    if (digits > kMostDigits) return 0xFFFFFFFFu;
    unsigned version = 0;
    for (size_t i = 0; i < digits; ++i)
        version = version * 10 + static_cast<unsigned>(line[i] - '0');
    return version > kHiveVersion ? version : 0;
}

std::string SerialiseHive(const Key& root, size_t sizeHint) {
    std::string out;
    out.reserve(sizeHint + sizeHint / 16 + 256);  // room for the change as well
    out += kSignature2;
    out +=
        "\n; HKEY_CURRENT_USER of the host layer. [Key\\Path] opens a key; \"name\"=data lines are "
        "its values.\n";
    std::string path;
    AppendKey(out, path, root, true);
    out += "\n";
    out += kEndLine;
    out += "\n";
    return out;
}

}  // namespace port::reg
