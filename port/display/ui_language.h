// The user's interface language: the language resources are looked up in
// first. The desktop tells it through the locale variables, which only the
// display side reads.
#pragma once

#include <windows.h>

namespace port::display {

// The language of messages for these values of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG (null or empty: unset), chosen as gettext chooses:
// the first of LC_ALL, LC_MESSAGES, LANG that is set names the locale;
// "C", "POSIX" and "C.<codeset>" (and no locale at all) mean the untranslated
// messages, English, and then LANGUAGE is ignored; otherwise LANGUAGE, a
// colon-separated list, then stands for the locale: its first entry in a
// language with an id here wins, and "C" in it, or the list's end, means
// English.
// Returns MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT) for "ja...",
// MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) for "en..." and C, and
// LANG_NEUTRAL for a language that has no id here.
LANGID UiLanguageFrom(const char* language, const char* lcAll, const char* lcMessages,
                      const char* lang);

// The same of this process's environment, read on the first call.
LANGID UiLanguage();

}  // namespace port::display
