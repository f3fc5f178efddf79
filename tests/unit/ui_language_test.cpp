// The interface language from the locale variables, as gettext reads them.
#include <gtest/gtest.h>

#include "display/ui_language.h"

namespace {

constexpr LANGID kJa = 0x0411, kEn = 0x0409, kOther = 0;

TEST(UiLanguage, FollowsTheLocaleVariablesAsGettextDoes) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LANGID want;
    } cases[] = {
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", kJa},
        {nullptr, nullptr, nullptr, "ja", kJa},
        {nullptr, nullptr, nullptr, "ja_JP.eucJP@mod", kJa},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", kEn},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", kOther},  // a language without resources
        {nullptr, nullptr, nullptr, "jam_JM", kOther},       // not "ja": the language part counts
        // No locale, C, POSIX, C.UTF-8: the untranslated texts.
        {nullptr, nullptr, nullptr, nullptr, kEn},
        {"", "", "", "", kEn},
        {nullptr, nullptr, nullptr, "C", kEn},
        {nullptr, nullptr, nullptr, "POSIX", kEn},
        {nullptr, nullptr, nullptr, "C.UTF-8", kEn},
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", kJa},
        {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", kJa},
        {nullptr, "", "", "ja_JP.UTF-8", kJa},
        {nullptr, "C", nullptr, "ja_JP.UTF-8", kEn},
        {nullptr, nullptr, "en_US.UTF-8", "ja_JP.UTF-8", kEn},
        // LANGUAGE goes first, its first known entry winning...
        {"ja:en", nullptr, nullptr, "de_DE.UTF-8", kJa},
        {"ja:en", nullptr, nullptr, "en_US.UTF-8", kJa},
        {"en:ja", nullptr, nullptr, "ja_JP.UTF-8", kEn},
        {"de:fr:ja_JP", nullptr, nullptr, "de_DE.UTF-8", kJa},
        {"::ja", nullptr, nullptr, "de_DE.UTF-8", kJa},
        {"", nullptr, nullptr, "ja_JP.UTF-8", kJa},  // empty: as if unset
        // ...none known, or C in it, are the untranslated texts...
        {"de:fr", nullptr, nullptr, "ja_JP.UTF-8", kEn},
        {"C:ja", nullptr, nullptr, "de_DE.UTF-8", kEn},
        // ...and it is ignored under the C locale.
        {"ja:en", nullptr, nullptr, nullptr, kEn},
        {"ja:en", nullptr, nullptr, "C", kEn},
        {"ja:en", "POSIX", nullptr, "de_DE.UTF-8", kEn},
        {"ja", "C.UTF-8", nullptr, nullptr, kEn},
    };
    auto show = [](const char* v) {
        return v == nullptr ? std::string("(unset)") : '"' + std::string(v) + '"';
    };
    for (const Case& c : cases)
        EXPECT_EQ(port::display::UiLanguageFrom(c.language, c.lcAll, c.lcMessages, c.lang), c.want)
            << "LANGUAGE=" << show(c.language) << " LC_ALL=" << show(c.lcAll)
            << " LC_MESSAGES=" << show(c.lcMessages) << " LANG=" << show(c.lang);
}

}  // namespace
