#pragma once

// A plain dialog for a tool window to open beside, in tests of the tool window alone.
#include <string>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"

namespace pavo {

class HostDialog : public pf::Dialog {
public:
    explicit HostDialog(int id = 906)
        : pf::Dialog(pf::ParseDialogTemplate(
              R"({"id": )" + std::to_string(id) +
                  R"(, "caption": "Host", "size": [100, 40], "controls": [{"kind": "button",
                  "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})",
              "host")) {}
};

}  // namespace pavo
