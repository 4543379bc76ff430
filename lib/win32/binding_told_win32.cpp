// The Win32 backend's word of a failed binding: a message box with no owner. Apart from the
// walk, so that a program walking with the backend and never telling imports no user32.dll.
#include "hid_platform.h"

#include "binding_messages.h"

#include <windows.h>

namespace tessel::platform {

void tell_binding_failure(Binding binding) {
    if (const std::optional<BindingMessage> message = binding_message(binding)) {
        ::MessageBoxA(nullptr, message->text, message->caption, MB_OK);
    }
}

}  // namespace tessel::platform
