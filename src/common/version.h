// The program's version and build number: shown by the version dialog, and
// read by the build for the packages, the installer and the manual page.
// A new version also gets its entry in packaging/linux/changelog.in and its
// release date in the metainfo there.
#ifndef QUORVANE_VERSION_H
#define QUORVANE_VERSION_H

#define QUORVANE_VERSION "1.00"
#define QUORVANE_BUILD "01"

#endif
