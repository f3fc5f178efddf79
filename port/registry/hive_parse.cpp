// Reading the hive file's text into the tree (the layout: hive_text.h).
// A line that does not parse refuses the whole file, so a damaged hive is
// never read as a smaller one.
#include <algorithm>
#include <iterator>

#include "registry/hive.h"
#include "registry/hive_text.h"

namespace port::reg {
namespace {

using namespace hive_text;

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
}  // namespace

std::optional<Key> ParseHive(std::string_view text) {
    if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Key{};  // an emptied file is an empty hive
    Parser parser(text);
    std::string_view line;
    if (!parser.NextLine(line) || (line != kSignature1 && line != kSignature2)) return std::nullopt;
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

}  // namespace port::reg
