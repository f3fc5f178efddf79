// Dialog templates (RT_DIALOG, the standard DLGTEMPLATE form, not the
// extended one): the dialog's frame and its controls, for the layer's
// DialogBoxParamA. Positions and sizes are in dialog units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/res_file.h"

namespace port::res {

// Predefined control classes, as a template names them by atom.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kListBoxAtom = 0x0083;
constexpr WORD kScrollBarAtom = 0x0084;
constexpr WORD kComboBoxAtom = 0x0085;

// A menu, class or title field: an id (isId), a name, or none (an empty name).
inline bool IsNone(const NameOrId& field) {
    return !field.isId && field.name.empty();
}

struct DialogItem {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    NameOrId windowClass;           // an atom (kButtonAtom, kStaticAtom ...) or a class name
    NameOrId title;                 // the text, or a resource id (an icon's, say)
    uint16_t creationDataSize = 0;  // as stored: 0, or the bytes of the data including this word
    Bytes creationData;             // the bytes after the size word
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrId menu;         // none, or the menu resource
    NameOrId windowClass;  // none: the standard dialog class
    std::u16string caption;
    bool hasFont = false;  // DS_SETFONT: the two fields below are present
    uint16_t pointSize = 0;
    std::u16string faceName;
    std::vector<DialogItem> items;  // in template order, as many as the header counts
};

// Nothing when the template is the extended form, when any field or any of
// the counted controls runs past the input.
std::optional<DialogTemplate> ParseDialogTemplate(Bytes bytes);

}  // namespace port::res
