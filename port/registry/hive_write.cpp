// Writing the tree as the hive file's text (the layout: hive_text.h).
#include <algorithm>
#include <iterator>

#include "registry/hive.h"
#include "registry/hive_text.h"

namespace port::reg {
namespace {

using namespace hive_text;

void AppendHex(std::string& out, uint8_t byte) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
}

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
