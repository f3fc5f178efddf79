// The program's version and build number: shown by the version dialog, and
// read by the build for the packages, the installer and the manual page.
// A new version also gets its entry in packaging/linux/changelog.in and its
// release date in the metainfo there.
//
// res/version.rc builds the exe's version information from this file too,
// so a change here reaches every place that shows the version. The numbers
// below are the same version spelled for that resource (FILEVERSION 1,0,0,1
// for "1.00", build "01"); the build checks that the two agree.
#ifndef QUORVANE_VERSION_H
#define QUORVANE_VERSION_H

#define QUORVANE_VERSION "1.00"
#define QUORVANE_BUILD "01"

#define QUORVANE_VERSION_MAJOR 1
#define QUORVANE_VERSION_MINOR 0
#define QUORVANE_BUILD_NUMBER 1

#define QUORVANE_PRODUCT "Quorvane"
#define QUORVANE_COMPANY "Tessamor"
// The line the version dialog shows, and the exe's LegalCopyright.
#define QUORVANE_COPYRIGHT "Copyright (C) 2026 Tessamor"
#define QUORVANE_EXE_NAME "Quorvane.exe"
// What the exe is, as Explorer and Task Manager name it, in each language
// of its version information (UTF-8, read by windres -c 65001).
#define QUORVANE_DESCRIPTION_EN "Quorvane analogue desk clock"
#define QUORVANE_DESCRIPTION_JA "Quorvane アナログ時計"

#endif
