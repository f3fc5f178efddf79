// The interface language from the locale variables, read the way gettext
// reads them, so that the clock speaks the language every other program on
// the desktop speaks.
#include "display/ui_language.h"

#include <cstdlib>
#include <string_view>

namespace port::display {
namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// The locales whose messages are the untranslated ones.
bool IsCLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// The language part of a locale name: "ja" of "ja_JP.UTF-8@modifier".
std::string_view LanguageOf(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

// Only the languages the program has resources in need an id: any other
// one is passed over, as gettext passes over a language without messages.
LANGID IdOf(std::string_view language) {
    if (language == "ja") return kJapanese;
    if (language == "en") return kEnglish;
    return LANG_NEUTRAL;
}

}  // namespace

LANGID UiLanguageFrom(const char* language, const char* lcAll, const char* lcMessages,
                      const char* lang) {
    const char* locale = IsSet(lcAll) ? lcAll : IsSet(lcMessages) ? lcMessages : lang;
    if (!IsSet(locale) || IsCLocale(locale)) return kEnglish;
    if (IsSet(language)) {
        std::string_view list = language;
        while (!list.empty()) {
            size_t colon = list.find(':');
            std::string_view entry = list.substr(0, colon);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            if (entry.empty()) continue;
            if (IsCLocale(entry)) return kEnglish;
            if (LANGID id = IdOf(LanguageOf(entry)); id != LANG_NEUTRAL) return id;
        }
        return kEnglish;  // the list alone counts: none of it known, the untranslated texts
    }
    return IdOf(LanguageOf(locale));
}

LANGID UiLanguage() {
    static const LANGID language = UiLanguageFrom(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                  std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return language;
}

}  // namespace port::display
