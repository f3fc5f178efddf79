// Fuzzes the dialog template parser; every control's creation data must lie
// inside the input.
#include <cstdlib>

#include "resources/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto dialog = port::res::ParseDialogTemplate(port::res::Bytes(data, size));
    if (!dialog) return 0;
    for (const auto& item : dialog->items) {
        const uint8_t* begin = item.creationData.data();
        if (!item.creationData.empty() &&
            (begin < data || begin + item.creationData.size() > data + size))
            std::abort();
    }
    return 0;
}
